// tilemap_render_system.cpp: the layer walk with inherited state, tile layers (through their chunks, or cell by
// cell: tile_layer_chunks.h, tile_layer_draw.h), image layers and the queued map objects.
// Sections: colour helpers; tile layers; image layers; object layers; layer traversal and entry.
#include "render/tilemap_render_system.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "platform/core.h"
#include "render/image_layer_draw.h"
#include "render/map_text.h"
#include "render/object_outline.h"
#include "render/tile_chunk_cache.h"
#include "render/tile_layer_chunks.h"
#include "render/tile_layer_draw.h"
#include "render/view_bounds.h"
#include "resources/resource_manager.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_fill.h"
#include "tiled/tile_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using tilemap_render_system_detail::ParallaxMode;
using tilemap_render_system_detail::TileDrawing;

namespace
{

constexpr float kPointRadius = 3.0f; // point objects, pixels

// Inherited down the layer tree; each child gets its own copy, so siblings never see each other's values.
struct LayerRenderState
{
    bool visible = true;
    bool foreground = false;
    float opacity = 1.0f;
    std::int32_t sortingLayer = 0;
    Color tint{255, 255, 255, 255};
    Vector2 offset{0.0f, 0.0f};   // pixels
    Vector2 parallax{1.0f, 1.0f}; // the product of the parallax factors down the tree
};

// What one map's drawing shares between the helpers.
struct MapDrawContext
{
    const tiled::MapRuntime& map;
    Vector2 origin; // world pixels of the map's top-left corner
    Rectangle cameraBounds;
    const Camera2D& camera;
    TilemapRenderPass pass;
    RenderQueue* queue; // where objects go; a layer drawn in the editor's order swaps in its own
    TileDrawing drawing;
    const TileSource& tiles;
    TileChunkCache* chunks; // with TileDrawing::Chunks
    Vector2 editorOrigin;   // map pixels of the editor's own (0, 0), where image layers are placed from
    // View centre minus the map's parallax origin, map pixels; a layer of parallax factor f is shifted by (1 - f)
    // times it. Zero when layers stay where the editor's exported image puts them.
    Vector2 parallaxLever;
};

//------------------------------------------------------------------------------------------------------------------
// Colour helpers
//------------------------------------------------------------------------------------------------------------------

Color MultiplyColor(Color a, Color b)
{
    return {std::uint8_t(a.r * b.r / 255), std::uint8_t(a.g * b.g / 255), std::uint8_t(a.b * b.b / 255),
            std::uint8_t(a.a * b.a / 255)};
}

Color ApplyOpacity(Color c, float opacity)
{
    const float clamped = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f; // NaN counts as fully transparent
    c.a = std::uint8_t(std::round(float(c.a) / 255.0f * clamped * 255.0f));
    return c;
}

//------------------------------------------------------------------------------------------------------------------
// Tile layers
//------------------------------------------------------------------------------------------------------------------

// The view in world pixels; with AllCells, a view that takes in every cell.
Rectangle CellView(const MapDrawContext& context)
{
    if (context.drawing != TileDrawing::AllCells) return context.cameraBounds;
    const float huge = std::numeric_limits<float>::max() / 4.0f;
    return {-huge, -huge, 2.0f * huge, 2.0f * huge};
}

// Draws the layer's cells that can reach the view, one copy each, line by line in the editor's order.
void DrawTileLayerCells(const MapDrawContext& context, const tiled::LayerData& layer, Vector2 layerOrigin, Color tint)
{
    ForEachCellReaching(context.tiles, layer.tileLayer, layerOrigin, CellView(context),
                        [&](tiled::TileInstance cell, std::int64_t column, std::int64_t row) {
                            PlacedTile placed;
                            if (!PlaceCellTile(context.tiles, layerOrigin, cell, column, row, placed)) return true;
                            if (Intersects(PlacedTileBounds(placed), context.cameraBounds))
                                DrawPlacedTile(placed, tint);
                            return true;
                        });
}

// Layers that move against the map with the view change their picture every frame: they are never chunked.
void RenderTileLayer(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state)
{
    const Vector2 layerOrigin = context.origin + state.offset;
    const Color tint = ApplyOpacity(state.tint, state.opacity);
    const bool still = (state.parallax.x == 1.0f || context.parallaxLever.x == 0.0f) &&
                       (state.parallax.y == 1.0f || context.parallaxLever.y == 0.0f);
    if (context.drawing == TileDrawing::Chunks && still &&
        DrawTileLayerChunks(*context.chunks, context.tiles, {layer, layerOrigin, tint}, context.camera,
                            context.cameraBounds))
        return;
    DrawTileLayerCells(context, layer, layerOrigin, tint);
}

//------------------------------------------------------------------------------------------------------------------
// Image layers
//------------------------------------------------------------------------------------------------------------------

// At the image's real size, as the editor draws it: the texture is the file as last loaded, so a picture swapped
// for one of another size shows at its new size after a reload.
void RenderImageLayer(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state)
{
    const tiled::ImageLayerData& image = layer.imageLayer;
    if (image.textureId.empty()) return;
    const Texture* texture = ResourceManager::Instance().GetTexture(image.textureId);
    if (texture == nullptr) return;
    DrawImageLayerPicture(*texture, context.origin + context.editorOrigin + state.offset, image.repeatX, image.repeatY,
                          context.cameraBounds, ApplyOpacity(state.tint, state.opacity));
}

//------------------------------------------------------------------------------------------------------------------
// Object layers
//------------------------------------------------------------------------------------------------------------------

Rectangle ComputeObjectBounds(const tiled::ObjectData& object, Vector2 base)
{
    Rectangle r = object.aabb;
    if (r.width <= 0.0f || r.height <= 0.0f)
    {
        r.x = object.position.x;
        r.y = object.position.y;
    }
    r.x += base.x;
    r.y += base.y;
    return NormalizeRectangle(r);
}

void Append(const MapDrawContext& context, const LayerRenderState& state, const Rectangle& bounds, bool topDown,
            std::function<void()> draw)
{
    const float sortY = topDown ? bounds.y + bounds.height : 0.0f;
    context.queue->emplace_back(state.sortingLayer, sortY, context.queue->size(), std::move(draw), bounds);
}

// A tile object moves by its tileset's offset as cells do, stretched as the object stretches its tile (editor).
float ScaledOffset(float offset, float objectSide, float tileSide)
{
    return tileSide > 0.0f ? offset * objectSide / tileSide : offset;
}

// Where an orthogonal, staggered or hexagonal map draws a tile object before any turn: stretched over its box.
Rectangle PlainTileObjectBounds(Vector2 base, const tiled::ObjectData& object, const ResolvedTile& data)
{
    Rectangle bounds = ComputeObjectBounds(object, base);
    if (bounds.width <= 0.0f || bounds.height <= 0.0f)
    {
        // No size of its own: the tile at its natural size, with the object position as its bottom-left corner.
        return {base.x + object.position.x + data.tileOffset.x,
                base.y + object.position.y - data.destinationSize.y + data.tileOffset.y, data.destinationSize.x,
                data.destinationSize.y};
    }
    bounds.x += ScaledOffset(data.tileOffset.x, bounds.width, data.destinationSize.x);
    bounds.y += ScaledOffset(data.tileOffset.y, bounds.height, data.destinationSize.y);
    return tiled::FitTile(bounds, data.destinationSize, data.fillMode); // resized: by its tileset's fill mode
}

// An isometric map stands a tile object's bottom centre on its projected position (editor).
Rectangle IsometricTileObjectBounds(Vector2 pivot, const tiled::ObjectData& object, const ResolvedTile& data)
{
    const bool sized = object.aabb.width > 0.0f && object.aabb.height > 0.0f;
    const Vector2 size = sized ? Vector2{object.aabb.width, object.aabb.height} : data.destinationSize;
    const Rectangle bounds{pivot.x - 0.5f * size.x + ScaledOffset(data.tileOffset.x, size.x, data.destinationSize.x),
                           pivot.y - size.y + ScaledOffset(data.tileOffset.y, size.y, data.destinationSize.y), size.x,
                           size.y};
    return sized ? tiled::FitTile(bounds, data.destinationSize, data.fillMode) : bounds;
}

void QueueTileObject(const MapDrawContext& context, const LayerRenderState& state, Vector2 base,
                     const tiled::ObjectData& object, bool topDown)
{
    ResolvedTile data;
    if (object.tileId == 0 || !ResolveTile(context.tiles, object.tileId, data)) return;
    const Vector2 pivot = base + tiled::ObjectToMapPixels(context.tiles.projection, object.position);
    const Rectangle bounds = context.tiles.projection.orientation == tiled::Orientation::Isometric
                                 ? IsometricTileObjectBounds(pivot, object, data)
                                 : PlainTileObjectBounds(base, object, data);
    // The editor turns a tile object around its position: the bottom-left corner (bottom centre on isometric
    // maps), unless its tileset aligns objects otherwise. A hexagonal map's turn flags then turn the picture about
    // its own centre, which the object's rotation has carried along: the two add up about that centre.
    const Rectangle carried = TurnedBounds(bounds, pivot, object.rotation); // centred where the picture's centre went
    const Vector2 centre{carried.x + 0.5f * carried.width, carried.y + 0.5f * carried.height};
    const bool hexagonal = context.tiles.projection.orientation == tiled::Orientation::Hexagonal;
    const float rotation = object.rotation + (hexagonal ? tiled::HexagonalTurn(object.flipFlags) : 0.0f);
    const Rectangle quad{centre.x, centre.y, bounds.width, bounds.height};
    const Vector2 half{0.5f * bounds.width, 0.5f * bounds.height};
    if (!Intersects(TurnedBounds({centre.x - half.x, centre.y - half.y, bounds.width, bounds.height}, centre, rotation),
                    context.cameraBounds))
        return;
    Rectangle source = data.source;
    ApplyFlipFlags(source, object.flipFlags);
    const Color tint = ApplyOpacity(state.tint, state.opacity);
    const Texture* texture = data.texture;
    Append(context, state, bounds, topDown, [texture, source, quad, half, rotation, tint] {
        DrawTexturePro(*texture, source, quad, half, rotation, tint);
    });
}

// Shapes turn clockwise about the object's position, as in the editor. Outlines take the layer's colour `c`; text
// keeps its own, with the layer's opacity.
std::function<void()> ShapeDraw(const tiled::ObjectData& object, Rectangle bounds, Vector2 point, Color c,
                                float opacity)
{
    const float degrees = object.rotation;
    switch (object.shape)
    {
    case tiled::ObjectShape::Rectangle:
        return [bounds, point, degrees, c] { DrawRectangleOutline(bounds, point, degrees, c); };
    case tiled::ObjectShape::Ellipse:
        return [bounds, point, degrees, c] { DrawEllipseOutline(bounds, point, degrees, c); };
    case tiled::ObjectShape::Point:
        return [point, c] { DrawCircleV(point, kPointRadius, c); };
    case tiled::ObjectShape::Polygon:
        return
            [points = object.points.points, point, degrees, c] { DrawPointsOutline(points, point, degrees, c, true); };
    case tiled::ObjectShape::Polyline:
        return
            [points = object.points.points, point, degrees, c] { DrawPointsOutline(points, point, degrees, c, false); };
    case tiled::ObjectShape::Text:
        return [text = object.text, box = Rectangle{point.x, point.y, object.aabb.width, object.aabb.height},
                degrees, opacity] { DrawMapText(text, box, degrees, opacity); };
    }
    return {};
}

void QueueShapeObject(const MapDrawContext& context, const LayerRenderState& state, Vector2 base,
                      const tiled::ObjectData& object, Color color, bool topDown)
{
    const Rectangle bounds = ComputeObjectBounds(object, base);
    const Vector2 point = base + object.position;
    const bool turns = object.shape != tiled::ObjectShape::Point;
    const Rectangle shown = turns ? TurnedBounds(bounds, point, object.rotation) : bounds;
    if (!Intersects(shown, context.cameraBounds)) return;
    std::function<void()> draw = ShapeDraw(object, bounds, point, ApplyOpacity(color, state.opacity), state.opacity);
    if (!draw) return;
    Append(context, state, shown, topDown, std::move(draw));
}

// An isometric map's shape outline in map pixels: its corners, curve or points through the projection, then
// turned on screen around its projected position as the editor turns objects. Empty for shapes without an outline.
std::vector<Vector2> ProjectedOutline(const tiled::MapProjection& projection, const tiled::ObjectData& object,
                                      Vector2 base)
{
    constexpr int kEllipseSegments = 48;
    const Vector2 at = object.position;
    const float w = object.aabb.width;
    const float h = object.aabb.height;
    std::vector<Vector2> points;
    switch (object.shape)
    {
    case tiled::ObjectShape::Rectangle:
        points = {at, {at.x + w, at.y}, {at.x + w, at.y + h}, {at.x, at.y + h}};
        break;
    case tiled::ObjectShape::Ellipse:
        for (int k = 0; k < kEllipseSegments; ++k)
        {
            const float angle = 6.2831853f * float(k) / float(kEllipseSegments);
            points.push_back({at.x + 0.5f * w * (1.0f + std::cos(angle)), at.y + 0.5f * h * (1.0f + std::sin(angle))});
        }
        break;
    case tiled::ObjectShape::Polygon:
    case tiled::ObjectShape::Polyline:
        for (const Vector2 point : object.points.points) points.push_back(at + point);
        break;
    default:
        break;
    }
    const Vector2 pivot = base + tiled::ObjectToMapPixels(projection, at);
    const float radians = object.rotation * 0.017453292519943295f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    for (Vector2& point : points)
    {
        const Vector2 d = base + tiled::ObjectToMapPixels(projection, point) + Vector2{-pivot.x, -pivot.y};
        point = {pivot.x + d.x * cosine - d.y * sine, pivot.y + d.x * sine + d.y * cosine};
    }
    return points;
}

Rectangle PointsBounds(const std::vector<Vector2>& points, Vector2 fallback)
{
    if (points.empty()) return {fallback.x, fallback.y, 0.0f, 0.0f};
    float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (const Vector2 point : points)
    {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    return {left, top, right - left, bottom - top};
}

void QueueIsometricShape(const MapDrawContext& context, const LayerRenderState& state, Vector2 base,
                         const tiled::ObjectData& object, Color color, bool topDown)
{
    const Vector2 point = base + tiled::ObjectToMapPixels(context.tiles.projection, object.position);
    std::vector<Vector2> outline = ProjectedOutline(context.tiles.projection, object, base);
    // Text stands upright in its box at the projected position and turns about it, as on every other orientation.
    const Rectangle bounds =
        object.shape == tiled::ObjectShape::Text
            ? TurnedBounds({point.x, point.y, object.aabb.width, object.aabb.height}, point, object.rotation)
            : PointsBounds(outline, point);
    const Rectangle reach{bounds.x - kPointRadius, bounds.y - kPointRadius, bounds.width + 2.0f * kPointRadius,
                          bounds.height + 2.0f * kPointRadius};
    if (!Intersects(reach, context.cameraBounds)) return;
    const Color c = ApplyOpacity(color, state.opacity);
    std::function<void()> draw;
    if (object.shape == tiled::ObjectShape::Point || object.shape == tiled::ObjectShape::Text)
        draw = ShapeDraw(object, bounds, point, c, state.opacity);
    else if (!outline.empty())
        draw = [outline = std::move(outline), closed = object.shape != tiled::ObjectShape::Polyline, c] {
            DrawPointsOutline(outline, {0.0f, 0.0f}, 0.0f, c, closed);
        };
    if (!draw) return;
    Append(context, state, bounds, topDown, std::move(draw));
}

void QueueObject(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state,
                 const tiled::ObjectData& object, bool topDown)
{
    if (!object.visible || object.runtimeFlags.alive) return; // an object come alive is drawn as its entity
    const Vector2 base = context.origin + state.offset;
    const Color color = MultiplyColor(state.tint, layer.objectLayer.color);
    if (object.tileId != 0)
        QueueTileObject(context, state, base, object, topDown);
    else if (context.tiles.projection.orientation == tiled::Orientation::Isometric)
        QueueIsometricShape(context, state, base, object, color, topDown);
    else
        QueueShapeObject(context, state, base, object, color, topDown);
}

void QueueObjectLayer(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state)
{
    const bool topDown = layer.objectLayer.drawOrder == tiled::ObjectDrawOrder::TopDown;
    for (const tiled::ObjectData& object : layer.objectLayer.objects)
        QueueObject(context, layer, state, object, topDown);
}

// A layer whose "ysort" is false draws now, at its place among the tile layers, in the editor's order: by position
// from the top in top-down order (stable), else as listed.
void DrawObjectLayerInPlace(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state)
{
    const std::vector<tiled::ObjectData>& objects = layer.objectLayer.objects;
    std::vector<const tiled::ObjectData*> order;
    order.reserve(objects.size());
    for (const tiled::ObjectData& object : objects) order.push_back(&object);
    if (layer.objectLayer.drawOrder == tiled::ObjectDrawOrder::TopDown)
        std::stable_sort(order.begin(), order.end(), [](const tiled::ObjectData* a, const tiled::ObjectData* b) {
            return a->position.y < b->position.y;
        });
    RenderQueue own;
    MapDrawContext here = context;
    here.queue = &own;
    for (const tiled::ObjectData* object : order) QueueObject(here, layer, state, *object, false);
    for (const RenderQueueItem& item : own)
        if (item.draw) item.draw();
}

//------------------------------------------------------------------------------------------------------------------
// Layer traversal and entry
//------------------------------------------------------------------------------------------------------------------

LayerRenderState Combine(const LayerRenderState& parent, const tiled::LayerData& layer)
{
    LayerRenderState state = parent;
    state.visible = parent.visible && layer.visible;
    state.foreground = parent.foreground || layer.runtimeFlags.foreground;
    state.opacity = parent.opacity * layer.opacity;
    state.sortingLayer = parent.sortingLayer + layer.runtimeFlags.sortingLayer;
    state.tint = MultiplyColor(parent.tint, layer.tint);
    state.offset = parent.offset + layer.offset;
    state.parallax = {parent.parallax.x * layer.parallaxFactor.x, parent.parallax.y * layer.parallaxFactor.y};
    return state;
}

// The layer's offset with its parallax shift added. Drawing and culling both start from it, so what is visible
// follows the shift; colliders are built from the map alone and never move.
LayerRenderState Shifted(const MapDrawContext& context, LayerRenderState state)
{
    state.offset.x += (1.0f - state.parallax.x) * context.parallaxLever.x;
    state.offset.y += (1.0f - state.parallax.y) * context.parallaxLever.y;
    return state;
}

void TraverseLayer(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& parent)
{
    const LayerRenderState state = Combine(parent, layer);
    if (!state.visible) return; // a hidden group hides all its descendants
    if (layer.type == tiled::LayerType::Group)
    {
        for (const tiled::LayerData& child : layer.children) TraverseLayer(context, child, state);
        return;
    }
    const bool wantsForeground = context.pass == TilemapRenderPass::Foreground;
    if (state.foreground != wantsForeground) return;
    if (context.map.Meta().orientation == tiled::Orientation::None) return; // named at load as not drawn
    const LayerRenderState placed = Shifted(context, state);
    switch (layer.type)
    {
    case tiled::LayerType::Tile:
        RenderTileLayer(context, layer, placed);
        break;
    case tiled::LayerType::Object:
        if (layer.runtimeFlags.ySorted)
            QueueObjectLayer(context, layer, placed);
        else
            DrawObjectLayerInPlace(context, layer, placed);
        break;
    case tiled::LayerType::Image:
        RenderImageLayer(context, layer, placed);
        break;
    case tiled::LayerType::Group:
        break;
    }
}

// Every map entity keeps its chunks between frames, from its first drawing on; an entity whose map was let go (a
// world replaced the single map) frees them.
void KeepChunkCaches(ecs::Registry& registry)
{
    std::vector<ecs::Entity> missing;
    registry.view<const TilemapComponent>().each([&](ecs::Entity entity, const TilemapComponent& tilemap) {
        if (tilemap.map && !registry.all_of<TileChunksComponent>(entity)) missing.push_back(entity);
    });
    for (const ecs::Entity entity : missing) registry.emplace<TileChunksComponent>(entity);
    std::vector<ecs::Entity> mapless;
    registry.view<const TileChunksComponent>().each([&](ecs::Entity entity, const TileChunksComponent&) {
        const auto* tilemap = registry.try_get<TilemapComponent>(entity);
        if (tilemap == nullptr || !tilemap->map) mapless.push_back(entity);
    });
    for (const ecs::Entity entity : mapless) registry.remove<TileChunksComponent>(entity);
}

// The map entity's chunks, ready for this drawing: what changed since the last one marked stale, and the memory
// the other maps' chunks hold counted against the bound.
TileChunkCache& BeginChunkDrawing(ecs::Registry& registry, ecs::Entity entity, const Camera2D& camera,
                                  TilemapRenderPass pass, const TileSource& tiles)
{
    TileChunkCache& cache = *registry.get<TileChunksComponent>(entity).cache;
    const bool newFrame = pass == TilemapRenderPass::Background;
    cache.BeginDrawing(registry.get<TilemapComponent>(entity).map, camera.zoom, newFrame, tiles.projection,
                       tiles.reach);
    FollowBrokenCells(registry, entity);
    if (newFrame) cache.ShareBound(SummarizeTileChunks(registry).bytes - cache.Statistics().bytes);
    return cache;
}

// The view centre against the map's parallax origin, in map pixels. The editor gives that origin in its own pixels,
// which start left of an isometric map's column 0.
Vector2 ParallaxLever(const tiled::MapRuntime& map, Vector2 origin, Vector2 editorOrigin, Rectangle cameraBounds,
                      ParallaxMode parallax)
{
    if (parallax == ParallaxMode::Still) return {0.0f, 0.0f};
    const Vector2 centre{cameraBounds.x + 0.5f * cameraBounds.width, cameraBounds.y + 0.5f * cameraBounds.height};
    const Vector2 parallaxOrigin = origin + editorOrigin + map.Meta().parallaxOrigin;
    return {centre.x - parallaxOrigin.x, centre.y - parallaxOrigin.y};
}

} // namespace

namespace tilemap_render_system_detail
{

void RenderTilemaps(ecs::Registry& registry, const Camera2D& camera, TilemapRenderPass pass, RenderQueue& queue,
                    TileDrawing drawing, std::uint32_t clockMs, ParallaxMode parallax)
{
    const Rectangle cameraBounds = ComputeCameraWorldBounds(camera);
    if (drawing == TileDrawing::Chunks) KeepChunkCaches(registry);
    registry.view<const TransformComponent, const TilemapComponent>().each(
        [&](ecs::Entity entity, const TransformComponent& transform, const TilemapComponent& tilemap) {
            if (!tilemap.visible || !tilemap.map) return;
            const tiled::MapRuntime& map = *tilemap.map;
            const Vector2 origin = SpatialUtils::WorldToPixels(transform.position, kPixelsPerUnit);
            TileTextures textures(map);
            const tiled::MapProjection projection = tiled::MakeMapProjection(map.Meta());
            const TileSource tiles{map, projection, ComputeTileReach(map, textures), clockMs, textures};
            TileChunkCache* chunks =
                drawing == TileDrawing::Chunks ? &BeginChunkDrawing(registry, entity, camera, pass, tiles) : nullptr;
            const Vector2 editorOrigin = tiled::EditorPixelOrigin(projection, map.Meta().tileCount.y);
            const MapDrawContext context{map,
                                         origin,
                                         cameraBounds,
                                         camera,
                                         pass,
                                         &queue,
                                         drawing,
                                         tiles,
                                         chunks,
                                         editorOrigin,
                                         ParallaxLever(map, origin, editorOrigin, cameraBounds, parallax)};
            for (const tiled::LayerData& layer : map.Layers()) TraverseLayer(context, layer, LayerRenderState{});
        });
}

std::uint32_t AnimationClockMs()
{
    // Wrapped without the undefined behaviour of a narrowing float conversion.
    const double ms = std::floor(GetTime() * 1000.0);
    if (!(ms >= 0.0)) return 0;
    return std::uint32_t(std::fmod(ms, 4294967296.0));
}

} // namespace tilemap_render_system_detail

void TilemapRenderSystem(ecs::Registry& registry, const Camera2D& camera, TilemapRenderPass pass, RenderQueue& queue)
{
    tilemap_render_system_detail::RenderTilemaps(registry, camera, pass, queue, TileDrawing::Chunks,
                                                 tilemap_render_system_detail::AnimationClockMs());
}
