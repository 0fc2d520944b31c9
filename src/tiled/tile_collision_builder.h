// tile_collision_builder.h: turns the collidable tiles and objects of a loaded map into static colliders of the World
// (doors and trigger objects into sensors).
// Solid cells of a tile layer take their cell's shape on every orientation and merge greedily where the union stays
// one convex shape (rectangles, isometric parallelograms); tiles with their own shapes get one box per shape, turned
// with the picture where a hexagonal map turns it. One-way cells merge only with cells that let bodies through the
// same way; breakable cells merge only with breakable ones, so a break rebuilds one block alone. A map's colliders
// are planned at once and may be made a batch at a time, so that a large map's can be spread over frames.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class World;

namespace tiled
{
class MapRuntime;
struct ObjectData;
} // namespace tiled

// Entities a rebuild leaves free in the registry, so the game can still make its own after loading a huge map.
inline constexpr std::size_t kEntitiesLeftAfterColliders = 64;

// What a sensor reports itself as: the object it comes from, or the class of the tile it comes from. Both point into
// the map the collider is planned for.
struct TileSensorSource
{
    const tiled::ObjectData* object = nullptr;
    const std::string* tileClass = nullptr;
};

// What a collider does beyond colliding: let bodies through one way, break under a dash.
struct TileColliderRules
{
    bool oneWay = false;
    Vector2 oneWayNormal{0.0f, 1.0f};
    bool breakable = false;
    TileCellRef cell; // a breakable collider's block: its top-left cell and size
    std::int32_t columns = 1;
    std::int32_t rows = 1;
};

// One collider to be made, in world units: a box, or the convex outline inside it.
struct PlannedTileCollider
{
    Vector2 centre;
    Vector2 size;
    bool sensor = false;
    float friction = 0.0f;
    float restitution = 0.0f;
    ColliderPolygonComponent outline; // relative to centre; no corners for a box
    TileSensorSource source;
    TileColliderRules rules;
};

// A map's colliders, all planned and those made so far.
struct TileColliderPlan
{
    std::shared_ptr<const tiled::MapRuntime> map; // held: the plan's sensor sources point into it
    std::vector<PlannedTileCollider> planned;
    std::vector<ecs::Entity> made; // the first made.size() of planned, in order
};

// Plans the colliders of `map` with its origin at `origin` (world units), as RebuildTilemapCollision makes them,
// without making any. Throws std::length_error when they would not fit in the registry (less
// kEntitiesLeftAfterColliders).
TileColliderPlan PlanTileColliders(const ecs::Registry& registry, std::shared_ptr<const tiled::MapRuntime> map,
                                   Vector2 origin);

// Makes up to `count` more of the planned colliders; true once every one is made. Throws std::length_error when the
// registry has no room left for the rest (entities made since the plan took it) and rethrows
// World::CreatePhysicsBody's error; either way the plan's colliders are destroyed first.
bool MakeTileColliders(World& world, TileColliderPlan& plan, std::size_t count);

// Destroys the colliders a plan made, for a plan given up before it was complete.
void DestroyTileColliders(World& world, TileColliderPlan& plan);

// Hands a complete plan's colliders to the TilemapComponent of `mapEntity`, whose own must be gone, indexes them by
// place and names the entity in their BreakableTileComponents.
void InstallTileColliders(ecs::Registry& registry, TileColliderPlan plan, ecs::Entity mapEntity);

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
