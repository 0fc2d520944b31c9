// object_outline.cpp: shape outlines, upright through the platform's own rectangle and ellipse calls (so unturned
// shapes keep their exact pixels), turned as line loops.
#include "render/object_outline.h"

#include "platform/core.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr float kOutlineThickness = 1.0f; // upright rectangles, pixels
constexpr int kEllipseSegments = 48;      // a turned ellipse as a closed line loop
constexpr float kRadiansPerDegree = 0.017453292519943295f;

// The pivot with the angle's cosine and sine, found once in MakeTurn so each Apply costs only
// multiplies and adds.
struct Turn
{
    Vector2 pivot;
    float cosine;
    float sine;
};

Turn MakeTurn(Vector2 pivot, float degrees)
{
    const float radians = degrees * kRadiansPerDegree;
    return {pivot, std::cos(radians), std::sin(radians)};
}

// `p` in world pixels, turned about the pivot.
Vector2 Apply(const Turn& turn, Vector2 p)
{
    const Vector2 d{p.x - turn.pivot.x, p.y - turn.pivot.y};
    // With y growing downward, positive degrees turn clockwise on screen: at 90, a point 10 pixels
    // right of the pivot lands 10 pixels below it.
    return {turn.pivot.x + d.x * turn.cosine - d.y * turn.sine, turn.pivot.y + d.x * turn.sine + d.y * turn.cosine};
}

void DrawLoop(const Vector2* points, std::size_t n, Color color, bool closed)
{
    // A single point or none draws nothing; `closed` adds the edge from the last point back to the
    // first.
    if (n < 2) return;
    for (std::size_t k = 0; k + 1 < n; ++k) DrawLineV(points[k], points[k + 1], color);
    if (closed) DrawLineV(points[n - 1], points[0], color);
}

} // namespace

void DrawRectangleOutline(Rectangle bounds, Vector2 pivot, float degrees, Color color)
{
    // Only an angle of exactly 0 takes the upright call; 360 or a tiny angle goes through the line
    // loop instead.
    if (degrees == 0.0f) return DrawRectangleLinesEx(bounds, kOutlineThickness, color);
    const Turn turn = MakeTurn(pivot, degrees);
    const Vector2 corners[] = {Apply(turn, {bounds.x, bounds.y}), Apply(turn, {bounds.x + bounds.width, bounds.y}),
                               Apply(turn, {bounds.x + bounds.width, bounds.y + bounds.height}),
                               Apply(turn, {bounds.x, bounds.y + bounds.height})};
    DrawLoop(corners, 4, color, true);
}

void DrawEllipseOutline(Rectangle bounds, Vector2 pivot, float degrees, Color color)
{
    const Vector2 centre{bounds.x + 0.5f * bounds.width, bounds.y + 0.5f * bounds.height};
    const Vector2 radius{0.5f * bounds.width, 0.5f * bounds.height};
    if (degrees == 0.0f)
        return DrawEllipseLines(int(std::lround(centre.x)), int(std::lround(centre.y)), radius.x, radius.y, color);
    const Turn turn = MakeTurn(pivot, degrees);
    Vector2 loop[kEllipseSegments];
    for (int k = 0; k < kEllipseSegments; ++k)
    {
        // Forty-eight points, one every 7.5 degrees, starting at the ellipse's right end.
        const float angle = 2.0f * 3.14159265f * float(k) / float(kEllipseSegments);
        loop[k] = Apply(turn, {centre.x + radius.x * std::cos(angle), centre.y + radius.y * std::sin(angle)});
    }
    DrawLoop(loop, kEllipseSegments, color, true);
}

void DrawPointsOutline(const std::vector<Vector2>& points, Vector2 pivot, float degrees, Color color, bool closed)
{
    const Turn turn = MakeTurn(pivot, degrees);
    std::vector<Vector2> placed;
    placed.reserve(points.size());
    for (const Vector2 p : points)
    {
        // The points are offsets from the pivot, so they move with the object; upright shapes skip
        // Apply.
        const Vector2 at{pivot.x + p.x, pivot.y + p.y};
        placed.push_back(degrees == 0.0f ? at : Apply(turn, at));
    }
    DrawLoop(placed.data(), placed.size(), color, closed);
}

// The upright box around the four turned corners. A 10 x 10 square at pivot (0,0) turned 90
// degrees has corners (0,0), (0,10), (-10,0) and (-10,10), giving {-10, 0, 10, 10}.
Rectangle TurnedBounds(Rectangle r, Vector2 pivot, float degrees)
{
    if (degrees == 0.0f) return r;
    const Turn turn = MakeTurn(pivot, degrees);
    // Starting at the float extremes lets the first corner set all four edges.
    float left = std::numeric_limits<float>::max();
    float top = left;
    float right = std::numeric_limits<float>::lowest();
    float bottom = right;
    for (const Vector2 corner : {Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x, r.y + r.height},
                                 Vector2{r.x + r.width, r.y + r.height}})
    {
        const Vector2 turned = Apply(turn, corner);
        left = std::min(left, turned.x);
        right = std::max(right, turned.x);
        top = std::min(top, turned.y);
        bottom = std::max(bottom, turned.y);
    }
    return {left, top, right - left, bottom - top};
}
