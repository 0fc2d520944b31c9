// view_bounds.cpp: camera bounds and rectangle overlap for culling.
#include "render/view_bounds.h"

#include "platform/core.h"

#include <algorithm>

// Flips a negative size into a positive one over the same span, so later code can treat x and y as
// the top-left corner; for example {10, 0, -4, 2} becomes {6, 0, 4, 2}, covering x 6..10 as
// before.
Rectangle NormalizeRectangle(Rectangle r)
{
    if (r.width < 0.0f)
    {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0.0f)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

bool Intersects(Rectangle a, Rectangle b)
{
    a = NormalizeRectangle(a);
    b = NormalizeRectangle(b);
    // Both sides are normalized first, so a rectangle with a negative size still tests correctly;
    // with the strict less-than, a ending at x 10 and b starting at x 10 do not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rectangle ComputeCameraWorldBounds(const Camera2D& camera)
{
    const auto width = static_cast<float>(GetScreenWidth());
    const auto height = static_cast<float>(GetScreenHeight());
    // Each screen corner is mapped through the camera; under rotation the world quad is tilted, so
    // the min and max over all four corners give the enclosing box.
    const Vector2 corners[] = {GetScreenToWorld2D({0.0f, 0.0f}, camera), GetScreenToWorld2D({width, 0.0f}, camera),
                               GetScreenToWorld2D({0.0f, height}, camera), GetScreenToWorld2D({width, height}, camera)};
    Vector2 low = corners[0];
    Vector2 high = corners[0];
    for (const Vector2 corner : corners)
    {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}
