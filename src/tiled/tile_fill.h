// tile_fill.h: where a tile's picture lands inside the box it is drawn into when that box is not the picture's own
// size (a tileset drawn at the map's grid size, a resized tile object), by its tileset's fill mode.
#pragma once

#include "platform/types.h"
#include "tiled/map_runtime.h"

namespace tiled
{

// `box` itself when stretching or when `picture` (the tile's size, turned as the box is) has no area; else the
// largest box of the picture's proportions that fits, centred in `box`.
Rectangle FitTile(Rectangle box, Vector2 picture, FillMode mode);

} // namespace tiled
