// map_bounds.h: the rectangle a whole map covers on its picture, in map pixels: its cells (for an infinite map, the
// union of its chunks) as its orientation lays them out, the same rectangle the editor exports. The camera clamp,
// worlds and --render-map measure maps with it.
#pragma once

#include "platform/types.h"
#include "tiled/map_runtime.h"

namespace tiled
{

// The editor's whole-map picture in map pixels (x and y may be negative: an isometric map reaches left of its
// origin). Absurd sizes stay finite.
Rectangle MapBounds(const MapRuntime& map);

} // namespace tiled
