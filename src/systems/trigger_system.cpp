// trigger_system.cpp: sensor overlap by the physics engine's own shape test, so a touch counts from the very frame
// a body arrives (a teleport included), before any contact has been made for it.
#include "systems/trigger_system.h"

#include "ecs/components.h"

#include <algorithm>
#include <box2d/box2d.h>

namespace
{

// Boxes first, then the shapes. The boxes are computed here: a map's static bodies sit out of the broad phase
// until something can reach them, so theirs may not exist yet.
bool Touches(const b2Fixture& collider, const b2AABB& colliderBox, const b2Fixture& sensor)
{
    const b2Transform& at = sensor.GetBody()->GetTransform();
    b2AABB sensorBox;
    sensor.GetShape()->ComputeAABB(&sensorBox, at, 0);
    if (!b2TestOverlap(colliderBox, sensorBox)) return false;
    return b2TestOverlap(collider.GetShape(), 0, sensor.GetShape(), 0, collider.GetBody()->GetTransform(), at);
}

bool Holds(const std::vector<TriggerEvent>& events, ecs::Entity sensor)
{
    return std::any_of(events.begin(), events.end(), [&](const TriggerEvent& e) { return e.sensor == sensor; });
}

void UpdateContacts(ecs::Registry& registry, const b2Fixture& collider, SensorContactsComponent& contacts, int frame)
{
    b2AABB colliderBox;
    collider.GetShape()->ComputeAABB(&colliderBox, collider.GetBody()->GetTransform(), 0);
    std::vector<TriggerEvent> now;
    registry.view<const SensorComponent, const BoxColliderComponent>().each(
        [&](ecs::Entity sensor, const SensorComponent& source, const BoxColliderComponent& box) {
            if (box.shapeId == nullptr || box.shapeId == &collider || !Touches(collider, colliderBox, *box.shapeId))
                return;
            now.push_back({frame, TriggerEventType::Enter, sensor, source, registry.all_of<DoorComponent>(sensor)});
        });
    for (const TriggerEvent& touched : contacts.touching)
    {
        if (Holds(now, touched.sensor) && registry.valid(touched.sensor)) continue;
        TriggerEvent exit = touched;
        exit.frame = frame;
        exit.type = TriggerEventType::Exit;
        contacts.events.push_back(std::move(exit));
    }
    for (const TriggerEvent& touched : now)
        if (!Holds(contacts.touching, touched.sensor)) contacts.events.push_back(touched);
    contacts.touching = std::move(now);
}

} // namespace

void TriggerSystem(ecs::Registry& registry, int frame)
{
    registry.view<const BoxColliderComponent, SensorContactsComponent>().each(
        [&](const BoxColliderComponent& box, SensorContactsComponent& contacts) {
            if (box.shapeId != nullptr) UpdateContacts(registry, *box.shapeId, contacts, frame);
        });
}

void ClearTriggerEvents(ecs::Registry& registry)
{
    registry.view<SensorContactsComponent>().each([](SensorContactsComponent& contacts) { contacts.events.clear(); });
}
