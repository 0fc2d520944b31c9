// breaking_contacts.h: the rule that lets a dash through breakable tiles. The physics step asks it for every
// touching contact; a contact between a dashing TileBreakerComponent entity and a BreakableTileComponent collider is
// noted on the breaker (BreakableTilesSystem breaks the tile after the step) and disabled, so the dash goes on.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

// One side of a contact: its entity and its collider's bounding box now, in world units.
struct ContactSide
{
    ecs::Entity entity = ecs::null;
    Rectangle box{0.0f, 0.0f, 0.0f, 0.0f};
};

// True when one side is a dashing breaker and the other a breakable tile collider the dash runs into (the
// contact's normal, unit length, lies within about 75 degrees of the dash's line; a tile merely grazed alongside
// stays). The collider is then listed in the breaker's `touched` once, its sweep grown by the breaker's box.
bool DashBreaksThrough(ecs::Registry& registry, const ContactSide& a, const ContactSide& b, Vector2 normal);
