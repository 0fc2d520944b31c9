// tilemap_render_system.cpp: the layer walk with inherited state, tile resolution (animation, flips, own images,
// oversized tiles, the missing texture), the view-bounded cell walk, image layers and the queued map objects.
// Sections: geometry and colour helpers; tile resolution; cell ranges in view; tile layers; image layers;
// object layers; layer traversal and entry.
#include "render/tilemap_render_system.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "platform/core.h"
#include "render/image_layer_draw.h"
#include "render/map_text.h"
#include "render/object_outline.h"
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
    tiled::AnchorReach reach;
    tiled::MapProjection projection;
    Vector2 editorOrigin; // map pixels of the editor's own (0, 0), where image layers are placed from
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

// A tile no tileset holds, or one past what its tileset's picture holds, shows the game's missing-texture picture in
// its place (the map loader names such gids), so a broken reference is seen rather than silently left out.
bool ResolveMissingTile(Vector2 size, ResolvedTileDrawData& data)
{
    data.texture = ResourceManager::Instance().GetTexture(ResourceManager::kMissingTextureId);
    if (data.texture == nullptr) return false;
    data.source = {0.0f, 0.0f, float(data.texture->width), float(data.texture->height)};
    data.destinationSize = size;
    return true;
}

bool HoldsSource(const Texture& texture, Rectangle source)
{
    return source.x >= 0.0f && source.y >= 0.0f && source.x + source.width <= float(texture.width) &&
           source.y + source.height <= float(texture.height);
}

// A tile with an image of its own, or the editor's sub-rectangle of it.
bool ResolveOwnImageTile(const tiled::TileData& tile, ResolvedTileDrawData& data)
{
    data.texture = ResourceManager::Instance().GetTexture(tile.textureId);
    if (data.texture == nullptr) return false;
    const float w = tile.imageSize.x > 0.0f ? tile.imageSize.x : float(data.texture->width);
    const float h = tile.imageSize.y > 0.0f ? tile.imageSize.y : float(data.texture->height);
    data.source = {tile.imagePosition.x, tile.imagePosition.y, w, h};
    data.destinationSize = {w, h};
    return true;
}

// A tile cut from its tileset's picture, laid out in the picture's real columns.
bool ResolveGridTile(const tiled::TilesetData& tileset, std::uint32_t gid, ResolvedTileDrawData& data)
{
    data.texture = ResourceManager::Instance().GetTexture(tileset.textureId);
    if (data.texture == nullptr) return false;
    if (tileset.columns == 0) return ResolveMissingTile(tileset.tileSize, data);
    const std::uint32_t local = gid - tileset.firstGid;
    const float column = float(local % tileset.columns);
    const float row = float(local / tileset.columns);
    const float margin = float(tileset.margin);
    const float spacing = float(tileset.spacing);
    data.source = {margin + column * (tileset.tileSize.x + spacing), margin + row * (tileset.tileSize.y + spacing),
                   tileset.tileSize.x, tileset.tileSize.y};
    if (!HoldsSource(*data.texture, data.source)) return ResolveMissingTile(tileset.tileSize, data);
    data.destinationSize = tileset.tileSize;
    return true;
}

bool ResolveTileDrawData(const MapDrawContext& context, std::uint32_t gid, ResolvedTileDrawData& data)
{
    data = {};
    if (gid == 0) return false;
    const std::uint32_t shown = ResolveAnimatedTileGid(context.map, gid, context.clockMs);
    const tiled::TilesetData* tileset = context.map.FindTilesetByGid(shown);
    if (tileset == nullptr) return ResolveMissingTile(context.map.Meta().tileSize, data);
    data.tileOffset = tileset->tileOffset;
    data.renderSize = tileset->renderSize;
    data.fillMode = tileset->fillMode;
    const tiled::TileData* tile = context.map.FindTileByGid(shown);
    if (tile != nullptr && !tile->textureId.empty()) return ResolveOwnImageTile(*tile, data);
    if (tileset->textureId.empty()) return false; // a gap in an image collection
    return ResolveGridTile(*tileset, shown, data);
}

//------------------------------------------------------------------------------------------------------------------
// Cell ranges in view
//------------------------------------------------------------------------------------------------------------------

