// Object areas and centres on every kind of shape, turned and projected, and the cutting of concave polygons into
// convex pieces that cover the polygon exactly.
#include "tiled/object_area.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Checks the convex pieces ObjectAreaPieces gives for each object shape, ObjectCentre, and
// CutIntoConvexPieces on concave outlines. Shape builds an object whose position is the top-left
// of its box. Area (the shoelace formula) and IsConvex check each piece on its own. The pieces'
// areas are summed against the outline's area, so the cut must cover the polygon without gaps or
// overlap.
tiled::MapProjection Orthogonal()
{
    // Only the tile sizes are set; the tests use this as the plain, unprojected case.
    tiled::MapProjection projection;
    projection.tileWidth = 32.0f;
    projection.tileHeight = 32.0f;
    return projection;
}

tiled::MapProjection Isometric()
{
    tiled::MapRuntime::Metadata meta;
    meta.orientation = tiled::Orientation::Isometric;
    meta.tileCount = {10.0f, 10.0f};
    meta.tileSize = {64.0f, 32.0f};
    return tiled::MakeMapProjection(meta);
}

tiled::ObjectData Shape(tiled::ObjectShape shape, Rectangle box, float rotation = 0.0f)
{
    tiled::ObjectData object;
    object.shape = shape;
    object.position = {box.x, box.y};
    object.aabb = box;
    object.rotation = rotation;
    return object;
}

