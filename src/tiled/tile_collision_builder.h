// tile_collision_builder.h: turns the collidable tiles of a loaded map into static box colliders of the World.
// Solid cells of a tile layer merge greedily into few rectangles; tiles with their own shapes get one box per shape.
#pragma once

#include "ecs/registry.h"

class World;

// Destroys the colliders the map entity's TilemapComponent recorded, then builds new ones from its map, placed
// relative to the entity's position at this moment, and indexes them by place in its colliderGrid. Each collider
// is an entity with a transform, bounds, a static Rigidbody2DComponent on a shared body and a BoxColliderComponent
// (no sprite). Only orthogonal tile layers collide.
// Rethrows World::CreatePhysicsBody's error ("World is not initialized"); the colliders built so far stay recorded.
void RebuildTilemapCollision(World& world, ecs::Entity mapEntity);
