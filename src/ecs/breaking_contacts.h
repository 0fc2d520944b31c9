// breaking_contacts.h: the rule that lets a dash through breakable tiles. The physics step asks it for every
// touching contact; a contact between a dashing TileBreakerComponent entity and a BreakableTileComponent collider is
// noted on the breaker (BreakableTilesSystem breaks the tile after the step) and disabled, so the dash goes on.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

// True when one of the two entities is a dashing breaker and the other a breakable tile collider the dash runs into
// (the contact's normal, unit length, lies within about 75 degrees of the dash's line; a tile merely grazed alongside
// stays); the collider is then listed in the breaker's `touched`, once.
bool DashBreaksThrough(ecs::Registry& registry, ecs::Entity a, ecs::Entity b, Vector2 normal);
