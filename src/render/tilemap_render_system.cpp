// tilemap_render_system.cpp: the layer walk with inherited state, tile resolution (animation, flips, own images,
// oversized tiles), the view-bounded cell walk, image layers and the queued map objects.
// Sections: geometry and colour helpers; tile resolution; cell ranges in view; tile layers; image layers;
// object layers; layer traversal and entry.
#include "render/tilemap_render_system.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "platform/core.h"
#include "render/image_layer_draw.h"
#include "render/object_outline.h"
#include "render/view_bounds.h"
#include "resources/resource_manager.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_fill.h"
#include "tiled/tile_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using tilemap_render_system_detail::CellWalk;
using tilemap_render_system_detail::ParallaxMode;

namespace
{

constexpr float kPointRadius = 3.0f;      // point objects, pixels
constexpr int kAnimationChainLimit = 8;   // a frame may itself be animated; this bounds the chain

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

// How to draw one tile id.
struct ResolvedTileDrawData
{
    const Texture* texture = nullptr;
    Rectangle source{0.0f, 0.0f, 0.0f, 0.0f}; // texture pixels
    Vector2 destinationSize{0.0f, 0.0f};      // pixels: the tile's own size
    Vector2 tileOffset{0.0f, 0.0f};           // the tileset's drawing offset, pixels
    tiled::TileRenderSize renderSize = tiled::TileRenderSize::Tile; // on tile layers
    tiled::FillMode fillMode = tiled::FillMode::Stretch;
};

// How far any drawable tile of a map reaches from its cell: x from the cell's left edge, y from its bottom edge.
struct TileReach
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// What one map's drawing shares between the helpers.
struct MapDrawContext
{
    const tiled::MapRuntime& map;
    Vector2 origin; // world pixels of the map's top-left corner
    Rectangle cameraBounds;
    TilemapRenderPass pass;
    RenderQueue* queue;    // where objects go; a layer drawn in the editor's order swaps in its own
    std::uint32_t clockMs; // one reading per call, so every animated tile of the frame is in step
    CellWalk walk;
    TileReach reach;
    // View centre minus the map's parallax origin, map pixels; a layer of parallax factor f is shifted by (1 - f)
    // times it. Zero when layers stay where the editor's exported image puts them.
    Vector2 parallaxLever;
};

//------------------------------------------------------------------------------------------------------------------
// Geometry and colour helpers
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

void ApplyFlipFlags(Rectangle& source, std::uint8_t flags)
{
    if ((flags & tiled::kFlipHorizontal) != 0) source.width = -source.width;
    if ((flags & tiled::kFlipVertical) != 0) source.height = -source.height;
}

bool IsTransposed(std::uint8_t flags)
{
    return (flags & tiled::kFlipDiagonal) != 0;
}

// Draws a tile's source into `box` with the cell's flips. The diagonal flip transposes the tile before its
// mirrors apply, as the editor does: a quarter turn clockwise of the source mirrored top to bottom, so the cell's
// mirrors, which act on the turned picture, act on the source's other axis. A transposed tile's box is its turned
// size.
void DrawFlippedTile(const Texture& texture, Rectangle source, Rectangle box, std::uint8_t flags, Color tint)
{
    if (!IsTransposed(flags))
    {
        ApplyFlipFlags(source, flags);
        DrawTexturePro(texture, source, box, {0.0f, 0.0f}, 0.0f, tint);
        return;
    }
    if ((flags & tiled::kFlipVertical) != 0) source.width = -source.width;
    if ((flags & tiled::kFlipHorizontal) == 0) source.height = -source.height;
    const Vector2 half{0.5f * box.height, 0.5f * box.width}; // of the unturned quad
    const Rectangle quad{box.x + 0.5f * box.width, box.y + 0.5f * box.height, box.height, box.width};
    DrawTexturePro(texture, source, quad, half, 90.0f, tint);
}

//------------------------------------------------------------------------------------------------------------------
// Tile resolution
//------------------------------------------------------------------------------------------------------------------

std::uint32_t ResolveAnimatedTileGid(const tiled::MapRuntime& map, std::uint32_t gid, std::uint32_t clockMs)
{
    for (int step = 0; step < kAnimationChainLimit; ++step)
    {
        const tiled::TileData* tile = map.FindTileByGid(gid);
        if (tile == nullptr || tile->animation.empty()) break;
        std::uint32_t total = 0;
        for (const tiled::TileAnimationFrame& frame : tile->animation) total += frame.duration;
        if (total == 0) break;
        std::uint32_t t = clockMs % total;
        for (const tiled::TileAnimationFrame& frame : tile->animation)
        {
            if (t < frame.duration)
            {
                gid = frame.tileId;
                break;
            }
            t -= frame.duration;
        }
    }
    return gid;
}

bool ResolveTileDrawData(const MapDrawContext& context, std::uint32_t gid, ResolvedTileDrawData& data)
{
    data = {};
    if (gid == 0) return false;
    const std::uint32_t shown = ResolveAnimatedTileGid(context.map, gid, context.clockMs);
    const tiled::TilesetData* tileset = context.map.FindTilesetByGid(shown);
    if (tileset == nullptr) return false;
    data.tileOffset = tileset->tileOffset;
    data.renderSize = tileset->renderSize;
    data.fillMode = tileset->fillMode;

    ResourceManager& resources = ResourceManager::Instance();
    const tiled::TileData* tile = context.map.FindTileByGid(shown);
    if (tile != nullptr && !tile->textureId.empty())
    {
        data.texture = resources.GetTexture(tile->textureId);
        if (data.texture == nullptr) return false;
        const float w = tile->imageSize.x > 0.0f ? tile->imageSize.x : float(data.texture->width);
        const float h = tile->imageSize.y > 0.0f ? tile->imageSize.y : float(data.texture->height);
        data.source = {tile->imagePosition.x, tile->imagePosition.y, w, h}; // the editor's sub-rectangle, if any
        data.destinationSize = {w, h};
        return true;
    }
    data.texture = resources.GetTexture(tileset->textureId);
    if (data.texture == nullptr || tileset->columns == 0) return false;
    const std::uint32_t local = shown - tileset->firstGid;
    const float column = float(local % tileset->columns);
    const float row = float(local / tileset->columns);
    const float margin = float(tileset->margin);
    const float spacing = float(tileset->spacing);
    data.source = {margin + column * (tileset->tileSize.x + spacing), margin + row * (tileset->tileSize.y + spacing),
                   tileset->tileSize.x, tileset->tileSize.y};
    data.destinationSize = tileset->tileSize;
    return true;
}

//------------------------------------------------------------------------------------------------------------------
// Cell ranges in view
//------------------------------------------------------------------------------------------------------------------

void Widen(TileReach& reach, Vector2 offset, Vector2 size)
{
    reach.left = std::min({reach.left, offset.x, offset.x + size.x});
    reach.right = std::max({reach.right, offset.x, offset.x + size.x});
    reach.top = std::min({reach.top, offset.y, offset.y - size.y});
    reach.bottom = std::max({reach.bottom, offset.y, offset.y - size.y});
}

// The union of every drawable tile's rectangle relative to its cell: tileset tiles and tiles with their own image,
// each upright and transposed. Animation frames are tiles of these tilesets, so they are covered too.
TileReach ComputeTileReach(const tiled::MapRuntime& map)
{
    TileReach reach;
    const ResourceManager& resources = ResourceManager::Instance();
    for (const tiled::TilesetData& tileset : map.Tilesets())
    {
        if (tileset.renderSize == tiled::TileRenderSize::Grid) Widen(reach, tileset.tileOffset, map.Meta().tileSize);
        Widen(reach, tileset.tileOffset, tileset.tileSize);
        Widen(reach, tileset.tileOffset, {tileset.tileSize.y, tileset.tileSize.x});
        for (const auto& [gid, tile] : tileset.tiles)
        {
            if (tile.textureId.empty()) continue;
            const Texture* texture = resources.GetTexture(tile.textureId);
            if (texture == nullptr) continue;
            const Vector2 size{tile.imageSize.x > 0.0f ? tile.imageSize.x : float(texture->width),
                               tile.imageSize.y > 0.0f ? tile.imageSize.y : float(texture->height)};
            Widen(reach, tileset.tileOffset, size);
            Widen(reach, tileset.tileOffset, {size.y, size.x});
        }
    }
    return reach;
}

// Inclusive index range; first > last means empty.
struct IndexRange
{
    std::int64_t first;
    std::int64_t last;
};

constexpr IndexRange kEveryIndex{std::numeric_limits<std::int64_t>::min() / 2,
                                 std::numeric_limits<std::int64_t>::max() / 2};

// Indices k whose span [base + step·k + low, base + step·k + high] can overlap (viewMin, viewMax). One index of
// slack on each side absorbs float rounding; the exact per-tile test still decides, so the picture is unchanged.
IndexRange SpanInView(double viewMin, double viewMax, double base, double step, double low, double high)
{
    if (!(step > 0.0)) return kEveryIndex;
    const double first = std::floor((viewMin - base - high) / step) - 1.0;
    const double last = std::ceil((viewMax - base - low) / step) + 1.0;
    if (!std::isfinite(first) || !std::isfinite(last)) return kEveryIndex; // a degenerate camera or tile size
    const double limit = double(kEveryIndex.last);
    return {std::int64_t(std::clamp(first, -limit, limit)), std::int64_t(std::clamp(last, -limit, limit))};
}

struct CellWindow
{
    IndexRange columns;
    IndexRange rows;
};

CellWindow ComputeCellWindow(const MapDrawContext& context, Vector2 layerOrigin)
{
    if (context.walk == CellWalk::AllCells) return {kEveryIndex, kEveryIndex};
    const Vector2 cell = context.map.Meta().tileSize;
    const Rectangle view = context.cameraBounds;
    const TileReach& reach = context.reach;
    const IndexRange columns =
        SpanInView(view.x, double(view.x) + view.width, layerOrigin.x, cell.x, reach.left, reach.right);
    // Tiles hang from their cell's bottom edge, which for row r lies at step·(r + 1).
    const IndexRange bottoms =
        SpanInView(view.y, double(view.y) + view.height, layerOrigin.y, cell.y, reach.top, reach.bottom);
    return {columns, {bottoms.first - 1, bottoms.last - 1}};
}

//------------------------------------------------------------------------------------------------------------------
// Tile layers
//------------------------------------------------------------------------------------------------------------------

// A cell coordinate or row length from the model's floats, truncated; absurd values are clamped, never undefined.
std::int64_t TruncateToIndex(float value)
{
    constexpr float kLimit = 1099511627776.0f; // 2^40 cells: far beyond any map, far within int64
    if (!(value == value)) return 0;
    return std::int64_t(std::clamp(value, -kLimit, kLimit));
}

Rectangle BuildTileDestination(const MapDrawContext& context, Vector2 layerOrigin, const ResolvedTileDrawData& data,
                               std::int64_t column, std::int64_t row, std::uint8_t flipFlags)
{
    const Rectangle placed =
        tiled::PlaceTile(context.map.Meta().tileSize, column, row, data.destinationSize, data.tileOffset, flipFlags);
    return {layerOrigin.x + placed.x, layerOrigin.y + placed.y, placed.width, placed.height};
}

// A tileset drawn at the grid size fills each cell by its fill mode; the picture keeps its own proportions (turned
// with a transposed tile) when it preserves them.
Rectangle FillGridCell(const ResolvedTileDrawData& data, Rectangle placed, std::uint8_t flipFlags)
{
    const Vector2 own =
        IsTransposed(flipFlags) ? Vector2{data.destinationSize.y, data.destinationSize.x} : data.destinationSize;
    return tiled::FitTile(placed, own, data.fillMode);
}

void DrawResolvedTile(const MapDrawContext& context, Vector2 layerOrigin, Color tint, tiled::TileInstance cell,
                      std::int64_t column, std::int64_t row)
{
    ResolvedTileDrawData data;
    if (!ResolveTileDrawData(context, cell.gid, data)) return;
    const bool gridSized = data.renderSize == tiled::TileRenderSize::Grid;
    const Vector2 own = data.destinationSize;
    if (gridSized) data.destinationSize = context.map.Meta().tileSize;
    Rectangle destination = BuildTileDestination(context, layerOrigin, data, column, row, cell.flipFlags);
    if (gridSized)
    {
        data.destinationSize = own;
        destination = FillGridCell(data, destination, cell.flipFlags);
    }
    if (!Intersects(destination, context.cameraBounds)) return;
    DrawFlippedTile(*data.texture, data.source, destination, cell.flipFlags, tint);
}

// Draws the cells of a row-major block (a chunk, or the whole layer) that fall inside the window, in index order.
void DrawCellBlock(const MapDrawContext& context, Vector2 layerOrigin, Color tint,
                   const std::vector<tiled::TileInstance>& tiles, std::int64_t width, std::int64_t left,
                   std::int64_t top, const CellWindow& window)
{
    const auto count = std::int64_t(tiles.size());
    const std::int64_t rowCount = (count + width - 1) / width;
    const std::int64_t firstRow = std::max<std::int64_t>(0, window.rows.first - top);
    const std::int64_t lastRow = std::min<std::int64_t>(rowCount - 1, window.rows.last - top);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, window.columns.first - left);
    const std::int64_t lastColumn = std::min<std::int64_t>(width - 1, window.columns.last - left);
    for (std::int64_t row = firstRow; row <= lastRow; ++row)
    {
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column)
        {
            const std::int64_t index = row * width + column;
            if (index >= count) break;
            const tiled::TileInstance cell = tiles[std::size_t(index)];
            if (cell.gid != 0) DrawResolvedTile(context, layerOrigin, tint, cell, left + column, top + row);
        }
    }
}

