// tile_collision_builder.cpp: the layer walk with inherited visibility, collidability, trigger and offset, the
// per-tile decision, and the greedy same-material merge of full cells into rectangles.
#include "tiled/tile_collision_builder.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// Inherited down the layer tree; each child gets its own copy.
struct TilemapCollisionState
{
    bool visible = true;
    bool collidable = false;
    bool trigger = false;
    Vector2 offset{0.0f, 0.0f}; // map pixels
};

struct FullTileColliderCell
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    bool trigger = false;
    float friction = 0.0f;
    float restitution = 0.0f;
};

struct FullTileColliderRect
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t width = 1; // cells
    std::int32_t height = 1;
    bool trigger = false;
    float friction = 0.0f;
    float restitution = 0.0f;
};

// One collider to be made, in world units.
struct PlannedCollider
{
    Vector2 centre;
    Vector2 size;
    bool sensor = false;
    float friction = 0.0f;
    float restitution = 0.0f;
};

// What one rebuild shares between its helpers. Colliders are planned first and made only once all of them are
// known to fit in the registry, so a map that is too large leaves nothing behind.
struct CollisionBuild
{
    const tiled::MapRuntime& map;
    Vector2 origin;   // world units: the map entity's position
    std::size_t room; // colliders the registry can take
    std::vector<PlannedCollider>& planned;
};

// Exact float comparison on purpose: cells that differ at all in friction or restitution must stay apart.
bool SameMaterial(const FullTileColliderCell& a, const FullTileColliderCell& b)
{
    return a.trigger == b.trigger && a.friction == b.friction && a.restitution == b.restitution;
}

std::int64_t MakeTileKey(std::int32_t column, std::int32_t row)
{
    const auto high = static_cast<std::uint64_t>(static_cast<std::int64_t>(column)) << 32;
    return static_cast<std::int64_t>(high | static_cast<std::uint32_t>(row));
}

