// tile_layer_draw.cpp: tile resolution (animation, own images, tileset cuts, the missing-texture picture), a cell's
// placement with its flips, turns and fill mode, and the cell walk over a layer's blocks of cells (the whole layer,
// or an infinite map's chunks) that only visits the cells in view.
// Sections: textures by handle; tile resolution; placing and drawing a cell; the cell walk.
#include "render/tile_layer_draw.h"

#include "platform/core.h"
#include "render/object_outline.h"
#include "resources/resource_manager.h"
#include "tiled/tile_fill.h"
#include "tiled/tile_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr int kAnimationChainLimit = 8; // a frame may itself be animated; this bounds the chain

bool IsTransposed(std::uint8_t flags)
{
    return (flags & tiled::kFlipDiagonal) != 0;
}

//------------------------------------------------------------------------------------------------------------------
// Tile resolution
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

// A tile no tileset holds, or one past what its tileset's picture holds, shows the game's missing-texture picture in
// its place (the map loader names such gids), so a broken reference is seen rather than silently left out.
bool ResolveMissingTile(const TileSource& source, Vector2 size, ResolvedTile& data)
{
    data.texture = source.textures.Missing();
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
bool ResolveOwnImageTile(const TileSource& source, const tiled::TileData& tile, ResolvedTile& data)
{
    data.texture = source.textures.OfTileImage(tile);
    if (data.texture == nullptr) return false;
    const float w = tile.imageSize.x > 0.0f ? tile.imageSize.x : float(data.texture->width);
    const float h = tile.imageSize.y > 0.0f ? tile.imageSize.y : float(data.texture->height);
    data.source = {tile.imagePosition.x, tile.imagePosition.y, w, h};
    data.destinationSize = {w, h};
    return true;
}

// A tile cut from its tileset's picture, laid out in the picture's real columns.
bool ResolveGridTile(const TileSource& source, const tiled::TilesetData& tileset, std::uint32_t gid, ResolvedTile& data)
{
    data.texture = source.textures.OfTileset(tileset);
    if (data.texture == nullptr) return false;
    if (tileset.columns == 0) return ResolveMissingTile(source, tileset.tileSize, data);
    const std::uint32_t local = gid - tileset.firstGid;
    const float column = float(local % tileset.columns);
    const float row = float(local / tileset.columns);
    const float margin = float(tileset.margin);
    const float spacing = float(tileset.spacing);
    data.source = {margin + column * (tileset.tileSize.x + spacing), margin + row * (tileset.tileSize.y + spacing),
                   tileset.tileSize.x, tileset.tileSize.y};
    if (!HoldsSource(*data.texture, data.source)) return ResolveMissingTile(source, tileset.tileSize, data);
    data.destinationSize = tileset.tileSize;
    return true;
}

//------------------------------------------------------------------------------------------------------------------
// Placing and drawing a cell
//------------------------------------------------------------------------------------------------------------------

// A tileset drawn at the grid size fills each cell by its fill mode; the picture keeps its own proportions (turned
// with a transposed tile) when it preserves them.
Rectangle FillGridCell(const ResolvedTile& data, Rectangle placed, std::uint8_t flipFlags)
{
    const Vector2 own =
        IsTransposed(flipFlags) ? Vector2{data.destinationSize.y, data.destinationSize.x} : data.destinationSize;
    return tiled::FitTile(placed, own, data.fillMode);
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
// The cell walk
//------------------------------------------------------------------------------------------------------------------

// A row-major block of cells: the whole layer, or one chunk.
struct CellBlock
{
    const std::vector<tiled::TileInstance>* tiles = nullptr;
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// A cell coordinate or row length from the model's floats, truncated; absurd values are clamped, never undefined.
std::int64_t TruncateToIndex(float value)
{
    constexpr float kLimit = 1099511627776.0f; // 2^40 cells: far beyond any map, far within int64
    if (!(value == value)) return 0;
    return std::int64_t(std::clamp(value, -kLimit, kLimit));
}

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
        cells.lastColumn =
            i == 0 ? block.left + block.width - 1 : std::max(cells.lastColumn, block.left + block.width - 1);
        cells.lastRow = i == 0 ? block.top + block.height - 1 : std::max(cells.lastRow, block.top + block.height - 1);
    }
    return cells;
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

} // namespace

//------------------------------------------------------------------------------------------------------------------
// Textures by handle
//------------------------------------------------------------------------------------------------------------------

TileTextures::TileTextures(const tiled::MapRuntime& map) : map(&map)
{
    const ResourceManager& resources = ResourceManager::Instance();
    for (const tiled::TilesetData& tileset : map.Tilesets())
        tilesets.push_back(tileset.textureId.empty() ? nullptr : resources.GetTexture(tileset.textureId));
    missing = resources.GetTexture(ResourceManager::kMissingTextureId);
}

const Texture* TileTextures::OfTileset(const tiled::TilesetData& tileset) const
{
    const std::vector<tiled::TilesetData>& all = map->Tilesets();
    if (all.empty() || &tileset < all.data() || &tileset >= all.data() + all.size()) return nullptr;
    return tilesets[std::size_t(&tileset - all.data())];
}

const Texture* TileTextures::Missing() const
{
    return missing;
}

const Texture* TileTextures::OfTileImage(const tiled::TileData& tile)
{
    const auto [found, added] = tileImages.try_emplace(&tile, nullptr);
    if (added) found->second = ResourceManager::Instance().GetTexture(tile.textureId);
    return found->second;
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

bool IsAnimatedTile(const tiled::MapRuntime& map, std::uint32_t gid)
{
    const tiled::TileData* tile = map.FindTileByGid(gid);
    if (tile == nullptr) return false;
    for (const tiled::TileAnimationFrame& frame : tile->animation)
        if (frame.duration > 0) return true;
    return false;
}

bool ResolveTile(const TileSource& source, std::uint32_t gid, ResolvedTile& data)
{
    data = {};
    if (gid == 0) return false;
    const std::uint32_t shown = ResolveAnimatedTileGid(source.map, gid, source.clockMs);
    const tiled::TilesetData* tileset = source.map.FindTilesetByGid(shown);
    if (tileset == nullptr) return ResolveMissingTile(source, source.map.Meta().tileSize, data);
    data.tileOffset = tileset->tileOffset;
    data.renderSize = tileset->renderSize;
    data.fillMode = tileset->fillMode;
    const tiled::TileData* tile = source.map.FindTileByGid(shown);
    if (tile != nullptr && !tile->textureId.empty()) return ResolveOwnImageTile(source, *tile, data);
    if (tileset->textureId.empty()) return false; // a gap in an image collection
    return ResolveGridTile(source, *tileset, shown, data);
}

// Tileset tiles and tiles with their own image, each upright and transposed (or turned). Animation frames are tiles
// of these tilesets, so they are covered too.
tiled::AnchorReach ComputeTileReach(const tiled::MapRuntime& map, TileTextures& textures)
{
    tiled::AnchorReach reach;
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
            const Texture* texture = textures.OfTileImage(tile);
            if (texture == nullptr) continue;
            const Vector2 size{tile.imageSize.x > 0.0f ? tile.imageSize.x : float(texture->width),
                               tile.imageSize.y > 0.0f ? tile.imageSize.y : float(texture->height)};
            WidenByTile(reach, tileset.tileOffset, size, turns);
        }
    }
    return reach;
}

