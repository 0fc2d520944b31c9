// tile_collision_builder.h: turns the collidable tiles and objects of a loaded map into static colliders of the World
// (doors and trigger objects into sensors).
// Solid cells of a tile layer take their cell's shape on every orientation and merge greedily where the union stays
// one convex shape (rectangles, isometric parallelograms); tiles with their own shapes get one box per shape, turned
// with the picture where a hexagonal map turns it. One-way cells merge only with cells that let bodies through the
// same way; breakable cells merge only with breakable ones, so a break rebuilds one block alone.
#pragma once

#include "ecs/registry.h"

#include <cstddef>

class World;

// Entities a rebuild leaves free in the registry, so the game can still make its own after loading a huge map.
inline constexpr std::size_t kEntitiesLeftAfterColliders = 64;

// Destroys the colliders the map entity's TilemapComponent recorded, then builds new ones from its map, placed
// relative to the entity's position at this moment, and indexes them by place in its colliderGrid. Each collider
// is an entity with a transform, bounds, a static Rigidbody2DComponent on a shared body and a BoxColliderComponent
// (no sprite); a cell that is not a rectangle (isometric, staggered, hexagonal maps) and a shape turned by 60 or
// 120 degrees (hexagonal maps) also have a ColliderPolygonComponent with the outline, and bounds that are its box.
// Colliders of "one_way" tiles carry a OneWayComponent, those of "breakable" tiles a BreakableTileComponent naming
// their cell (sensors neither).
// A map needing more colliders than the registry has room for (less kEntitiesLeftAfterColliders) throws
// std::length_error before any is made. Rethrows World::CreatePhysicsBody's error ("World is not initialized").
// Either way no collider of this map is left behind.
void RebuildTilemapCollision(World& world, ecs::Entity mapEntity);

// Rebuilds the block of breakable cells that `collider` (a BreakableTileComponent collider of the map entity)
// covers, after some of its cells were emptied: destroys every collider of that block and builds the block's
// remaining cells anew, merged as a full build merges them. The map's other colliders stay as they are, so the cost
// follows the block, not the map.
void RebuildTileBlockCollision(World& world, ecs::Entity mapEntity, ecs::Entity collider);