void RenderTileLayerOrthogonal(const MapDrawContext& context, const tiled::LayerData& layer,
                               const LayerRenderState& state)
{
    const Vector2 layerOrigin = context.origin + state.offset;
    const Color tint = ApplyOpacity(state.tint, state.opacity);
    const CellWindow window = ComputeCellWindow(context, layerOrigin);
    const tiled::TileLayerData& data = layer.tileLayer;
    if (!data.chunks.empty())
    {
        for (const tiled::ChunkData& chunk : data.chunks)
        {
            const std::int64_t width = TruncateToIndex(chunk.size.x);
            if (width <= 0) continue;
            DrawCellBlock(context, layerOrigin, tint, chunk.tiles, width, TruncateToIndex(chunk.position.x),
                          TruncateToIndex(chunk.position.y), window);
        }
        return;
    }
    const std::int64_t width = TruncateToIndex(context.map.Meta().tileCount.x);
    if (width <= 0) return;
    DrawCellBlock(context, layerOrigin, tint, data.tiles, width, 0, 0, window);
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
    DrawImageLayerPicture(*texture, context.origin + state.offset, image.repeatX, image.repeatY, context.cameraBounds,
                          ApplyOpacity(state.tint, state.opacity));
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
    context.queue->emplace_back(state.sortingLayer, sortY, context.queue->size(), std::move(draw));
}