//------------------------------------------------------------------------------------------------------------------
// Placing and drawing a cell
//------------------------------------------------------------------------------------------------------------------

void ApplyFlipFlags(Rectangle& source, std::uint8_t flags)
{
    if ((flags & tiled::kFlipHorizontal) != 0) source.width = -source.width;
    if ((flags & tiled::kFlipVertical) != 0) source.height = -source.height;
}

bool PlaceCellTile(const TileSource& source, Vector2 layerOrigin, tiled::TileInstance cell, std::int64_t column,
                   std::int64_t row, PlacedTile& placed)
{
    ResolvedTile data;
    if (!ResolveTile(source, cell.gid, data)) return false;
    const bool hexagonal = source.projection.orientation == tiled::Orientation::Hexagonal;
    const std::uint8_t placement = hexagonal ? tiled::HexagonalPlacement(cell.flipFlags) : cell.flipFlags;
    const bool gridSized = data.renderSize == tiled::TileRenderSize::Grid;
    const Rectangle box =
        tiled::PlaceTile(tiled::CellTileAnchor(source.projection, column, row),
                         gridSized ? source.map.Meta().tileSize : data.destinationSize, data.tileOffset, placement);
    Rectangle destination{layerOrigin.x + box.x, layerOrigin.y + box.y, box.width, box.height};
    if (gridSized) destination = FillGridCell(data, destination, placement);
    const float turn = hexagonal ? tiled::HexagonalTurn(cell.flipFlags) : 0.0f;
    // A turned tile is mirrored by the cell's own flips; an upright one by the flips that placed it.
    placed = {data.texture, data.source, destination, turn == 0.0f ? placement : cell.flipFlags, turn};
    return true;
}

