// map_bounds.cpp: the chunk union of infinite maps and the picture rectangle of the map's projection.
#include "tiled/map_bounds.h"

#include "tiled/map_projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tiled
{
namespace
{

// Starts inverted, left and top at the largest double and right and bottom at the lowest, so the
// first chunk sets all four edges; if no chunk widens it, right stays below left.
struct ChunkSpan
{
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::lowest();
};

// The union of every chunk of every tile layer, groups included, in cells.
void WidenByChunks(const std::vector<LayerData>& layers, ChunkSpan& span)
{
    for (const LayerData& layer : layers)
    {
        for (const ChunkData& chunk : layer.tileLayer.chunks)
        {
            // Chunks with zero or negative size would stretch the union without covering anything,
            // so they are skipped.
            if (chunk.size.x <= 0.0f || chunk.size.y <= 0.0f) continue;
            span.left = std::min(span.left, double(chunk.position.x));
            span.top = std::min(span.top, double(chunk.position.y));
            span.right = std::max(span.right, double(chunk.position.x) + chunk.size.x);
            span.bottom = std::max(span.bottom, double(chunk.position.y) + chunk.size.y);
        }
        // Group layers keep their layers in children, so the recursion reaches chunks at any
        // depth.
        WidenByChunks(layer.children, span);
    }
}

} // namespace

Rectangle MapBounds(const MapRuntime& map)
{
    const MapRuntime::Metadata& meta = map.Meta();
    ChunkSpan span;
    WidenByChunks(map.Layers(), span);
    // False when no chunk was found, because the untouched span keeps right at the lowest double
    // and left at the largest.
    const bool chunked = span.right > span.left;
    // Converting a double outside the int64 range is undefined, so cell counts are first clamped
    // to ±2^40.
    const auto index = [](double cells) { // absurd sizes stay defined
        return std::int64_t(std::clamp(cells, -1099511627776.0, 1099511627776.0));
    };
    // Bounds are inclusive: a chunk at (-16, 0) of 16×16 cells gives right = 0 and columns -16 to
    // -1. A finite map uses cells 0 to tileCount-1.
    const CellBounds cells = chunked ? CellBounds{index(std::floor(span.left)), index(std::floor(span.top)),
                                                  index(std::ceil(span.right)) - 1, index(std::ceil(span.bottom)) - 1}
                                     : CellBounds{0, 0, index(meta.tileCount.x) - 1, index(meta.tileCount.y) - 1};
    // The map's height in cells is passed for the isometric origin shift, and chunked selects the
    // infinite placement.
    return MapPictureBounds(MakeMapProjection(meta), cells, meta.tileCount.y, chunked);
}

} // namespace tiled