void Widen(tiled::AnchorReach& reach, Vector2 offset, Vector2 size)
{
    reach.left = std::min({reach.left, offset.x, offset.x + size.x});
    reach.right = std::max({reach.right, offset.x, offset.x + size.x});
    reach.top = std::min({reach.top, offset.y, offset.y - size.y});
    reach.bottom = std::max({reach.bottom, offset.y, offset.y - size.y});
}

// A tile of `size` standing on the anchor, turned any way about its centre (hexagonal maps): the square around the
// circle its corners sweep.
void WidenByTurns(tiled::AnchorReach& reach, Vector2 offset, Vector2 size)
{
    const float radius = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
    const Vector2 centre{offset.x + 0.5f * size.x, offset.y - 0.5f * size.y};
    Widen(reach, {centre.x - radius, centre.y + radius}, {2.0f * radius, 2.0f * radius});
}

// Every way a tile of `size` can stand on its anchor: upright and transposed, and turned on hexagonal maps.
void WidenByTile(tiled::AnchorReach& reach, Vector2 offset, Vector2 size, bool turns)
{
    Widen(reach, offset, size);
    Widen(reach, offset, {size.y, size.x});
    if (turns) WidenByTurns(reach, offset, size);
}

// The union of every drawable tile's rectangle relative to its cell's anchor: tileset tiles and tiles with their
// own image, each upright and transposed (or turned). Animation frames are tiles of these tilesets, so they are
// covered too.
tiled::AnchorReach ComputeTileReach(const tiled::MapRuntime& map)
{
    tiled::AnchorReach reach;
    const ResourceManager& resources = ResourceManager::Instance();
    const bool turns = map.Meta().orientation == tiled::Orientation::Hexagonal;
    WidenByTile(reach, {0.0f, 0.0f}, map.Meta().tileSize, turns); // a tile no tileset holds fills its cell
    for (const tiled::TilesetData& tileset : map.Tilesets())
    {
        if (tileset.renderSize == tiled::TileRenderSize::Grid)
            WidenByTile(reach, tileset.tileOffset, map.Meta().tileSize, turns);
        WidenByTile(reach, tileset.tileOffset, tileset.tileSize, turns);
        for (const auto& [gid, tile] : tileset.tiles)
        {
            if (tile.textureId.empty()) continue;
            const Texture* texture = resources.GetTexture(tile.textureId);
            if (texture == nullptr) continue;
            const Vector2 size{tile.imageSize.x > 0.0f ? tile.imageSize.x : float(texture->width),
                               tile.imageSize.y > 0.0f ? tile.imageSize.y : float(texture->height)};
            WidenByTile(reach, tileset.tileOffset, size, turns);
        }
    }
    return reach;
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
    const bool hexagonal = context.projection.orientation == tiled::Orientation::Hexagonal;
    const std::uint8_t placement = hexagonal ? tiled::HexagonalPlacement(cell.flipFlags) : cell.flipFlags;
    const bool gridSized = data.renderSize == tiled::TileRenderSize::Grid;
    const Rectangle placed =
        tiled::PlaceTile(tiled::CellTileAnchor(context.projection, column, row),
                         gridSized ? context.map.Meta().tileSize : data.destinationSize, data.tileOffset, placement);
    Rectangle destination{layerOrigin.x + placed.x, layerOrigin.y + placed.y, placed.width, placed.height};
    if (gridSized) destination = FillGridCell(data, destination, placement);
    const float turn = hexagonal ? tiled::HexagonalTurn(cell.flipFlags) : 0.0f;
    if (turn == 0.0f)
    {
        if (!Intersects(destination, context.cameraBounds)) return;
        DrawFlippedTile(*data.texture, data.source, destination, placement, tint);
        return;
    }
    const Vector2 centre{destination.x + 0.5f * destination.width, destination.y + 0.5f * destination.height};
    if (!Intersects(TurnedBounds(destination, centre, turn), context.cameraBounds)) return;
    Rectangle source = data.source;
    ApplyFlipFlags(source, cell.flipFlags);
    const Rectangle quad{centre.x, centre.y, destination.width, destination.height};
    DrawTexturePro(*data.texture, source, quad, {0.5f * destination.width, 0.5f * destination.height}, turn, tint);
}

