// breakable_tiles_system.h: breaks the breakable tiles a dash ran into in the last physics step.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

class World;

// For every TileBreakerComponent: in each breakable collider it touched in the step, the cells its dashing collider
// swept (and a few pixels ahead of it) are broken: emptied in the map model (so the renderer draws them no more) and
// added to the map entity's TilemapComponent::brokenCells; the collider's block of cells is then built anew without
// them. brokenThisFrame counts the cells broken now (the audio system plays the break sound on it). Run after the step.
void BreakableTilesSystem(World& world);

namespace breakable_tiles_system_detail
{

// Breaks the cells of the touched collider's block that its sweep covers, reaching a few pixels further along
// `heading` (the dash's direction); how many broke (0 when there was nothing left to break: the collider gone, its
// map replaced, the cells already empty).
int BreakTouched(World& world, const BreakTouch& touch, Vector2 heading);

} // namespace breakable_tiles_system_detail
