// object_area.h: where a map object lies on the map's picture: the area it covers as convex pieces, and its centre,
// after the map's projection and the object's own turn. Spawn points, doors, trigger zones and solid objects all
// take their place from here, so they sit where the renderer draws the object.
#pragma once

#include "platform/types.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tiled
{

// A convex polygon of at most eight corners (what the physics engine takes), in map pixels, in outline order.
struct ConvexPiece
{
    std::array<Vector2, 8> corners{};
    std::uint8_t count = 0;
};

// Polygons with more corners are refused (no pieces): cutting one up costs the square of its corners.
inline constexpr std::size_t kMaxAreaPolygonCorners = 1024;

// The object's area in map pixels, `offset` being its layers' summed offset: a rectangle (or a tile object's
// picture) as one quad, an ellipse as an eight-corner polygon, a polygon cut into convex pieces, a point as a
// 1-pixel box. Polylines, text and polygons without area cover nothing (empty).
std::vector<ConvexPiece> ObjectAreaPieces(const MapProjection& projection, const ObjectData& object, Vector2 offset);

// The object's centre in map pixels: a point object's position, else the middle of its area's bounds (a tile
// object: of its drawn picture).
Vector2 ObjectCentre(const MapProjection& projection, const ObjectData& object, Vector2 offset);

// The box around the object's area in map pixels; a point object's is empty, at the point.
Rectangle ObjectBounds(const MapProjection& projection, const ObjectData& object, Vector2 offset);

// A polyline's points in map pixels, placed and turned as its area would be; empty for any other object.
std::vector<Vector2> ObjectPathPoints(const MapProjection& projection, const ObjectData& object, Vector2 offset);

// A rectangle of a tile object's picture (picture pixels from its top-left corner, before the object's turn) as the
// four corners it covers on the map, turned with the object.
ConvexPiece TileObjectPiece(const MapProjection& projection, const ObjectData& object, Rectangle inPicture,
                            Vector2 offset);

// A simple polygon (either winding) cut into convex pieces of at most eight corners each; empty for fewer than
// three corners, no area or too many corners.
std::vector<ConvexPiece> CutIntoConvexPieces(const std::vector<Vector2>& polygon);

} // namespace tiled
