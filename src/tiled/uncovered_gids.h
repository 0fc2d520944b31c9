// uncovered_gids.h: the tile gids a loaded map's cells and tile objects name that no tileset holds: past every
// tileset's gids, or past what its picture holds. The game draws them as its missing texture; the loader names them
// once.
#pragma once

#include "tiled/map_runtime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiled
{

// The first `limit` distinct such gids in layer order (cells, then objects; groups included), and whether there
// are more.
struct UncoveredGids
{
    std::vector<std::uint32_t> gids;
    bool more = false;
};

UncoveredGids FindUncoveredGids(const MapRuntime& map, std::size_t limit);

} // namespace tiled
