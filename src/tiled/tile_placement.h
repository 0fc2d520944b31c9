// tile_placement.h: where a placed tile lands relative to its cell, and where a rectangle of the tile's own pixels
// lands under the cell's flips. The renderer and the collision builder share it, so a tile collides where it is drawn.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace tiled
{

// The rectangle a tile of `size` pixels covers in a cell whose tile anchor (map_projection.h: the bottom-left
// corner of the cell's box) is `anchor`, relative to its layer's origin: standing on the anchor, moved by its
// tileset's offset. A transposed tile (diagonal flip) stands there with its sides swapped.
Rectangle PlaceTile(Vector2 anchor, Vector2 size, Vector2 tileOffset, std::uint8_t flipFlags);

// Where `local`, a rectangle in the pixels of an unflipped tile of `size`, lands within the tile's placed rectangle
// (relative to its top-left corner) under `flipFlags`: transposed first, then mirrored, as the tile is drawn.
Rectangle FlipTileRect(Rectangle local, Vector2 size, std::uint8_t flipFlags);

// Hexagonal maps turn a tile about the centre of its placed rectangle instead of transposing it: clockwise by 60
// degrees for the diagonal flag and by 120 for their own flag, after the mirrors. Cells and tile objects alike.
float HexagonalTurn(std::uint8_t flipFlags);

// The flags a hexagonal map places and mirrors a tile by: all but the ones HexagonalTurn turns it by.
std::uint8_t HexagonalPlacement(std::uint8_t flipFlags);

} // namespace tiled
