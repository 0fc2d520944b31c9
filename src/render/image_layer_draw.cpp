// image_layer_draw.cpp: the copies of a repeating picture that touch the view, each culled like any quad.
#include "render/image_layer_draw.h"

#include "platform/core.h"
#include "render/view_bounds.h"

#include <algorithm>
#include <cmath>

namespace
{

// Inclusive range of copy indices along one axis; a non-repeating axis has copy 0 only.
struct CopyRange
{
    long long first = 0;
    long long last = 0;
};

// Turns the view's extent along one axis into the copies that may touch it. Floor of the near edge
// and ceil of the far edge take in partly visible copies, and one beyond: anchor 0, size 16, view
// 10..50 gives copies 0..4, where copy 4 starts at 64. A zero, negative or NaN size, a non-finite
// index, or a span above kMaxImageLayerCopies gives copy 0 only.
CopyRange CopiesInView(bool repeat, float anchor, float size, float viewMin, float viewMax)
{
    if (!repeat || !(size > 0.0f)) return {};
    const double first = std::floor((double(viewMin) - anchor) / size);
    const double last = std::ceil((double(viewMax) - anchor) / size);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > double(kMaxImageLayerCopies)) return {};
    return {static_cast<long long>(first), static_cast<long long>(last)};
}

} // namespace

void DrawImageLayerPicture(const Texture& texture, Vector2 anchor, bool repeatX, bool repeatY, Rectangle view,
                           Color tint)
{
    const auto w = float(texture.width);
    const auto h = float(texture.height);
    const Rectangle source{0.0f, 0.0f, w, h};
    const CopyRange columns = CopiesInView(repeatX, anchor.x, w, view.x, view.x + view.width);
    const CopyRange rows = CopiesInView(repeatY, anchor.y, h, view.y, view.y + view.height);
    // Shared by all rows and spent only on copies actually drawn; once it reaches zero, no further
    // copy is drawn in the frame.
    long long budget = kMaxImageLayerCopies;
    for (long long row = rows.first; row <= rows.last; ++row)
    {
        for (long long column = columns.first; column <= columns.last && budget > 0; ++column)
        {
            const Rectangle destination{anchor.x + float(column) * w, anchor.y + float(row) * h, w, h};
            // Drops copies the range over-reaches, such as copy 4 above, without spending budget.
            if (!Intersects(destination, view)) continue;
            DrawTexturePro(texture, source, destination, {0.0f, 0.0f}, 0.0f, tint);
            --budget;
        }
    }
}