// A tile object moves by its tileset's offset as cells do, stretched as the object stretches its tile (editor).
float ScaledOffset(float offset, float objectSide, float tileSide)
{
    return tileSide > 0.0f ? offset * objectSide / tileSide : offset;
}

void QueueTileObject(const MapDrawContext& context, const LayerRenderState& state, Vector2 base,
                     const tiled::ObjectData& object, bool topDown)
{
    ResolvedTileDrawData data;
    if (object.tileId == 0 || !ResolveTileDrawData(context, object.tileId, data)) return;
    Rectangle bounds = ComputeObjectBounds(object, base);
    if (bounds.width <= 0.0f || bounds.height <= 0.0f)
    {
        // No size of its own: the tile at its natural size, with the object position as its bottom-left corner.
        bounds = {base.x + object.position.x + data.tileOffset.x,
                  base.y + object.position.y - data.destinationSize.y + data.tileOffset.y, data.destinationSize.x,
                  data.destinationSize.y};
    }
    else
    {
        bounds.x += ScaledOffset(data.tileOffset.x, bounds.width, data.destinationSize.x);
        bounds.y += ScaledOffset(data.tileOffset.y, bounds.height, data.destinationSize.y);
        bounds = tiled::FitTile(bounds, data.destinationSize, data.fillMode); // resized: by its tileset's fill mode
    }
    // The editor turns a tile object around its position: the bottom-left corner, unless its tileset aligns
    // objects otherwise.
    const Vector2 pivot = base + object.position;
    if (!Intersects(TurnedBounds(bounds, pivot, object.rotation), context.cameraBounds)) return;
    Rectangle source = data.source;
    ApplyFlipFlags(source, object.flipFlags);
    const Color tint = ApplyOpacity(state.tint, state.opacity);
    const Texture* texture = data.texture;
    const float rotation = object.rotation;
    const bool turned = rotation != 0.0f;
    const Rectangle quad = turned ? Rectangle{pivot.x, pivot.y, bounds.width, bounds.height} : bounds;
    const Vector2 origin = turned ? Vector2{pivot.x - bounds.x, pivot.y - bounds.y} : Vector2{0.0f, 0.0f};
    Append(context, state, bounds, topDown, [texture, source, quad, origin, rotation, tint] {
        DrawTexturePro(*texture, source, quad, origin, rotation, tint);
    });
}

