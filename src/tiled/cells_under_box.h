// cells_under_box.h: which cells of a map a rectangle overlaps, on every orientation, by the cells' own outlines
// (rectangles, diamonds, hexagons), so what stands on the ground knows exactly what it stands on.
#pragma once

#include "platform/types.h"
#include "tiled/map_projection.h"

#include <cstdint>
#include <vector>

namespace tiled
{

struct CellCoord
{
    std::int64_t column = 0;
    std::int64_t row = 0;
};

// The cells within `cells` whose outline overlaps `box` (map pixels) with some area; touching edges do not count.
// Appended to `out` after clearing it; `lines` is scratch space kept by the caller between calls.
void CellsUnderBox(const MapProjection& projection, const CellBounds& cells, Rectangle box,
                   std::vector<CellLine>& lines, std::vector<CellCoord>& out);

} // namespace tiled