Rectangle PlacedTileBounds(const PlacedTile& placed)
{
    if (placed.turn == 0.0f) return placed.destination;
    const Rectangle& box = placed.destination;
    return TurnedBounds(box, {box.x + 0.5f * box.width, box.y + 0.5f * box.height}, placed.turn);
}

void DrawPlacedTile(const PlacedTile& placed, Color tint)
{
    if (placed.turn == 0.0f)
    {
        DrawFlippedTile(*placed.texture, placed.source, placed.destination, placed.flipFlags, tint);
        return;
    }
    const Rectangle& box = placed.destination;
    Rectangle source = placed.source;
    ApplyFlipFlags(source, placed.flipFlags);
    const Rectangle quad{box.x + 0.5f * box.width, box.y + 0.5f * box.height, box.width, box.height};
    DrawTexturePro(*placed.texture, source, quad, {0.5f * box.width, 0.5f * box.height}, placed.turn, tint);
}

//------------------------------------------------------------------------------------------------------------------
// The cell walk
//------------------------------------------------------------------------------------------------------------------

void ForEachCellReaching(const TileSource& source, const tiled::TileLayerData& layer, Vector2 layerOrigin,
                         Rectangle view,
                         const std::function<bool(tiled::TileInstance, std::int64_t, std::int64_t)>& visit)
{
    std::vector<CellBlock> blocks;
    const tiled::CellBounds cells = CollectBlocks(source.map, layer, blocks);
    std::vector<tiled::CellLine> lines;
    const Rectangle layerView{view.x - layerOrigin.x, view.y - layerOrigin.y, view.width, view.height};
    tiled::CellLinesInView(source.projection, cells, layerView, source.reach, lines);
    KeepBlocksInLines(blocks, lines);
    std::size_t lastBlock = 0;
    for (const tiled::CellLine& line : lines)
    {
        std::int64_t column = line.column;
        std::int64_t row = line.row;
        for (std::int64_t k = 0; k < line.count; ++k, column += line.columnStep, row += line.rowStep)
        {
            const tiled::TileInstance cell = CellAt(blocks, lastBlock, column, row);
            if (cell.gid != 0 && !visit(cell, column, row)) return;
        }
    }
}

// The anchors of the cells at the corners of the layer's span and next to them (staggered rows and columns shift by
// one), widened by the tiles' reach.
Rectangle TileLayerBounds(const TileSource& source, const tiled::TileLayerData& layer, Vector2 layerOrigin)
{
    std::vector<CellBlock> blocks;
    const tiled::CellBounds cells = CollectBlocks(source.map, layer, blocks);
    if (blocks.empty()) return {layerOrigin.x, layerOrigin.y, 0.0f, 0.0f};
    const std::int64_t columns[] = {cells.firstColumn, std::min(cells.firstColumn + 1, cells.lastColumn),
                                    std::max(cells.lastColumn - 1, cells.firstColumn), cells.lastColumn};
    const std::int64_t rows[] = {cells.firstRow, std::min(cells.firstRow + 1, cells.lastRow),
                                 std::max(cells.lastRow - 1, cells.firstRow), cells.lastRow};
    Vector2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector2 high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const std::int64_t column : columns)
    {
        for (const std::int64_t row : rows)
        {
            const Vector2 anchor = tiled::CellTileAnchor(source.projection, column, row);
            low = {std::min(low.x, anchor.x), std::min(low.y, anchor.y)};
            high = {std::max(high.x, anchor.x), std::max(high.y, anchor.y)};
        }
    }
    const tiled::AnchorReach& reach = source.reach;
    return {layerOrigin.x + low.x + reach.left, layerOrigin.y + low.y + reach.top,
            high.x - low.x + reach.right - reach.left, high.y - low.y + reach.bottom - reach.top};
}
