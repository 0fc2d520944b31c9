// tile_layer_cells.h: naming a cell of a map's tile layers, (layer, column, row), and reaching it in the model, so
// gameplay can read and empty single cells of finite and infinite maps alike.
#pragma once

#include "tiled/map_runtime.h"

#include <cstdint>
#include <vector>

namespace tiled
{

// The map's tile layers depth first, a group's children at its place, hidden ones too: a cell's tileLayer is an index
// into this list.
std::vector<const LayerData*> TileLayersInOrder(const MapRuntime& map);
std::vector<LayerData*> TileLayersInOrder(MapRuntime& map);

// How far the tile layer at `index` (as TileLayersInOrder counts) is shifted: its own offset and its groups'.
Vector2 TileLayerOffset(const MapRuntime& map, std::uint32_t index);

// The cell at (column, row) of a tile layer of a map `mapWidth` cells wide (finite maps' row length); null outside
// the layer's cells.
const TileInstance* FindCell(const TileLayerData& layer, std::int64_t mapWidth, std::int64_t column, std::int64_t row);
TileInstance* FindCell(TileLayerData& layer, std::int64_t mapWidth, std::int64_t column, std::int64_t row);

} // namespace tiled
