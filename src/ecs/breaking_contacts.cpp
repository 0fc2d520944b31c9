// breaking_contacts.cpp: who breaks what: a breaker whose dash runs, against a breakable tile collider.
#include "ecs/breaking_contacts.h"

#include "ecs/components.h"

#include <algorithm>
#include <cmath>

namespace
{

// |cos| of the largest angle between a contact's normal and the dash's line that still counts as running into it.
constexpr float kHeadOn = 0.25f;

bool RunsInto(const DashComponent& dash, Vector2 normal)
{
    // Comparing the dot product with kHeadOn times the direction's length avoids normalising; a
    // zero or NaN length fails the test below, so a dash without a direction never breaks
    // anything.
    const float length = std::hypot(dash.direction.x, dash.direction.y);
    if (!(length > 0.0f)) return false;
    return std::abs(dash.direction.x * normal.x + dash.direction.y * normal.y) >= kHeadOn * length;
}

// The smallest rectangle holding both, e.g. {0,0,2,2} and {1,1,3,1} give {0,0,4,2}.
Rectangle Union(Rectangle a, Rectangle b)
{
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left, std::max(a.y + a.height, b.y + b.height) - top};
}

// True only when the tile is breakable and the breaker has a breaker component and a dash with
// time left that runs into the normal.
bool Breaks(ecs::Registry& registry, ecs::Entity tile, const ContactSide& breakerSide, Vector2 normal)
{
    const ecs::Entity breaker = breakerSide.entity;
    if (!registry.valid(tile) || !registry.valid(breaker)) return false;
    if (!registry.all_of<BreakableTileComponent>(tile)) return false;
    auto* breaking = registry.try_get<TileBreakerComponent>(breaker);
    const auto* dash = registry.try_get<DashComponent>(breaker);
    if (breaking == nullptr || dash == nullptr || dash->timeRemaining <= 0.0f || !RunsInto(*dash, normal)) return false;
    const auto same = [tile](const BreakTouch& touch) { return touch.collider == tile; };
    const auto found = std::find_if(breaking->touched.begin(), breaking->touched.end(), same);
    // Each tile is recorded once; a repeat contact widens its sweep to cover both breaker boxes.
    if (found == breaking->touched.end())
        breaking->touched.push_back({tile, breakerSide.box});
    else
        found->sweep = Union(found->sweep, breakerSide.box);
    return true;
}

} // namespace

// Either side may be the tile; when a breaks against b, the short-circuit skips testing b as a
// tile.
bool DashBreaksThrough(ecs::Registry& registry, const ContactSide& a, const ContactSide& b, Vector2 normal)
{
    return Breaks(registry, a.entity, b, normal) || Breaks(registry, b.entity, a, normal);
}
