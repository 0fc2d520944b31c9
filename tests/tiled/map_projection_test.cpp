// map_projection_test.cpp: where each orientation puts its cells and objects, the order it draws them in, and the
// bounds of the editor's exported picture, against values worked out by hand from the editor's layout.
#include "tiled/map_projection.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// Checks the placement functions built from map metadata by MakeMapProjection: picture bounds,
// cell corners, object-to-pixel mapping, and the order CellLinesInView yields cells in. Projection
// fills only the fields that matter, with defaults for the rest. CellsInOrder expands the returned
// lines into the cells they visit. Every expected number is worked out by hand, mostly shown as
// products in the test itself.
tiled::MapProjection Projection(tiled::Orientation orientation, Vector2 tileSize,
                                tiled::StaggerAxis axis = tiled::StaggerAxis::None,
                                tiled::StaggerIndex index = tiled::StaggerIndex::None, float hexSide = 0.0f,
                                tiled::RenderOrder order = tiled::RenderOrder::RightDown)
{
    tiled::MapRuntime::Metadata meta;
    meta.orientation = orientation;
    meta.renderOrder = order;
    meta.tileSize = tileSize;
    meta.staggerAxis = axis;
    meta.staggerIndex = index;
    meta.hexSideLength = hexSide;
    return tiled::MakeMapProjection(meta);
}

// Every cell the lines visit, in order.
std::vector<std::pair<long, long>> CellsInOrder(const tiled::MapProjection& projection, tiled::CellBounds cells)
{
    // Divided by four, the view's left edge -huge plus width 2 * huge stays finite, and no cell is
    // clipped.
    const float huge = std::numeric_limits<float>::max() / 4.0f;
    std::vector<tiled::CellLine> lines;
    tiled::CellLinesInView(projection, cells, {-huge, -huge, 2.0f * huge, 2.0f * huge}, {}, lines);
    std::vector<std::pair<long, long>> visited;
    // Each line is a start cell plus a column and row step, taken count times: cell k is start + k
    // * step.
    for (const tiled::CellLine& line : lines)
        for (std::int64_t k = 0; k < line.count; ++k)
            visited.emplace_back(long(line.column + k * line.columnStep), long(line.row + k * line.rowStep));
    return visited;
}

// Compares all four fields, tagging each failure with the case label.
void ExpectRectangle(Rectangle actual, Rectangle expected, const char* label)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << label;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << label;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << label;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << label;
}

} // namespace

TEST(MapProjection, PictureBoundsAreTheEditorsExportedImage)
{
    using O = tiled::Orientation;
    using A = tiled::StaggerAxis;
    using I = tiled::StaggerIndex;
    // Bounds are inclusive: columns 0 to 4 and rows 0 to 3, a 5 by 4 map, which gives the
    // orthogonal 5 * 32 by 4 * 16.
    const tiled::CellBounds fiveByFour{0, 0, 4, 3};
    // An isometric picture starts half the map's height in cells left of column 0's top corner.
    ExpectRectangle(tiled::MapPictureBounds(Projection(O::Orthogonal, {32, 16}), fiveByFour, 4, false), {0, 0, 160, 64},
                    "orthogonal");
    // With 32 x 16 tiles and 4 rows, x starts at -4 * 16 = -64. Width and height are (5 + 4) half
    // tiles: 144 by 72.
    ExpectRectangle(tiled::MapPictureBounds(Projection(O::Isometric, {32, 16}), fiveByFour, 4, false),
                    {-64, 0, 144, 72}, "isometric: (5 + 4) x 16 by (5 + 4) x 8");
    // An infinite one at (first column + first row) half cells, less the same shift for the stated height.
    ExpectRectangle(tiled::MapPictureBounds(Projection(O::Isometric, {32, 16}), {-16, -16, 15, 15}, 10, true),
                    {-32 * 16 - 160, -32 * 8, 1024, 512}, "isometric infinite");
    // Odd rows shift right by half a tile, adding 16 to the width. Rows are half a tile (8) apart,
    // plus 8 for the lower half of the last row.
    ExpectRectangle(tiled::MapPictureBounds(Projection(O::Staggered, {32, 16}, A::Y, I::Odd), fiveByFour, 4, false),
                    {0, 0, 5 * 32 + 16, 4 * 8 + 8}, "staggered rows");
    // Columns step (32 + 10) / 2 = 21 apart, and the last tile overhangs 32 - 21 = 11. Shifted
    // columns add half a tile, 14, to the height.
    ExpectRectangle(tiled::MapPictureBounds(Projection(O::Hexagonal, {32, 28}, A::X, I::Odd, 10), fiveByFour, 4, false),
                    {0, 0, 5 * 21 + 11, 4 * 28 + 14}, "hexagonal columns: 21 apart, 11 overhang");
    // Width 33 is evened to 32. Rows step (28 + 10) / 2 = 19, and the last row overhangs 28 - 19 =
    // 9.
    ExpectRectangle(
        tiled::MapPictureBounds(Projection(O::Hexagonal, {33, 28}, A::Y, I::Even, 10), fiveByFour, 4, false),
        {0, 0, 5 * 32 + 16, 4 * 19 + 9}, "hexagonal rows, odd width evened");
}

