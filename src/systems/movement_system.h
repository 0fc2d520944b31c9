// movement_system.h: turns each entity's move intent into its body's velocity, unless a dash owns it.
// Walking is direct: the velocity is set outright every frame, with no acceleration.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

// Records the last move direction and, outside a dash, sets the body velocity to speed times the intent, times the
// ground's slow multiplier where the entity has a GroundContactComponent.
void MovementSystem(ecs::Registry& registry);

namespace movement_system_detail
{

float LengthSquared(Vector2 v);
// Whether the vector is long enough to count as a direction (squared length above 0.0001).
bool HasDirection(Vector2 v);

} // namespace movement_system_detail
