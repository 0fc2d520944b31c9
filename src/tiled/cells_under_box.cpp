// cells_under_box.cpp: the renderer's cell walk over the box gives the candidates; a separating-axis test of each
// cell's outline against the box keeps those that really overlap it.
#include "tiled/cells_under_box.h"

#include <algorithm>
#include <cmath>

namespace tiled
{
namespace
{

// Overlaps thinner than this (pixels) are a shared edge, not ground stood on.
constexpr float kEdgeSlack = 0.001f;

bool Separated(float lowA, float highA, float lowB, float highB)
{
    return highA <= lowB + kEdgeSlack || highB <= lowA + kEdgeSlack;
}

// Convex outline against an axis-aligned box: separated along x, y, or one of the outline's edge normals.
bool OutlineOverlapsBox(const Vector2* corners, int count, Rectangle box)
{
    float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (int i = 1; i < count; ++i)
    {
        left = std::min(left, corners[i].x);
        right = std::max(right, corners[i].x);
        top = std::min(top, corners[i].y);
        bottom = std::max(bottom, corners[i].y);
    }
    if (Separated(left, right, box.x, box.x + box.width) || Separated(top, bottom, box.y, box.y + box.height))
        return false;
    const Vector2 boxCorners[] = {{box.x, box.y},
                                  {box.x + box.width, box.y},
                                  {box.x + box.width, box.y + box.height},
                                  {box.x, box.y + box.height}};
    for (int i = 0; i < count; ++i)
    {
        const Vector2 a = corners[i];
        const Vector2 b = corners[(i + 1) % count];
        const Vector2 axis{a.y - b.y, b.x - a.x};
        const float length = std::hypot(axis.x, axis.y);
        if (length <= 0.0f) continue;
        const auto along = [&](Vector2 p) { return (p.x * axis.x + p.y * axis.y) / length; };
        float lowOutline = along(corners[0]), highOutline = lowOutline;
        for (int k = 1; k < count; ++k)
        {
            lowOutline = std::min(lowOutline, along(corners[k]));
            highOutline = std::max(highOutline, along(corners[k]));
        }
        float lowBox = along(boxCorners[0]), highBox = lowBox;
        for (const Vector2 corner : boxCorners)
        {
            lowBox = std::min(lowBox, along(corner));
            highBox = std::max(highBox, along(corner));
        }
        if (Separated(lowOutline, highOutline, lowBox, highBox)) return false;
    }
    return true;
}

} // namespace

void CellsUnderBox(const MapProjection& projection, const CellBounds& cells, Rectangle box,
                   std::vector<CellLine>& lines, std::vector<CellCoord>& out)
{
    out.clear();
    if (!(box.width > 0.0f) || !(box.height > 0.0f)) return;
    // A cell's box hangs up and right from its anchor.
    const AnchorReach reach{0.0f, projection.tileWidth, -projection.tileHeight, 0.0f};
    CellLinesInView(projection, cells, box, reach, lines);
    for (const CellLine& line : lines)
    {
        for (std::int64_t i = 0; i < line.count; ++i)
        {
            const std::int64_t column = line.column + i * line.columnStep;
            const std::int64_t row = line.row + i * line.rowStep;
            if (column < cells.firstColumn || column > cells.lastColumn || row < cells.firstRow || row > cells.lastRow)
                continue;
            Vector2 corners[6];
            const int count = CellOutline(projection, column, row, corners);
            if (count >= 3 && OutlineOverlapsBox(corners, count, box)) out.push_back({column, row});
        }
    }
}

} // namespace tiled
