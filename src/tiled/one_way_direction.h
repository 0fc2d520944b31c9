// one_way_direction.h: which way a one-way tile lets bodies through, as the map draws it: the tile's
// "one_way_direction" (down, up, left or right; down when unset), turned and mirrored with the cell as the editor
// draws the tile, then laid along the map's axes as drawn.
#pragma once

#include "platform/types.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"

#include <cstdint>

namespace tiled
{

// The way through in the tile's own picture, before the cell's flips: (0, 1) for down.
Vector2 OneWayTileDirection(const TileData& tile);

// The unit normal, in map pixels' directions, of the cell face a body leaves by when it goes through the way the
// tile allows: on orthogonal, staggered and hexagonal maps the turned direction itself; on isometric maps the normal
// of the face crossed moving along the column or row axis the direction names.
Vector2 OneWayFaceNormal(const MapProjection& projection, Vector2 tileDirection, std::uint8_t flipFlags);

} // namespace tiled