Vector2 PixelsToWorld(Vector2 pixels)
{
    return {pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
}

// Stops planning as soon as the registry is known to be too small, before anything is built for the map.
void PlanTileCollider(const CollisionBuild& build, Vector2 centre, Vector2 size, bool sensor, float friction,
                      float restitution)
{
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    if (build.planned.size() >= build.room)
        throw std::length_error("the map needs more colliders than the " + std::to_string(build.room) +
                                " the entity registry has room for");
    build.planned.push_back({centre, size, sensor, friction, restitution});
}

ecs::Entity CreateTileColliderEntity(World& world, const PlannedCollider& planned)
{
    ecs::Registry& registry = world.Registry();
    const ecs::Entity entity = world.CreateEntity();
    registry.get<TransformComponent>(entity).position = planned.centre;
    registry.get<BoundsComponent>(entity).size = planned.size;
    registry.get<SpriteComponent>(entity).visible = false;
    auto& body = registry.emplace<Rigidbody2DComponent>(entity);
    body.type = BodyType::Static;
    body.fixedRotation = true;
    body.gravityScale = 0.0f;
    auto& box = registry.emplace<BoxColliderComponent>(entity);
    box.isSensor = planned.sensor;
    box.friction = planned.friction;
    box.restitution = planned.restitution;
    try
    {
        world.CreatePhysicsBody(entity);
    }
    catch (...)
    {
        world.DestroyEntity(entity); // no half-made collider that no rebuild would ever find
        throw;
    }
    return entity;
}

void CreateMergedTileCollider(const CollisionBuild& build, Vector2 cellSize, const TilemapCollisionState& state,
                              const FullTileColliderRect& block)
{
    const Vector2 size{cellSize.x * float(block.width), cellSize.y * float(block.height)};
    const Vector2 centre{cellSize.x * (float(block.column) + 0.5f * float(block.width)) + state.offset.x,
                         cellSize.y * (float(block.row) + 0.5f * float(block.height)) + state.offset.y};
    PlanTileCollider(build, PixelsToWorld(centre) + build.origin, PixelsToWorld(size), block.trigger, block.friction,
                     block.restitution);
}

using CellMap = std::unordered_map<std::int64_t, FullTileColliderCell>;

bool HoldsSameMaterial(const CellMap& cells, std::int32_t column, std::int32_t row, const FullTileColliderCell& anchor)
{
    const auto found = cells.find(MakeTileKey(column, row));
    return found != cells.end() && SameMaterial(found->second, anchor);
}

// Grows a block from the top-most, left-most free cell: right along its row, then down while whole rows match.
FullTileColliderRect GrowBlock(const CellMap& cells, const FullTileColliderCell& anchor)
{
    FullTileColliderRect block{anchor.column, anchor.row, 1, 1, anchor.trigger, anchor.friction, anchor.restitution};
    while (HoldsSameMaterial(cells, anchor.column + block.width, anchor.row, anchor)) ++block.width;
    for (;;)
    {
        for (std::int32_t k = 0; k < block.width; ++k)
            if (!HoldsSameMaterial(cells, anchor.column + k, anchor.row + block.height, anchor)) return block;
        ++block.height;
    }
}

void BuildMergedTileColliders(const CollisionBuild& build, Vector2 cellSize, const TilemapCollisionState& state,
                              const std::vector<FullTileColliderCell>& cells)
{
    if (cells.empty()) return;
    CellMap remaining;
    remaining.reserve(cells.size());
    for (const FullTileColliderCell& cell : cells) remaining.try_emplace(MakeTileKey(cell.column, cell.row), cell);

    std::vector<FullTileColliderCell> sorted = cells;
    std::sort(sorted.begin(), sorted.end(), [](const FullTileColliderCell& a, const FullTileColliderCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const FullTileColliderCell& cell : sorted)
    {
        const auto found = remaining.find(MakeTileKey(cell.column, cell.row));
        if (found == remaining.end()) continue; // consumed by an earlier block
        const FullTileColliderRect block = GrowBlock(remaining, found->second);
        for (std::int32_t row = block.row; row < block.row + block.height; ++row)
            for (std::int32_t column = block.column; column < block.column + block.width; ++column)
                remaining.erase(MakeTileKey(column, row));
        CreateMergedTileCollider(build, cellSize, state, block);
    }
}

// One box per collision shape, each the shape's bounding box; shape kind, rotation and flips are not consulted.
void CreateCollisionObjects(const CollisionBuild& build, Vector2 tileOrigin, const tiled::TileData& tile,
                            bool inheritedTrigger)
{
    for (const tiled::ObjectData& object : tile.collisionObjects)
    {
        const Rectangle r = object.aabb;
        if (r.width <= 0.0f || r.height <= 0.0f) continue; // points and degenerate shapes
        const Vector2 centre{tileOrigin.x + r.x + 0.5f * r.width, tileOrigin.y + r.y + 0.5f * r.height};
        const bool sensor = inheritedTrigger || tile.runtimeFlags.trigger || object.runtimeFlags.trigger;
        PlanTileCollider(build, PixelsToWorld(centre) + build.origin, PixelsToWorld({r.width, r.height}), sensor,
                         tile.runtimeFlags.friction, tile.runtimeFlags.restitution);
    }
}

void ProcessTileInstance(const CollisionBuild& build, const TilemapCollisionState& state, std::uint32_t gid,
                         std::int32_t column, std::int32_t row, std::vector<FullTileColliderCell>& cells)
{
    if (gid == 0) return;
    const tiled::TileData* tile = build.map.FindTileByGid(gid);
    const bool hasShapes = tile != nullptr && !tile->collisionObjects.empty();
    const bool tileSolid = tile != nullptr && tile->runtimeFlags.collidable;
    if (!state.collidable && !tileSolid && !hasShapes) return;

    const Vector2 cellSize = build.map.Meta().tileSize;
    if (hasShapes)
    {
        const Vector2 tileOrigin{cellSize.x * float(column) + state.offset.x, cellSize.y * float(row) + state.offset.y};
        CreateCollisionObjects(build, tileOrigin, *tile, state.trigger);
        return; // the shapes replace the full cell, even in a collidable layer
    }
    FullTileColliderCell cell{column, row, state.trigger, 0.0f, 0.0f};
    if (tile != nullptr)
    {
        cell.trigger = cell.trigger || tile->runtimeFlags.trigger;
        cell.friction = tile->runtimeFlags.friction;
        cell.restitution = tile->runtimeFlags.restitution;
    }
    cells.push_back(cell);
}

void BuildTileLayerCollision(const CollisionBuild& build, const tiled::LayerData& layer,
                             const TilemapCollisionState& state)
{
    const tiled::TileLayerData& data = layer.tileLayer;
    std::vector<FullTileColliderCell> cells;
    if (!data.chunks.empty())
    {
        for (const tiled::ChunkData& chunk : data.chunks)
        {
            const auto width = static_cast<std::int32_t>(chunk.size.x);
            if (width <= 0) continue;
            const auto left = static_cast<std::int32_t>(chunk.position.x);
            const auto top = static_cast<std::int32_t>(chunk.position.y);
            for (std::size_t i = 0; i < chunk.tiles.size(); ++i)
                ProcessTileInstance(build, state, chunk.tiles[i].gid, left + std::int32_t(i % std::size_t(width)),
                                    top + std::int32_t(i / std::size_t(width)), cells);
        }
    }
    else
    {
        const auto width = static_cast<std::int32_t>(build.map.Meta().tileCount.x);
        if (width <= 0) return;
        for (std::size_t i = 0; i < data.tiles.size(); ++i)
            ProcessTileInstance(build, state, data.tiles[i].gid, std::int32_t(i % std::size_t(width)),
                                std::int32_t(i / std::size_t(width)), cells);
    }
    BuildMergedTileColliders(build, build.map.Meta().tileSize, state, cells);
}

void TraverseLayerCollision(const CollisionBuild& build, const tiled::LayerData& layer,
                            const TilemapCollisionState& parent)
{
    TilemapCollisionState state = parent;
    state.visible = parent.visible && layer.visible;
    state.collidable = parent.collidable || layer.runtimeFlags.collidable;
    state.trigger = parent.trigger || layer.runtimeFlags.trigger;
    state.offset = parent.offset + layer.offset;
    if (!state.visible) return; // a hidden layer takes its whole subtree out of collision

    if (layer.type == tiled::LayerType::Group)
    {
        for (const tiled::LayerData& child : layer.children) TraverseLayerCollision(build, child, state);
        return;
    }
    if (build.map.Meta().orientation != tiled::Orientation::Orthogonal) return;
    if (layer.type != tiled::LayerType::Tile) return;
    BuildTileLayerCollision(build, layer, state);
}

void DestroyColliders(World& world, TilemapComponent& tilemap)
{
    for (const ecs::Entity collider : tilemap.colliderEntities)
        if (world.IsValid(collider)) world.DestroyEntity(collider);
    tilemap.colliderEntities.clear();
}

} // namespace

void RebuildTilemapCollision(World& world, ecs::Entity mapEntity)
{
    if (!world.IsValid(mapEntity)) return;
    ecs::Registry& registry = world.Registry();
    auto* tilemap = registry.try_get<TilemapComponent>(mapEntity);
    const auto* transform = registry.try_get<TransformComponent>(mapEntity);
    if (tilemap == nullptr || transform == nullptr) return;
    // Read before any collider goes: destroying entities may move the map entity's transform in its storage.
    const Vector2 origin = transform->position;

    DestroyColliders(world, *tilemap);
    if (!tilemap->map) return;

    const std::shared_ptr<tiled::MapRuntime> map = tilemap->map; // held, so no rebuild step can free it
    const std::size_t room = registry.room() > kEntitiesLeftAfterColliders
                                 ? registry.room() - kEntitiesLeftAfterColliders
                                 : 0;
    std::vector<PlannedCollider> planned;
    const CollisionBuild build{*map, origin, room, planned};
    for (const tiled::LayerData& layer : map->Layers()) TraverseLayerCollision(build, layer, TilemapCollisionState{});

    tilemap->colliderEntities.reserve(planned.size());
    try
    {
        for (const PlannedCollider& collider : planned)
            tilemap->colliderEntities.push_back(CreateTileColliderEntity(world, collider));
    }
    catch (...)
    {
        DestroyColliders(world, *tilemap);
        throw;
    }
}
