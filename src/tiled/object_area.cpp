// object_area.cpp: object outlines through the projection and the turn, and the ear-cutting of polygons into
// convex pieces (triangles merged back while the union stays convex and within eight corners).
#include "tiled/object_area.h"

#include <algorithm>
#include <cmath>

namespace tiled
{
namespace
{

// Multiplies degrees into radians (pi / 180).
constexpr float kDegreesToRadians = 0.017453292519943295f;
// An ellipse is approximated by this many evenly spaced corners; eight matches the eight-corner
// limit CutIntoConvexPieces puts on a single piece, so a convex ellipse can stay one piece.
constexpr int kEllipseCorners = 8;

// Twice the signed area of triangle o, a, b: positive when o to a to b turns counter-clockwise
// with y up, which is clockwise on a y-down screen; zero when the three are collinear.
float Cross(Vector2 o, Vector2 a, Vector2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum over every edge, closing from the last corner back to the first; its sign gives the
// winding that CutIntoConvexPieces normalises.
float SignedArea(const std::vector<Vector2>& polygon)
{
    float area = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return 0.5f * area;
}

// The object's outline in object coordinates (before projection and turn); a tile object has none here.
std::vector<Vector2> ShapeOutline(const ObjectData& object)
{
    const Vector2 at = object.position;
    const float w = object.aabb.width;
    const float h = object.aabb.height;
    switch (object.shape)
    {
    case ObjectShape::Rectangle:
        return {at, {at.x + w, at.y}, {at.x + w, at.y + h}, {at.x, at.y + h}};
    case ObjectShape::Ellipse: {
        std::vector<Vector2> outline;
        for (int k = 0; k < kEllipseCorners; ++k)
        {
            // Corner k sits at angle 2*pi*k/8 on the ellipse inscribed in the w x h box at
            // position; k = 0 gives (at.x + w, at.y + h/2), and k = 2 gives the bottom middle
            // (at.x + w/2, at.y + h).
            const float angle = 6.2831853f * float(k) / float(kEllipseCorners);
            outline.push_back({at.x + 0.5f * w * (1.0f + std::cos(angle)), at.y + 0.5f * h * (1.0f + std::sin(angle))});
        }
        return outline;
    }
    case ObjectShape::Point:
        // A point gets a 1 x 1 pixel square so it still has an outline to project and turn.
        return {at, {at.x + 1.0f, at.y}, {at.x + 1.0f, at.y + 1.0f}, {at.x, at.y + 1.0f}};
    case ObjectShape::Polygon:
    case ObjectShape::Polyline: {
        std::vector<Vector2> outline;
        outline.reserve(object.points.points.size());
        // Vertices are stored relative to position, so each is shifted into object coordinates.
        for (const Vector2 point : object.points.points) outline.push_back(at + point);
        return outline;
    }
    default:
        return {};
    }
}

// A tile object's picture box on the map picture before its turn, and the pivot it turns about: its bottom-left
// corner (bottom centre on isometric maps), as the editor places tile objects.
std::vector<Vector2> TileObjectOutline(const MapProjection& projection, const ObjectData& object, Vector2& pivot)
{
    pivot = ObjectToMapPixels(projection, object.position);
    const float w = object.aabb.width;
    const float h = object.aabb.height;
    // Example: on an isometric map a 32 x 16 tile object with pivot (100, 50) spans x 84..116 and
    // y 34..50; on any other orientation it spans x 100..132.
    const float left = projection.orientation == Orientation::Isometric ? pivot.x - 0.5f * w : pivot.x;
    return {{left, pivot.y - h}, {left + w, pivot.y - h}, {left + w, pivot.y}, {left, pivot.y}};
}

// Turns the points clockwise about the pivot by the object's rotation (points never turn), then adds the offset.
void TurnAndShift(const ObjectData& object, Vector2 pivot, Vector2 offset, std::vector<Vector2>& outline)
{
    // With y pointing down, the standard rotation matrix below turns clockwise on screen: at 90
    // degrees, a point one pixel right of the pivot moves to one pixel below it.
    const bool turns = object.rotation != 0.0f && object.shape != ObjectShape::Point;
    const float cosine = std::cos(object.rotation * kDegreesToRadians);
    const float sine = std::sin(object.rotation * kDegreesToRadians);
    for (Vector2& point : outline)
    {
        if (turns)
        {
            const Vector2 d{point.x - pivot.x, point.y - pivot.y};
            point = {pivot.x + d.x * cosine - d.y * sine, pivot.y + d.x * sine + d.y * cosine};
        }
        // The offset is added after turning, so it never moves the pivot the turn uses.
        point = point + offset;
    }
}

// Map-picture outline of the object, turned clockwise about its projected position as the editor turns objects.
std::vector<Vector2> PlacedOutline(const MapProjection& projection, const ObjectData& object, Vector2 offset)
{
    Vector2 pivot{};
    std::vector<Vector2> outline;
    // A tile object (nonzero tileId) uses its picture box whatever its shape field says; other
    // shapes are projected corner by corner, so on an isometric map their outline follows the tile
    // axes.
    if (object.tileId != 0)
        outline = TileObjectOutline(projection, object, pivot);
    else
    {
        outline = ShapeOutline(object);
        // The pivot is the projected position, the origin corner of a rectangle or polygon, so
        // shapes turn about that corner.
        pivot = ObjectToMapPixels(projection, object.position);
        for (Vector2& point : outline) point = ObjectToMapPixels(projection, point);
    }
    TurnAndShift(object, pivot, offset, outline);
    return outline;
}

ConvexPiece MakePiece(const std::vector<Vector2>& corners)
{
    ConvexPiece piece;
    // Corners past the piece's capacity are dropped; the callers here pass at most eight.
    piece.count = std::uint8_t(std::min(corners.size(), piece.corners.size()));
    std::copy_n(corners.begin(), piece.count, piece.corners.begin());
    return piece;
}

bool IsConvex(const std::vector<Vector2>& polygon)
{
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        const Vector2 c = polygon[(i + 2) % polygon.size()];
        // Every consecutive triple of corners must turn the counter-clockwise way; collinear
        // triples (cross product 0) pass, so flat corners are allowed.
        if (Cross(a, b, c) < 0.0f) return false;
    }
    return true;
}

bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c)
{
    // Edges count as inside, so a corner lying on an ear's edge also blocks that ear.
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

// Ear cutting of a counter-clockwise (positive area) polygon into triangles of corner indices.
std::vector<std::array<std::size_t, 3>> CutEars(const std::vector<Vector2>& polygon)
{
    // left lists the corner indices not yet cut off, in polygon order; every pass of the outer
    // loop removes one, so it ends after at most size - 3 passes.
    std::vector<std::size_t> left(polygon.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    std::vector<std::array<std::size_t, 3>> triangles;
    while (left.size() > 3)
    {
        bool cut = false;
        for (std::size_t i = 0; i < left.size() && !cut; ++i)
        {
            const std::size_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                              c = left[(i + 1) % left.size()];
            if (Cross(polygon[a], polygon[b], polygon[c]) <= 0.0f) continue; // reflex or flat: not an ear
            const bool holdsAnother = std::any_of(left.begin(), left.end(), [&](std::size_t k) {
                return k != a && k != b && k != c && InsideTriangle(polygon[k], polygon[a], polygon[b], polygon[c]);
            });
            if (holdsAnother) continue;
            // The ear a, b, c keeps the polygon's counter-clockwise order, which JoinAcross relies
            // on to find shared edges running in opposite directions.
            triangles.push_back({a, b, c});
            left.erase(left.begin() + std::ptrdiff_t(i));
            cut = true;
        }
        if (!cut) left.erase(left.begin()); // self-touching or flat run: drop a corner rather than loop forever
    }
    // The three remaining corners form the last triangle unless they are flat or wound the wrong
    // way.
    if (left.size() == 3 && Cross(polygon[left[0]], polygon[left[1]], polygon[left[2]]) > 0.0f)
        triangles.push_back({left[0], left[1], left[2]});
    return triangles;
}

// Joins two pieces (corner indices, counter-clockwise) sharing the edge a-b: the union's corner list, or empty
// when they share no such edge.
std::vector<std::size_t> JoinAcross(const std::vector<std::size_t>& p, const std::vector<std::size_t>& q)
{
    // p's edge a to b matches q's edge b to a because both pieces wind counter-clockwise; for
    // example, p = {0,1,2} and q = {0,2,3} meet on p's edge 2 to 0, giving {0,1,2,3}.
    for (std::size_t i = 0; i < p.size(); ++i)
    {
        const std::size_t a = p[i], b = p[(i + 1) % p.size()];
        for (std::size_t j = 0; j < q.size(); ++j)
        {
            if (q[j] != b || q[(j + 1) % q.size()] != a) continue;
            std::vector<std::size_t> joined;
            for (std::size_t k = 0; k < p.size(); ++k) joined.push_back(p[(i + 1 + k) % p.size()]); // b .. a
            for (std::size_t k = 2; k < q.size(); ++k) joined.push_back(q[(j + k) % q.size()]);     // past a, to b
            return joined;
        }
    }
    return {};
}

std::vector<Vector2> Corners(const std::vector<Vector2>& polygon, const std::vector<std::size_t>& indices)
{
    std::vector<Vector2> corners;
    for (const std::size_t index : indices) corners.push_back(polygon[index]);
    return corners;
}

} // namespace

std::vector<ConvexPiece> CutIntoConvexPieces(const std::vector<Vector2>& polygon)
{
    // Fewer than three corners, or more than kMaxAreaPolygonCorners, yield no pieces.
    if (polygon.size() < 3 || polygon.size() > kMaxAreaPolygonCorners) return {};
    const float area = SignedArea(polygon);
    // The negated comparison rejects a NaN area as well as a near-zero one from a degenerate
    // polygon.
    if (!(std::fabs(area) > 1e-4f)) return {};
    std::vector<Vector2> ccw = polygon;
    // A clockwise input (negative area) is reversed, so every later step can assume
    // counter-clockwise winding.
    if (area < 0.0f) std::reverse(ccw.begin(), ccw.end());
    // A convex outline of up to eight corners is returned whole, without any cutting.
    if (ccw.size() <= 8 && IsConvex(ccw)) return {MakePiece(ccw)};

    std::vector<std::vector<std::size_t>> pieces;
    // Each triangle starts as its own piece, held as corner indices into ccw.
    for (const auto& triangle : CutEars(ccw)) pieces.push_back({triangle[0], triangle[1], triangle[2]});
    // Greedy merge: any two neighbours whose union is still convex and small enough become one.
    for (bool merged = true; merged;)
    {
        merged = false;
        // After each merge the scan restarts from the first pair because indices have shifted; the
        // outer loop stops when a full scan merges nothing.
        for (std::size_t i = 0; i < pieces.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j)
            {
                std::vector<std::size_t> joined = JoinAcross(pieces[i], pieces[j]);
                // A union with more than eight corners or a reflex corner is rejected, so every
                // piece stays convex and fits a ConvexPiece.
                if (joined.empty() || joined.size() > 8 || !IsConvex(Corners(ccw, joined))) continue;
                pieces[i] = std::move(joined);
                pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                merged = true;
            }
    }
    std::vector<ConvexPiece> result;
    for (const auto& piece : pieces) result.push_back(MakePiece(Corners(ccw, piece)));
    return result;
}

std::vector<ConvexPiece> ObjectAreaPieces(const MapProjection& projection, const ObjectData& object, Vector2 offset)
{
    // Polylines and text without a tile have no area; a tile object of any shape yields its
    // picture box.
    if (object.tileId == 0 && (object.shape == ObjectShape::Polyline || object.shape == ObjectShape::Text)) return {};
    return CutIntoConvexPieces(PlacedOutline(projection, object, offset));
}

// This is the centre of the axis-aligned bounds, not the area's centroid; for a turned object it
// is the middle of the turned outline's box.
Vector2 ObjectCentre(const MapProjection& projection, const ObjectData& object, Vector2 offset)
{
    const Rectangle bounds = ObjectBounds(projection, object, offset);
    return {bounds.x + 0.5f * bounds.width, bounds.y + 0.5f * bounds.height};
}

Rectangle ObjectBounds(const MapProjection& projection, const ObjectData& object, Vector2 offset)
{
    const Vector2 at = ObjectToMapPixels(projection, object.position) + offset;
    // A point without a tile has zero size at its projected position, not the 1 x 1 square its
    // outline uses.
    if (object.tileId == 0 && object.shape == ObjectShape::Point) return {at.x, at.y, 0.0f, 0.0f};
    const std::vector<Vector2> outline = PlacedOutline(projection, object, offset);
    // Text without a tile has no outline, so it also gets a zero-size box at its position.
    if (outline.empty()) return {at.x, at.y, 0.0f, 0.0f};
    Vector2 low = outline[0], high = outline[0];
    for (const Vector2 point : outline)
    {
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

std::vector<Vector2> ObjectPathPoints(const MapProjection& projection, const ObjectData& object, Vector2 offset)
{
    // Only polylines without a tile have a path; the points come back projected, turned and
    // shifted, in stored order.
    if (object.tileId != 0 || object.shape != ObjectShape::Polyline) return {};
    return PlacedOutline(projection, object, offset);
}

ConvexPiece TileObjectPiece(const MapProjection& projection, const ObjectData& object, Rectangle inPicture,
                            Vector2 offset)
{
    Vector2 pivot{};
    // Corner 0 of the unturned box is its top-left, and inPicture is measured from there; a box
    // top-left of (84, 34) with inPicture (4, 2, 8, 8) gives corners from (88, 36) to (96, 44),
    // turned about the whole object's pivot.
    const Vector2 topLeft = TileObjectOutline(projection, object, pivot)[0];
    const float left = topLeft.x + inPicture.x;
    const float top = topLeft.y + inPicture.y;
    std::vector<Vector2> corners{{left, top},
                                 {left + inPicture.width, top},
                                 {left + inPicture.width, top + inPicture.height},
                                 {left, top + inPicture.height}};
    TurnAndShift(object, pivot, offset, corners);
    return MakePiece(corners);
}

} // namespace tiled