float Area(const tiled::ConvexPiece& piece)
{
    // Twice the signed area. fabs makes the result the same for either winding.
    float twice = 0.0f;
    for (int i = 0; i < piece.count; ++i)
    {
        const Vector2 a = piece.corners[i];
        const Vector2 b = piece.corners[(i + 1) % piece.count];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5f * std::fabs(twice);
}

bool IsConvex(const tiled::ConvexPiece& piece)
{
    int sign = 0;
    for (int i = 0; i < piece.count; ++i)
    {
        const Vector2 a = piece.corners[i];
        const Vector2 b = piece.corners[(i + 1) % piece.count];
        const Vector2 c = piece.corners[(i + 2) % piece.count];
        // The cross product of edges a to b and b to c. Its sign says which way the outline turns
        // at b.
        const float turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Near-straight corners are skipped, so collinear corners do not count as a change of
        // direction.
        if (std::fabs(turn) < 1e-3f) continue;
        const int s = turn > 0.0f ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

void ExpectCorners(const tiled::ConvexPiece& piece, const std::vector<Vector2>& corners)
{
    // The count must match, and the corners must come in the same order.
    ASSERT_EQ(piece.count, corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        EXPECT_NEAR(piece.corners[i].x, corners[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(piece.corners[i].y, corners[i].y, 1e-3f) << "corner " << i;
    }
}

} // namespace

TEST(ObjectArea, RectanglesPointsAndEllipsesAreOnePiece)
{
    const auto rectangle =
        tiled::ObjectAreaPieces(Orthogonal(), Shape(tiled::ObjectShape::Rectangle, {10, 20, 40, 30}), {5.0f, -5.0f});
    ASSERT_EQ(rectangle.size(), 1u);
    // The box x 10..50 and y 20..30+20, moved by (5, -5), gives x 15..55 and y 15..45.
    ExpectCorners(rectangle[0], {{15, 15}, {55, 15}, {55, 45}, {15, 45}}); // the layer offset moves it

    // Turned a quarter clockwise about its top-left corner, as the editor turns objects.
    const auto turned =
        tiled::ObjectAreaPieces(Orthogonal(), Shape(tiled::ObjectShape::Rectangle, {10, 20, 40, 30}, 90.0f), {});
    ASSERT_EQ(turned.size(), 1u);
    // The 40 wide box turned 90 degrees about (10, 20) runs from y 20 to 60, and its 30 height
    // runs to x = -20.
    ExpectCorners(turned[0], {{10, 20}, {10, 60}, {-20, 60}, {-20, 20}});

    const auto point = tiled::ObjectAreaPieces(Orthogonal(), Shape(tiled::ObjectShape::Point, {7, 8, 0, 0}), {});
    ASSERT_EQ(point.size(), 1u);
    // A point still gets a piece, with area 1.
    EXPECT_FLOAT_EQ(Area(point[0]), 1.0f);

    const auto ellipse = tiled::ObjectAreaPieces(Orthogonal(), Shape(tiled::ObjectShape::Ellipse, {0, 0, 40, 20}), {});
    ASSERT_EQ(ellipse.size(), 1u);
    EXPECT_EQ(ellipse[0].count, 8);
    EXPECT_TRUE(IsConvex(ellipse[0]));
    // An octagon inscribed in the 40 x 20 ellipse has area 0.5 * 8 * 20 * 10 * sin(45 degrees),
    // about 565.7.
    EXPECT_NEAR(Area(ellipse[0]), 0.5f * 8.0f * 20.0f * 10.0f * std::sin(0.7853982f), 0.01f); // the octagon's area
}

TEST(ObjectArea, LinesAndTextCoverNothing)
{
    tiled::ObjectData line = Shape(tiled::ObjectShape::Polyline, {0, 0, 0, 0});
    line.points.points = {{0, 0}, {10, 0}, {10, 10}};
    // A polyline covers nothing, even when three points would outline a triangle.
    EXPECT_TRUE(tiled::ObjectAreaPieces(Orthogonal(), line, {}).empty());
    EXPECT_TRUE(tiled::ObjectAreaPieces(Orthogonal(), Shape(tiled::ObjectShape::Text, {0, 0, 50, 20}), {}).empty());
}

TEST(ObjectArea, IsometricRectangleIsTheDiamondTheRendererDraws)
{
    // 64 x 32 tiles: one tile-height step along an axis moves half a tile across and down on the picture.
    const auto pieces = tiled::ObjectAreaPieces(Isometric(), Shape(tiled::ObjectShape::Rectangle, {0, 0, 32, 32}), {});
    ASSERT_EQ(pieces.size(), 1u);
    // On 64 x 32 tiles, 32 units along each axis is one tile, so the result is a diamond 64 wide
    // and 32 high with area 1024.
    EXPECT_FLOAT_EQ(Area(pieces[0]), 64.0f * 32.0f * 0.5f);
    EXPECT_NEAR(tiled::ObjectCentre(Isometric(), Shape(tiled::ObjectShape::Rectangle, {0, 0, 32, 32}), {}).y, 16.0f,
                1e-3f);
}

TEST(ObjectArea, ConcavePolygonsAreCutIntoConvexPiecesThatCoverThemExactly)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2> outline;
        float area;
    };
    const std::vector<Case> cases = {
        {"L, clockwise on screen", {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}}, 500.0f},
        {"L, the other way", {{0, 30}, {10, 30}, {10, 10}, {30, 10}, {30, 0}, {0, 0}}, 500.0f},
        {"U", {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 30}, {0, 30}}, 700.0f},
        {"star",
         {{0, -50}, {12, -15}, {48, -15}, {19, 6}, {29, 40}, {0, 20}, {-29, 40}, {-19, 6}, {-48, -15}, {-12, -15}},
         0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto pieces = tiled::CutIntoConvexPieces(c.outline);
        // Every case is concave, so one piece is never enough.
        ASSERT_GT(pieces.size(), 1u);
        float total = 0.0f;
        for (const tiled::ConvexPiece& piece : pieces)
        {
            EXPECT_LE(piece.count, 8);
            EXPECT_TRUE(IsConvex(piece));
            total += Area(piece);
        }
        float expected = c.area;
        // An area of 0 marks the star, whose expected area is computed here instead.
        if (expected == 0.0f) // the star: its own shoelace area
        {
            float twice = 0.0f;
            for (std::size_t i = 0; i < c.outline.size(); ++i)
            {
                const Vector2 a = c.outline[i], b = c.outline[(i + 1) % c.outline.size()];
                twice += a.x * b.y - b.x * a.y;
            }
            expected = 0.5f * std::fabs(twice);
        }
        // The summed pieces must match the outline's area within 1 percent.
        EXPECT_NEAR(total, expected, 0.01f * expected);
    }
}

TEST(ObjectArea, PolygonsWithoutAreaOrWithTooManyCornersGiveNothing)
{
    EXPECT_TRUE(tiled::CutIntoConvexPieces({{0, 0}, {10, 0}}).empty());
    // Three points on one line enclose no area.
    EXPECT_TRUE(tiled::CutIntoConvexPieces({{0, 0}, {10, 0}, {20, 0}}).empty()); // all on one line
    // One corner over the limit, all on a circle of radius 100, gives no pieces at all.
    std::vector<Vector2> huge(tiled::kMaxAreaPolygonCorners + 1);
    for (std::size_t i = 0; i < huge.size(); ++i)
        huge[i] = {100.0f * std::cos(0.001f * float(i) * 6.2f), 100.0f * std::sin(0.001f * float(i) * 6.2f)};
    EXPECT_TRUE(tiled::CutIntoConvexPieces(huge).empty());
}

TEST(ObjectArea, CentresArePointsOrTheMiddleOfWhatIsDrawn)
{
    // The point (7, 8) plus the offset (1, 1) gives x = 8.
    EXPECT_FLOAT_EQ(tiled::ObjectCentre(Orthogonal(), Shape(tiled::ObjectShape::Point, {7, 8, 0, 0}), {1, 1}).x, 8.0f);
    const Vector2 box = tiled::ObjectCentre(Orthogonal(), Shape(tiled::ObjectShape::Rectangle, {10, 20, 40, 30}), {});
    EXPECT_FLOAT_EQ(box.x, 30.0f);
    EXPECT_FLOAT_EQ(box.y, 35.0f);

    tiled::ObjectData tile = Shape(tiled::ObjectShape::Rectangle, {100, 200, 64, 32});
    // A tile object's position is its bottom-left corner, so the box spans y 168..200, and its
    // centre is (100 + 32, 200 - 16).
    tile.tileId = 1; // stands on its bottom-left corner; on isometric maps on its bottom centre
    const Vector2 plain = tiled::ObjectCentre(Orthogonal(), tile, {});
    EXPECT_FLOAT_EQ(plain.x, 132.0f);
    EXPECT_FLOAT_EQ(plain.y, 184.0f);
    tile.position = {32, 32};
    // At (32, 32) the bottom centre is one tile along each axis, at (0, 32), and the centre is
    // half the 32 pixel height above it.
    const Vector2 isometric = tiled::ObjectCentre(Isometric(), tile, {});
    EXPECT_FLOAT_EQ(isometric.x, 0.0f); // one step along each axis: straight down from the origin
    EXPECT_FLOAT_EQ(isometric.y, 32.0f - 16.0f);
}