TEST(MapProjection, CellsSitWhereTheEditorDrawsThem)
{
    using O = tiled::Orientation;
    const struct
    {
        const char* label;
        tiled::MapProjection projection;
        long column, row;
        Vector2 corner;
    } cases[] = {
        {"orthogonal", Projection(O::Orthogonal, {32, 16}), 2, 3, {64, 48}},
        {"isometric", Projection(O::Isometric, {32, 16}), 2, 3, {-32, 40}},
        {"staggered odd row shifts", Projection(O::Staggered, {32, 16}, tiled::StaggerAxis::Y), 2, 3, {80, 24}},
        {"staggered even row stays", Projection(O::Staggered, {32, 16}, tiled::StaggerAxis::Y), 2, 2, {64, 16}},
        {"hexagonal even column shifts",
         Projection(O::Hexagonal, {32, 28}, tiled::StaggerAxis::X, tiled::StaggerIndex::Even, 10),
         2,
         1,
         {42, 42}},
    };
    // Isometric (2, 3): centre x (2 - 3) * 16 less half a tile gives -32, and y = (2 + 3) * 8 =
    // 40. Staggered row 3 is odd, so x = 64 + 16. Hex column 2 is even: x = 2 * 21, y = 28 + 14.
    for (const auto& c : cases)
    {
        const Vector2 corner = tiled::CellBoxCorner(c.projection, c.column, c.row);
        EXPECT_FLOAT_EQ(corner.x, c.corner.x) << c.label;
        EXPECT_FLOAT_EQ(corner.y, c.corner.y) << c.label;
    }
}

TEST(MapProjection, IsometricObjectsLieAlongTheTileAxes)
{
    const tiled::MapProjection iso = Projection(tiled::Orientation::Isometric, {32, 16});
    // Object units are tile heights along each axis: (16, 0) is one step along x, giving pixels
    // ((16 - 0) * 16 / 16, (16 + 0) * 8 / 16) = (16, 8).
    const std::pair<Vector2, Vector2> cases[] = {{{16, 0}, {16, 8}}, {{0, 16}, {-16, 8}}, {{32, 32}, {0, 32}}};
    for (const auto& [object, pixels] : cases)
    {
        const Vector2 mapped = tiled::ObjectToMapPixels(iso, object);
        EXPECT_FLOAT_EQ(mapped.x, pixels.x) << object.x << ", " << object.y;
        EXPECT_FLOAT_EQ(mapped.y, pixels.y) << object.x << ", " << object.y;
    }
    const Vector2 hex = tiled::ObjectToMapPixels(Projection(tiled::Orientation::Hexagonal, {32, 28}), {16, 5});
    EXPECT_FLOAT_EQ(hex.x, 16.0f) << "other orientations store objects as drawn";
    EXPECT_FLOAT_EQ(hex.y, 5.0f);
}

TEST(MapProjection, CellsComeInTheEditorsDrawingOrder)
{
    using O = tiled::Orientation;
    using Cells = std::vector<std::pair<long, long>>;
    // In a 3 by 2 grid, the diagonal of column + row = 1 yields (0, 1) before (1, 0), since (0, 1)
    // sits further left on screen.
    EXPECT_EQ(CellsInOrder(Projection(O::Isometric, {32, 16}), {0, 0, 2, 1}),
              (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}))
        << "isometric: screen rows of equal column + row, left to right";
    // With odd columns shifted down, columns 0 and 2 are the upper cells of each row and come
    // first, then column 1.
    EXPECT_EQ(CellsInOrder(Projection(O::Staggered, {32, 16}, tiled::StaggerAxis::X, tiled::StaggerIndex::Odd, 0.0f,
                                      tiled::RenderOrder::LeftUp),
                           {0, 0, 2, 1}),
              (Cells{{0, 0}, {2, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 1}}))
        << "shifted columns: the upper cells of a row first; the render order changes nothing";
    // Left-up reverses both axes: the last row first, each row from right to left.
    EXPECT_EQ(CellsInOrder(Projection(O::Orthogonal, {32, 16}, tiled::StaggerAxis::None, tiled::StaggerIndex::None,
                                      0.0f, tiled::RenderOrder::LeftUp),
                           {0, 0, 1, 1}),
              (Cells{{1, 1}, {0, 1}, {1, 0}, {0, 0}}))
        << "orthogonal left-up";
}
