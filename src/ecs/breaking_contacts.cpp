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
    const float length = std::hypot(dash.direction.x, dash.direction.y);
    if (!(length > 0.0f)) return false;
    return std::abs(dash.direction.x * normal.x + dash.direction.y * normal.y) >= kHeadOn * length;
}

bool Breaks(ecs::Registry& registry, ecs::Entity tile, ecs::Entity breaker, Vector2 normal)
{
    if (!registry.valid(tile) || !registry.valid(breaker)) return false;
    if (!registry.all_of<BreakableTileComponent>(tile)) return false;
    auto* breaking = registry.try_get<TileBreakerComponent>(breaker);
    const auto* dash = registry.try_get<DashComponent>(breaker);
    if (breaking == nullptr || dash == nullptr || dash->timeRemaining <= 0.0f || !RunsInto(*dash, normal)) return false;
    if (std::find(breaking->touched.begin(), breaking->touched.end(), tile) == breaking->touched.end())
        breaking->touched.push_back(tile);
    return true;
}

} // namespace

bool DashBreaksThrough(ecs::Registry& registry, ecs::Entity a, ecs::Entity b, Vector2 normal)
{
    return Breaks(registry, a, b, normal) || Breaks(registry, b, a, normal);
}
