// breaking_contacts.cpp: who breaks what: a breaker whose dash runs, against a breakable tile collider.
#include "ecs/breaking_contacts.h"

#include "ecs/components.h"

#include <algorithm>

namespace
{

bool Breaks(ecs::Registry& registry, ecs::Entity tile, ecs::Entity breaker)
{
    if (!registry.valid(tile) || !registry.valid(breaker)) return false;
    if (!registry.all_of<BreakableTileComponent>(tile)) return false;
    auto* breaking = registry.try_get<TileBreakerComponent>(breaker);
    const auto* dash = registry.try_get<DashComponent>(breaker);
    if (breaking == nullptr || dash == nullptr || dash->timeRemaining <= 0.0f) return false;
    if (std::find(breaking->touched.begin(), breaking->touched.end(), tile) == breaking->touched.end())
        breaking->touched.push_back(tile);
    return true;
}

} // namespace

bool DashBreaksThrough(ecs::Registry& registry, ecs::Entity a, ecs::Entity b)
{
    return Breaks(registry, a, b) || Breaks(registry, b, a);
}