// Shapes turn clockwise about the object's position, as in the editor.
std::function<void()> ShapeDraw(const tiled::ObjectData& object, Rectangle bounds, Vector2 point, Color c)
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
        // Drawn in the layer colour; of its own colour only the alpha counts.
        return [text = object.text, point, c] {
            DrawTextEx(GetFontDefault(), text.text.c_str(), point, float(text.pixelSize), 0.0f,
                       ApplyOpacity(c, float(text.color.a) / 255.0f));
        };
    }
    return {};
}

void QueueShapeObject(const MapDrawContext& context, const LayerRenderState& state, Vector2 base,
                      const tiled::ObjectData& object, Color color, bool topDown)
{
    const Rectangle bounds = ComputeObjectBounds(object, base);
    const Vector2 point = base + object.position;
    const bool turns = object.shape != tiled::ObjectShape::Point && object.shape != tiled::ObjectShape::Text;
    const Rectangle shown = turns ? TurnedBounds(bounds, point, object.rotation) : bounds;
    if (!Intersects(shown, context.cameraBounds)) return;
    std::function<void()> draw = ShapeDraw(object, bounds, point, ApplyOpacity(color, state.opacity));
    if (!draw) return;
    Append(context, state, shown, topDown, std::move(draw));
}

void QueueObject(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state,
                 const tiled::ObjectData& object, bool topDown)
{
    if (!object.visible) return;
    const Vector2 base = context.origin + state.offset;
    if (object.tileId != 0)
        QueueTileObject(context, state, base, object, topDown);
    else
        QueueShapeObject(context, state, base, object, MultiplyColor(state.tint, layer.objectLayer.color), topDown);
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
    if (context.map.Meta().orientation != tiled::Orientation::Orthogonal) return;
    const LayerRenderState placed = Shifted(context, state);
    switch (layer.type)
    {
    case tiled::LayerType::Tile:
        RenderTileLayerOrthogonal(context, layer, placed);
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

// The view centre against the map's parallax origin, in map pixels.
Vector2 ParallaxLever(const tiled::MapRuntime& map, Vector2 origin, Rectangle cameraBounds, ParallaxMode parallax)
{
    if (parallax == ParallaxMode::Still) return {0.0f, 0.0f};
    const Vector2 centre{cameraBounds.x + 0.5f * cameraBounds.width, cameraBounds.y + 0.5f * cameraBounds.height};
    const Vector2 parallaxOrigin = map.Meta().parallaxOrigin;
    return {centre.x - origin.x - parallaxOrigin.x, centre.y - origin.y - parallaxOrigin.y};
}

} // namespace

namespace tilemap_render_system_detail
{

void RenderTilemaps(ecs::Registry& registry, const Camera2D& camera, TilemapRenderPass pass, RenderQueue& queue,
                    CellWalk walk, std::uint32_t clockMs, ParallaxMode parallax)
{
    const Rectangle cameraBounds = ComputeCameraWorldBounds(camera);
    registry.view<const TransformComponent, const TilemapComponent>().each([&](const TransformComponent& transform,
                                                                               const TilemapComponent& tilemap) {
        if (!tilemap.visible || !tilemap.map) return;
        const tiled::MapRuntime& map = *tilemap.map;
        const Vector2 origin = SpatialUtils::WorldToPixels(transform.position, kPixelsPerUnit);
        const MapDrawContext context{map,
                                     origin,
                                     cameraBounds,
                                     pass,
                                     &queue,
                                     clockMs,
                                     walk,
                                     walk == CellWalk::InView ? ComputeTileReach(map) : TileReach{},
                                     ParallaxLever(map, origin, cameraBounds, parallax)};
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
    tilemap_render_system_detail::RenderTilemaps(registry, camera, pass, queue, CellWalk::InView,
                                                 tilemap_render_system_detail::AnimationClockMs());
}
