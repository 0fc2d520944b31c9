// ground_system.h: reads what the tiles under each entity's feet collider do (slow_multiplier, damage) into its
// GroundContactComponent, from every visible tile layer of every map entity, collidable or not, on every orientation.
#pragma once

#include "ecs/registry.h"

// For every entity with a GroundContactComponent, a transform, bounds and a box collider: the smallest
// "slow_multiplier" (clamped to [0, 4]) and the largest "damage" among the tiles its collider box overlaps. Tiles
// that do not set a property leave it alone; with none that do, the fields are 1 and 0. Run before MovementSystem.
void GroundSystem(ecs::Registry& registry);
