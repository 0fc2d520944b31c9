// tile_layer_cells.cpp: the depth-first list of tile layers and the cell lookup in a layer's rows or chunks.
#include "tiled/tile_layer_cells.h"

namespace tiled
{
namespace
{

// Shared by the const and mutable overloads, which differ only in the pointer type pushed; each
// tile layer is appended, and a group's children are walked where the group stands, giving the
// depth-first order a cell's tileLayer indexes.
template <typename Layers, typename Out> void CollectTileLayers(Layers& layers, Out& out)
{
    for (auto& layer : layers)
    {
        if (layer.type == LayerType::Tile) out.push_back(&layer);
        if (layer.type == LayerType::Group) CollectTileLayers(layer.children, out);
    }
}

template <typename Cells>
auto* CellIn(Cells& tiles, std::int64_t width, std::int64_t height, std::int64_t column, std::int64_t row)
{
    using Pointer = decltype(tiles.data());
    // A non-positive width or a cell outside the given rectangle yields a null pointer of the same
    // constness as the cells.
    if (width <= 0 || column < 0 || row < 0 || column >= width || row >= height) return Pointer{};
    const std::uint64_t index = std::uint64_t(row) * std::uint64_t(width) + std::uint64_t(column);
    // The size check also rejects the missing cells of a short last row.
    return index < tiles.size() ? tiles.data() + index : Pointer{};
}

template <typename Data> auto* FindCellIn(Data& layer, std::int64_t mapWidth, std::int64_t column, std::int64_t row)
{
    if (layer.chunks.empty())
    {
        // Only whole rows count as height: 10 cells in a map 4 wide give height 2, so cells 8 and
        // 9 are never reached.
        const std::int64_t height = mapWidth > 0 ? std::int64_t(layer.tiles.size()) / mapWidth : 0;
        return CellIn(layer.tiles, mapWidth, height, column, row);
    }
    // Chunks are tried in order with the cell shifted into each chunk's own grid; the first chunk
    // covering it wins.
    for (auto& chunk : layer.chunks)
    {
        const auto left = std::int64_t(chunk.position.x);
        const auto top = std::int64_t(chunk.position.y);
        const auto width = std::int64_t(chunk.size.x);
        const auto height = std::int64_t(chunk.size.y);
        if (auto* cell = CellIn(chunk.tiles, width, height, column - left, row - top)) return cell;
    }
    // No chunk covers the cell: a null of the pointer type CellIn returns for this layer's
    // constness.
    return decltype(CellIn(layer.tiles, 0, 0, 0, 0)){};
}

// Counts tile layers down from `index`; true once the one wanted is reached, with `offset` its total shift.
bool FindOffset(const std::vector<LayerData>& layers, Vector2 parent, std::uint32_t& index, Vector2& offset)
{
    for (const LayerData& layer : layers)
    {
        const Vector2 shifted{parent.x + layer.offset.x, parent.y + layer.offset.y};
        // The post-decrement tests before counting, so index 2 stops at the third tile layer met;
        // other layer types leave it unchanged.
        if (layer.type == LayerType::Tile && index-- == 0)
        {
            offset = shifted;
            return true;
        }
        // `index` is shared by reference, so a group's tile layers are counted in sequence with
        // the layers around it, each carrying the group's accumulated offset.
        if (layer.type == LayerType::Group && FindOffset(layer.children, shifted, index, offset)) return true;
    }
    return false;
}

} // namespace

Vector2 TileLayerOffset(const MapRuntime& map, std::uint32_t index)
{
    Vector2 offset{0.0f, 0.0f};
    // An index past the last tile layer leaves the offset at zero.
    FindOffset(map.Layers(), {0.0f, 0.0f}, index, offset);
    return offset;
}

std::vector<const LayerData*> TileLayersInOrder(const MapRuntime& map)
{
    std::vector<const LayerData*> layers;
    CollectTileLayers(map.Layers(), layers);
    return layers;
}

std::vector<LayerData*> TileLayersInOrder(MapRuntime& map)
{
    std::vector<LayerData*> layers;
    CollectTileLayers(map.Layers(), layers);
    return layers;
}

const TileInstance* FindCell(const TileLayerData& layer, std::int64_t mapWidth, std::int64_t column, std::int64_t row)
{
    return FindCellIn(layer, mapWidth, column, row);
}

TileInstance* FindCell(TileLayerData& layer, std::int64_t mapWidth, std::int64_t column, std::int64_t row)
{
    return FindCellIn(layer, mapWidth, column, row);
}

} // namespace tiled