// A row-major block of cells: the whole layer, or one chunk.
struct CellBlock
{
    const std::vector<tiled::TileInstance>* tiles = nullptr;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

CellBlock MakeCellBlock(const std::vector<tiled::TileInstance>& tiles, std::int64_t left, std::int64_t top,
                        std::int64_t width)
{
    return {&tiles, left, top, width, (std::int64_t(tiles.size()) + width - 1) / width};
}

bool Holds(const CellBlock& block, std::int64_t column, std::int64_t row)
{
    return column >= block.left && column < block.left + block.width && row >= block.top &&
           row < block.top + block.height;
}

// The layer's cell at (column, row), or an empty cell. The block that held the last cell is tried first, as
// neighbouring cells of a line mostly share a chunk.
tiled::TileInstance CellAt(const std::vector<CellBlock>& blocks, std::size_t& last, std::int64_t column,
                           std::int64_t row)
{
    if (last >= blocks.size() || !Holds(blocks[last], column, row))
    {
        const auto found = std::find_if(blocks.begin(), blocks.end(),
                                        [column, row](const CellBlock& block) { return Holds(block, column, row); });
        if (found == blocks.end()) return {};
        last = std::size_t(found - blocks.begin());
    }
    const CellBlock& block = blocks[last];
    const std::int64_t index = (row - block.top) * block.width + (column - block.left);
    return index < std::int64_t(block.tiles->size()) ? (*block.tiles)[std::size_t(index)] : tiled::TileInstance{};
}

// The layer's blocks of cells (its chunks, or the whole layer), and the cells they span together.
tiled::CellBounds CollectBlocks(const tiled::MapRuntime& map, const tiled::TileLayerData& data,
                                std::vector<CellBlock>& blocks)
{
    blocks.clear();
    if (data.chunks.empty())
    {
        const std::int64_t width = TruncateToIndex(map.Meta().tileCount.x);
        if (width > 0 && !data.tiles.empty()) blocks.push_back(MakeCellBlock(data.tiles, 0, 0, width));
    }
    for (const tiled::ChunkData& chunk : data.chunks)
    {
        const std::int64_t width = TruncateToIndex(chunk.size.x);
        if (width <= 0 || chunk.tiles.empty()) continue;
        blocks.push_back(
            MakeCellBlock(chunk.tiles, TruncateToIndex(chunk.position.x), TruncateToIndex(chunk.position.y), width));
    }
    tiled::CellBounds cells;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        const CellBlock& block = blocks[i];
        cells.firstColumn = i == 0 ? block.left : std::min(cells.firstColumn, block.left);
        cells.firstRow = i == 0 ? block.top : std::min(cells.firstRow, block.top);
        cells.lastColumn = i == 0 ? block.left + block.width - 1 : std::max(cells.lastColumn, block.left + block.width - 1);
        cells.lastRow = i == 0 ? block.top + block.height - 1 : std::max(cells.lastRow, block.top + block.height - 1);
    }
    return cells;
}

// The view in the layer's pixels; with AllCells, a view that takes in every cell.
Rectangle LayerView(const MapDrawContext& context, Vector2 layerOrigin)
{
    if (context.walk == CellWalk::AllCells)
    {
        const float huge = std::numeric_limits<float>::max() / 4.0f;
        return {-huge, -huge, 2.0f * huge, 2.0f * huge};
    }
    const Rectangle view = context.cameraBounds;
    return {view.x - layerOrigin.x, view.y - layerOrigin.y, view.width, view.height};
}

// Only blocks a line of the view touches are searched per cell, so a map of many chunks costs what its view does.
void KeepBlocksInLines(std::vector<CellBlock>& blocks, const std::vector<tiled::CellLine>& lines)
{
    if (blocks.size() <= 1 || lines.empty()) return;
    tiled::CellBounds span{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    for (const tiled::CellLine& line : lines)
    {
        const std::int64_t endColumn = line.column + (line.count - 1) * line.columnStep;
        const std::int64_t endRow = line.row + (line.count - 1) * line.rowStep;
        span.firstColumn = std::min({span.firstColumn, line.column, endColumn});
        span.lastColumn = std::max({span.lastColumn, line.column, endColumn});
        span.firstRow = std::min({span.firstRow, line.row, endRow});
        span.lastRow = std::max({span.lastRow, line.row, endRow});
    }
    const auto outside = [&span](const CellBlock& block) {
        return block.left > span.lastColumn || block.left + block.width <= span.firstColumn ||
               block.top > span.lastRow || block.top + block.height <= span.firstRow;
    };
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), outside), blocks.end());
}

