// character_state_system.h: what a character is doing (idle, walking, dashing) and which of four ways it faces,
// derived after the physics step from the body's real velocity.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

void CharacterStateSystem(ecs::Registry& registry);

namespace character_state_system_detail
{
float LengthSquared(Vector2 v);

// Whether a vector points anywhere: squared length above 0.0001, a speed above 0.01 units per second.
bool HasDirection(Vector2 v);

// v scaled to length 1, or `fallback` unchanged when v has no direction.
Vector2 NormalizeOrFallback(Vector2 v, const Vector2& fallback);

// The four-way facing of a unit vector; vertical wins ties, so exact diagonals face up or down.
CharacterFacingDirection ResolveFacingDirection(const Vector2& v);
} // namespace character_state_system_detail
