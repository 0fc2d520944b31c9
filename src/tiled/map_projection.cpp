// map_projection.cpp: the editor's geometry of each orientation: cell boxes, outlines, object coordinates, the
// cells a view shows in drawing order, and the exported picture's bounds.
#include "tiled/map_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tiled
{

namespace
{

// Staggered and hexagonal maps share the half-shifted layout; hexagonal only adds a side length on
// the stagger axis.
bool IsStaggeredFamily(const MapProjection& p)
{
    return p.orientation == Orientation::Staggered || p.orientation == Orientation::Hexagonal;
}

// Whether column (staggerX) or row `index` is the one shifted by half a cell.
bool IsShifted(const MapProjection& p, std::int64_t index)
{
    // Odd indices are shifted unless staggerEven is set. Because `& 1` works on two's complement,
    // negative indices keep their parity: -1 counts as odd.
    return ((index & 1) != 0) != p.staggerEven;
}

float EvenSide(float side)
{
    // Truncates, then clears the lowest bit, so half sides are whole pixels: 33.7 becomes 32.
    return float(std::int64_t(side) & ~std::int64_t(1));
}

// Inclusive index range; first > last means empty.
struct IndexRange
{
    std::int64_t first;
    std::int64_t last;
};

constexpr std::int64_t kIndexLimit = std::int64_t(1) << 40; // far beyond any map, far within int64

// Indices k with base + step·k within [low, high], and one more on each side against float rounding; every index
// when the step or bounds make no sense (a zero tile side, a degenerate view).
IndexRange IndicesWithin(double low, double high, double base, double step)
{
    // `!(step > 0)` also catches NaN.
    if (!(step > 0.0)) return {-kIndexLimit, kIndexLimit};
    // Example: low 100, base 0, step 32 gives floor(3.125) - 1 = 2.
    const double first = std::floor((low - base) / step) - 1.0;
    const double last = std::ceil((high - base) / step) + 1.0;
    if (!std::isfinite(first) || !std::isfinite(last)) return {-kIndexLimit, kIndexLimit};
    const double limit = double(kIndexLimit);
    // Clamping before the conversion keeps it defined for huge views.
    return {std::int64_t(std::clamp(first, -limit, limit)), std::int64_t(std::clamp(last, -limit, limit))};
}

IndexRange Clip(IndexRange range, std::int64_t first, std::int64_t last)
{
    // The result may be empty (first > last), and callers test for that.
    return {std::max(range.first, first), std::min(range.last, last)};
}

std::int64_t FloorHalf(std::int64_t value)
{
    // C++ division truncates toward zero, so -3 / 2 would be -1. This form gives -((3 + 1) / 2) =
    // -2.
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

std::int64_t CeilHalf(std::int64_t value)
{
    // CeilHalf(3) = -FloorHalf(-3) = 2, and CeilHalf(-3) = -1.
    return -FloorHalf(-value);
}

// The anchors whose tile can overlap the view: x in [left, right], y in [top, bottom].
struct AnchorWindow
{
    double left;
    double right;
    double top;
    double bottom;
};

void OrthogonalLines(const MapProjection& p, const CellBounds& cells, const AnchorWindow& w,
                     std::vector<CellLine>& lines)
{
    // A column's anchor x is column × tileWidth.
    const IndexRange columns =
        Clip(IndicesWithin(w.left, w.right, 0.0, p.tileWidth), cells.firstColumn, cells.lastColumn);
    // A row's anchor is its bottom edge, one row further down.
    const IndexRange bottoms = IndicesWithin(w.top, w.bottom, 0.0, p.tileHeight);
    // Bottom edge index b belongs to row b - 1, since the anchor lies tileHeight below the box
    // corner.
    const IndexRange rows = Clip({bottoms.first - 1, bottoms.last - 1}, cells.firstRow, cells.lastRow);
    if (columns.first > columns.last || rows.first > rows.last) return;
    // Left orders start each line at the last column and step -1; up orders list rows from the
    // bottom.
    const bool leftward = p.renderOrder == RenderOrder::LeftDown || p.renderOrder == RenderOrder::LeftUp;
    const bool upward = p.renderOrder == RenderOrder::RightUp || p.renderOrder == RenderOrder::LeftUp;
    const std::int64_t count = columns.last - columns.first + 1;
    for (std::int64_t k = 0; k <= rows.last - rows.first; ++k)
    {
        const std::int64_t row = upward ? rows.last - k : rows.first + k;
        lines.push_back({leftward ? columns.last : columns.first, row, count, leftward ? -1 : 1, 0});
    }
}

// Lines of equal column + row (one screen row of diamonds each), top to bottom, each left to right.
void IsometricLines(const MapProjection& p, const CellBounds& cells, const AnchorWindow& w,
                    std::vector<CellLine>& lines)
{
    const double halfWidth = 0.5 * p.tileWidth;
    const double halfHeight = 0.5 * p.tileHeight;
    // An isometric anchor's y is (column + row) × tileHeight/2 + tileHeight, so the window is
    // raised by tileHeight and stepped by half a tile.
    const IndexRange sums = Clip(IndicesWithin(w.top - p.tileHeight, w.bottom - p.tileHeight, 0.0, halfHeight),
                                 cells.firstColumn + cells.firstRow, cells.lastColumn + cells.lastRow);
    // An anchor's x is (column - row - 1) × tileWidth/2, so column - row is bounded by the window
    // shifted right by half a tile.
    const IndexRange differences = Clip(IndicesWithin(w.left + halfWidth, w.right + halfWidth, 0.0, halfWidth),
                                        cells.firstColumn - cells.lastRow, cells.lastColumn - cells.firstRow);
    if (differences.first > differences.last) return;
    // An empty range of sums simply runs no lines.
    for (std::int64_t sum = sums.first; sum <= sums.last; ++sum)
    {
        // For sum s and difference d, column = (s + d) / 2, rounded inward. The row bounds also
        // limit the column to [s - lastRow, s - firstRow]. Example: s = 3 and d in [-1, 1] give
        // columns 1 to 2, that is cells (1,2) and (2,1).
        const std::int64_t first =
            std::max({CeilHalf(sum + differences.first), cells.firstColumn, sum - cells.lastRow});
        const std::int64_t last = std::min({FloorHalf(sum + differences.last), cells.lastColumn, sum - cells.firstRow});
        // The steps +1 column and -1 row keep column + row fixed along the line.
        if (first <= last) lines.push_back({first, sum - first, last - first + 1, 1, -1});
    }
}

// Rows top to bottom; within a row of a map whose columns shift, the upper (unshifted) columns draw first.
void StaggeredLines(const MapProjection& p, const CellBounds& cells, const AnchorWindow& w,
                    std::vector<CellLine>& lines)
{
    // With rows shifted, a row's anchor y is row × rowHeight + tileHeight. Columns repeat every
    // tileWidth + sideLengthX, and the left edge reaches back by columnWidth to cover shifted
    // rows.
    if (!p.staggerX)
    {
        const IndexRange rows = Clip(IndicesWithin(w.top - p.tileHeight, w.bottom - p.tileHeight, 0.0, p.rowHeight),
                                     cells.firstRow, cells.lastRow);
        const IndexRange columns =
            Clip(IndicesWithin(w.left - p.columnWidth, w.right, 0.0, p.tileWidth + p.sideLengthX), cells.firstColumn,
                 cells.lastColumn);
        if (columns.first > columns.last) return;
        for (std::int64_t row = rows.first; row <= rows.last; ++row)
            lines.push_back({columns.first, row, columns.last - columns.first + 1, 1, 0});
        return;
    }
    const IndexRange columns =
        Clip(IndicesWithin(w.left, w.right, 0.0, p.columnWidth), cells.firstColumn, cells.lastColumn);
    // The top reaches up an extra rowHeight because shifted columns sit lower.
    const IndexRange rows = Clip(
        IndicesWithin(w.top - p.tileHeight - p.rowHeight, w.bottom - p.tileHeight, 0.0, p.tileHeight + p.sideLengthY),
        cells.firstRow, cells.lastRow);
    if (columns.first > columns.last) return;
    // Alternate columns are interleaved as two lines per row, stepping by 2. Example: start 4 and
    // last 9 give (9 - 4) / 2 + 1 = 3 cells: 4, 6, 8.
    const std::int64_t upper = IsShifted(p, columns.first) ? columns.first + 1 : columns.first;
    const std::int64_t lower = IsShifted(p, columns.first) ? columns.first : columns.first + 1;
    for (std::int64_t row = rows.first; row <= rows.last; ++row)
    {
        for (const std::int64_t start : {upper, lower})
            if (start <= columns.last) lines.push_back({start, row, (columns.last - start) / 2 + 1, 2, 0});
    }
}

} // namespace

MapProjection MakeMapProjection(const MapRuntime::Metadata& meta)
{
    MapProjection p;
    p.orientation = meta.orientation;
    // Any other orientation, None included, is laid out as orthogonal.
    if (p.orientation != Orientation::Isometric && !IsStaggeredFamily(p)) p.orientation = Orientation::Orthogonal;
    // A missing render order falls back to right-down.
    p.renderOrder = meta.renderOrder == RenderOrder::None ? RenderOrder::RightDown : meta.renderOrder;
    p.tileWidth = meta.tileSize.x;
    p.tileHeight = meta.tileSize.y;
    if (!IsStaggeredFamily(p)) return p;

    p.tileWidth = EvenSide(meta.tileSize.x);
    p.tileHeight = EvenSide(meta.tileSize.y);
    p.staggerX = meta.staggerAxis == StaggerAxis::X;
    p.staggerEven = meta.staggerIndex == StaggerIndex::Even;
    if (p.orientation == Orientation::Hexagonal)
    {
        // The side length is truncated to whole pixels.
        const float side = float(std::int64_t(meta.hexSideLength));
        (p.staggerX ? p.sideLengthX : p.sideLengthY) = side;
    }
    // Example: a hexagonal map with rows shifted, tiles 32×28 and side 14 gives sideOffsetY 7,
    // rowHeight 21, sideOffsetX 16 and columnWidth 16.
    p.sideOffsetX = std::floor((p.tileWidth - p.sideLengthX) / 2.0f);
    p.sideOffsetY = std::floor((p.tileHeight - p.sideLengthY) / 2.0f);
    p.columnWidth = p.sideOffsetX + p.sideLengthX;
    p.rowHeight = p.sideOffsetY + p.sideLengthY;
    return p;
}

bool IsOrthogonal(const MapProjection& projection)
{
    return projection.orientation == Orientation::Orthogonal;
}

Vector2 CellBoxCorner(const MapProjection& p, std::int64_t column, std::int64_t row)
{
    const auto c = float(column);
    const auto r = float(row);
    switch (p.orientation)
    {
    case Orientation::Isometric:
        // The isometric corner is the left edge of the diamond's box. Example: column 1, row 0,
        // tiles 64×32 give (0, 16).
        return {(c - r) * p.tileWidth / 2.0f - p.tileWidth / 2.0f, (c + r) * p.tileHeight / 2.0f};
    case Orientation::Staggered:
    case Orientation::Hexagonal:
        if (p.staggerX)
            return {c * p.columnWidth,
                    r * (p.tileHeight + p.sideLengthY) + (IsShifted(p, column) ? p.rowHeight : 0.0f)};
        // Shifted rows move right by columnWidth.
        return {c * (p.tileWidth + p.sideLengthX) + (IsShifted(p, row) ? p.columnWidth : 0.0f), r * p.rowHeight};
    default:
        return {c * p.tileWidth, r * p.tileHeight};
    }
}

Vector2 CellTileAnchor(const MapProjection& projection, std::int64_t column, std::int64_t row)
{
    const Vector2 corner = CellBoxCorner(projection, column, row);
    // The anchor is the box's bottom-left corner, where a tile picture's bottom edge sits.
    return {corner.x, corner.y + projection.tileHeight};
}

int CellOutline(const MapProjection& p, std::int64_t column, std::int64_t row, Vector2 corners[6])
{
    const Vector2 at = CellBoxCorner(p, column, row);
    const float w = p.tileWidth;
    const float h = p.tileHeight;
    if (IsOrthogonal(p))
    {
        corners[0] = at;
        corners[1] = {at.x + w, at.y};
        corners[2] = {at.x + w, at.y + h};
        corners[3] = {at.x, at.y + h};
        return 4;
    }
    // The editor's octagon of a hexagonal cell; on diamonds (no side length) its corners fall together in pairs.
    const float sx = IsStaggeredFamily(p) ? p.sideOffsetX : w / 2.0f;
    const float sy = IsStaggeredFamily(p) ? p.sideOffsetY : h / 2.0f;
    const Vector2 octagon[8] = {{0.0f, h - sy}, {0.0f, sy},  {sx, 0.0f},  {w - sx, 0.0f},
                                {w, sy},        {w, h - sy}, {w - sx, h}, {sx, h}};
    int count = 0;
    for (const Vector2 corner : octagon)
    {
        const Vector2 placed{at.x + corner.x, at.y + corner.y};
        // Coinciding consecutive corners are kept once.
        if (count > 0 && corners[count - 1].x == placed.x && corners[count - 1].y == placed.y) continue;
        if (count == 6) break; // only a malformed grid gives more
        corners[count++] = placed;
    }
    // A closing corner equal to the first is dropped, so the outline is not closed twice.
    if (count > 1 && corners[count - 1].x == corners[0].x && corners[count - 1].y == corners[0].y) --count;
    return count;
}

Vector2 ObjectToMapPixels(const MapProjection& p, Vector2 objectPixels)
{
    // Only isometric objects need converting. Both of their axes count tileHeight pixels per cell.
    // Example: tiles 64×32 and object (32, 0) give (32, 16).
    if (p.orientation != Orientation::Isometric || !(p.tileHeight > 0.0f)) return objectPixels;
    const float along = objectPixels.x / p.tileHeight; // cells along the column axis
    const float across = objectPixels.y / p.tileHeight;
    return {(along - across) * p.tileWidth / 2.0f, (along + across) * p.tileHeight / 2.0f};
}

void CellLinesInView(const MapProjection& projection, const CellBounds& cells, Rectangle view, AnchorReach reach,
                     std::vector<CellLine>& lines)
{
    // The list is cleared first, so empty bounds yield no lines.
    lines.clear();
    if (cells.firstColumn > cells.lastColumn || cells.firstRow > cells.lastRow) return;
    // The reach measures how far a tile's pixels extend from its anchor. Pulling the view in by it
    // selects the anchors whose tiles can touch the view.
    const AnchorWindow window{double(view.x) - reach.right, double(view.x) + view.width - reach.left,
                              double(view.y) - reach.bottom, double(view.y) + view.height - reach.top};
    switch (projection.orientation)
    {
    case Orientation::Isometric:
        IsometricLines(projection, cells, window, lines);
        break;
    case Orientation::Staggered:
    case Orientation::Hexagonal:
        StaggeredLines(projection, cells, window, lines);
        break;
    default:
        OrthogonalLines(projection, cells, window, lines);
        break;
    }
}

Vector2 EditorPixelOrigin(const MapProjection& p, float mapHeight)
{
    // Example: an isometric map 10 cells high with 64-pixel tiles puts the picture's left edge at
    // -320.
    if (p.orientation != Orientation::Isometric) return {0.0f, 0.0f};
    return {-std::floor(std::max(mapHeight, 0.0f) * p.tileWidth / 2.0f), 0.0f};
}

Rectangle MapPictureBounds(const MapProjection& p, const CellBounds& cells, float mapHeight, bool infinite)
{
    // Bounds are inclusive, hence the +1.
    const auto columns = float(cells.lastColumn - cells.firstColumn + 1);
    const auto rows = float(cells.lastRow - cells.firstRow + 1);
    const auto left = float(cells.firstColumn);
    const auto top = float(cells.firstRow);
    if (p.orientation == Orientation::Isometric)
    {
        const float shift = EditorPixelOrigin(p, mapHeight).x;
        const float side = columns + rows;
        // A finite isometric map is placed at the origin.
        const float origin = infinite ? left + top : 0.0f; // the editor's own placement of an infinite map
        // Example: 10×10 cells with 64×32 tiles gives x -320, width 640 and height 320.
        return {std::trunc(origin * p.tileWidth / 2.0f) + shift, std::trunc(origin * p.tileHeight / 2.0f),
                std::trunc(side * p.tileWidth / 2.0f), std::trunc(side * p.tileHeight / 2.0f)};
    }
    if (!IsStaggeredFamily(p))
        return {left * p.tileWidth, top * p.tileHeight, columns * p.tileWidth, rows * p.tileHeight};
    if (p.staggerX)
    {
        // With more than one column, shifted columns hang a rowHeight lower.
        const float height = rows * (p.tileHeight + p.sideLengthY) + (columns > 1.0f ? p.rowHeight : 0.0f);
        return {left * p.columnWidth, top * (p.tileHeight + p.sideLengthY), columns * p.columnWidth + p.sideOffsetX,
                height};
    }
    // With more than one row, shifted rows reach a columnWidth further right.
    const float width = columns * (p.tileWidth + p.sideLengthX) + (rows > 1.0f ? p.columnWidth : 0.0f);
    return {left * (p.tileWidth + p.sideLengthX), top * p.rowHeight, width, rows * p.rowHeight + p.sideOffsetY};
}

} // namespace tiled