// Draws the layer's cells that can reach the view, line by line in the editor's order.
void RenderTileLayer(const MapDrawContext& context, const tiled::LayerData& layer, const LayerRenderState& state)
{
    const Vector2 layerOrigin = context.origin + state.offset;
    const Color tint = ApplyOpacity(state.tint, state.opacity);
    std::vector<CellBlock> blocks;
    const tiled::CellBounds cells = CollectBlocks(context.map, layer.tileLayer, blocks);
    std::vector<tiled::CellLine> lines;
    tiled::CellLinesInView(context.projection, cells, LayerView(context, layerOrigin), context.reach, lines);
    KeepBlocksInLines(blocks, lines);
    std::size_t lastBlock = 0;
    for (const tiled::CellLine& line : lines)
    {
        std::int64_t column = line.column;
        std::int64_t row = line.row;
        for (std::int64_t k = 0; k < line.count; ++k, column += line.columnStep, row += line.rowStep)
        {
            const tiled::TileInstance cell = CellAt(blocks, lastBlock, column, row);
            if (cell.gid != 0) DrawResolvedTile(context, layerOrigin, tint, cell, column, row);
        }
    }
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
Rectangle PlainTileObjectBounds(Vector2 base, const tiled::ObjectData& object, const ResolvedTileDrawData& data)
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
Rectangle IsometricTileObjectBounds(Vector2 pivot, const tiled::ObjectData& object, const ResolvedTileDrawData& data)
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
    ResolvedTileDrawData data;
    if (object.tileId == 0 || !ResolveTileDrawData(context, object.tileId, data)) return;
    const Vector2 pivot = base + tiled::ObjectToMapPixels(context.projection, object.position);
    const Rectangle bounds = context.projection.orientation == tiled::Orientation::Isometric
                                 ? IsometricTileObjectBounds(pivot, object, data)
                                 : PlainTileObjectBounds(base, object, data);
    // The editor turns a tile object around its position: the bottom-left corner (bottom centre on isometric
    // maps), unless its tileset aligns objects otherwise. A hexagonal map's turn flags then turn the picture about
    // its own centre, which the object's rotation has carried along: the two add up about that centre.
    const Rectangle carried = TurnedBounds(bounds, pivot, object.rotation); // centred where the picture's centre went
    const Vector2 centre{carried.x + 0.5f * carried.width, carried.y + 0.5f * carried.height};
    const bool hexagonal = context.projection.orientation == tiled::Orientation::Hexagonal;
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
    const Vector2 point = base + tiled::ObjectToMapPixels(context.projection, object.position);
    std::vector<Vector2> outline = ProjectedOutline(context.projection, object, base);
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
    else if (context.projection.orientation == tiled::Orientation::Isometric)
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
                    CellWalk walk, std::uint32_t clockMs, ParallaxMode parallax)
{
    const Rectangle cameraBounds = ComputeCameraWorldBounds(camera);
    registry.view<const TransformComponent, const TilemapComponent>().each([&](const TransformComponent& transform,
                                                                               const TilemapComponent& tilemap) {
        if (!tilemap.visible || !tilemap.map) return;
        const tiled::MapRuntime& map = *tilemap.map;
        const Vector2 origin = SpatialUtils::WorldToPixels(transform.position, kPixelsPerUnit);
        const tiled::MapProjection projection = tiled::MakeMapProjection(map.Meta());
        const Vector2 editorOrigin = tiled::EditorPixelOrigin(projection, map.Meta().tileCount.y);
        const MapDrawContext context{map,
                                     origin,
                                     cameraBounds,
                                     pass,
                                     &queue,
                                     clockMs,
                                     walk,
                                     walk == CellWalk::InView ? ComputeTileReach(map) : tiled::AnchorReach{},
                                     projection,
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
    tilemap_render_system_detail::RenderTilemaps(registry, camera, pass, queue, CellWalk::InView,
                                                 tilemap_render_system_detail::AnimationClockMs());
}
