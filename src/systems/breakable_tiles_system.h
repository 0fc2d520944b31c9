// breakable_tiles_system.h: breaks the breakable tiles a dash went through in the last physics step.
#pragma once

#include "ecs/registry.h"

class World;

// For every TileBreakerComponent: each breakable collider it touched in the step is broken: its cell is emptied in
// the map model (so the renderer draws it no more), every collider of that cell is destroyed and the cell is added
// to its map entity's TilemapComponent::brokenCells. brokenThisFrame counts the cells broken now (the audio system
// plays the break sound on it). Run after the physics step.
void BreakableTilesSystem(World& world);

namespace breakable_tiles_system_detail
{

// Empties the cell the breakable collider names and destroys that cell's colliders; false when there was nothing
// left to break (the collider gone, its map replaced, the cell already empty).
bool BreakTile(World& world, ecs::Entity collider);

} // namespace breakable_tiles_system_detail
