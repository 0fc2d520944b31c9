// dash_system.h: a short fixed-speed burst along one direction when the dash key goes down.
// While a dash runs this system owns the body's velocity; MovementSystem leaves it alone.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

// Counts the dash and cooldown timers down by dt (seconds), starts a dash on a press, drives the dash velocity.
void DashSystem(ecs::Registry& registry, float dt);

namespace dash_system_detail
{

float LengthSquared(Vector2 v);
// Whether the vector is long enough to count as a direction (squared length above 0.0001).
bool HasDirection(Vector2 v);

} // namespace dash_system_detail
