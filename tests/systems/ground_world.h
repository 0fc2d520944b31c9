// ground_world.h: a small map built in code (orthogonal or isometric, 40 x 40 cells) whose tiles slow, hurt, heal,
// break and let through one way, a player made as the game makes it, and frames run in the game's order with
// scripted intents. Shared by the tests of the ground's systems.
#pragma once

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "systems/breakable_tiles_system.h"
#include "systems/dash_system.h"
#include "systems/ground_system.h"
#include "systems/health_system.h"
#include "systems/movement_system.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <memory>
#include <string>

namespace ground_world
{

inline constexpr int kCells = 40;
inline constexpr float kDt = 1.0f / 60.0f;

// The tiles of the fixture tileset, by gid.
enum Gid : std::uint32_t
{
    kGrass = 1,     // no property
    kMud = 2,       // slow_multiplier 0.5
    kThorns = 3,    // damage 10
    kSpikes = 4,    // damage 100
    kSpring = 5,    // damage -20: heals
    kRock = 6,      // collidable, breakable
    kLedge = 7,     // collidable, one_way (down)
    kLedgeUp = 8,   // the same, one_way_direction "up"
    kLedgeLeft = 9, // "left"
    kLedgeRight = 10,
    kWall = 11, // collidable
};

inline tiled::TileData Tile(std::uint32_t gid)
{
    tiled::TileData tile;
    tile.id = gid - 1;
    tile.gid = gid;
    return tile;
}

inline std::shared_ptr<tiled::MapRuntime> MakeMap(tiled::Orientation orientation)
{
    auto map = tiled::MapRuntime::Create();
    const bool isometric = orientation == tiled::Orientation::Isometric;
    map->Meta().orientation = orientation;
    map->Meta().renderOrder = tiled::RenderOrder::RightDown;
    map->Meta().tileCount = {float(kCells), float(kCells)};
    map->Meta().tileSize = {isometric ? 64.0f : 32.0f, 32.0f};
    if (orientation == tiled::Orientation::Hexagonal)
    {
        map->Meta().staggerAxis = tiled::StaggerAxis::Y;
        map->Meta().staggerIndex = tiled::StaggerIndex::Odd;
        map->Meta().hexSideLength = 16.0f;
    }
    tiled::TilesetData tileset;
    tileset.firstGid = 1;
    tileset.lastGid = kWall;
    tileset.tileSize = map->Meta().tileSize;
    for (std::uint32_t gid = kGrass; gid <= kWall; ++gid) tileset.tiles[gid] = Tile(gid);
    tileset.tiles[kMud].runtimeFlags.slowMultiplier = 0.5f;
    tileset.tiles[kThorns].runtimeFlags.damage = 10.0f;
    tileset.tiles[kSpikes].runtimeFlags.damage = 100.0f;
    tileset.tiles[kSpring].runtimeFlags.damage = -20.0f;
    tileset.tiles[kRock].runtimeFlags = {.collidable = true, .breakable = true};
    tileset.tiles[kWall].runtimeFlags.collidable = true;
    const std::pair<Gid, const char*> ledges[] = {
        {kLedge, nullptr}, {kLedgeUp, "up"}, {kLedgeLeft, "left"}, {kLedgeRight, "right"}};
    for (const auto& [gid, direction] : ledges)
    {
        tileset.tiles[gid].runtimeFlags = {.collidable = true, .oneWay = true};
        if (direction != nullptr)
            tileset.tiles[gid].properties.SetProperties(
                {{"one_way_direction", "", tiled::PropertyType::String, std::string(direction)}});
    }
    map->Tilesets().push_back(tileset);
    return map;
}

// A tile layer filled with `gid` (0 leaves it empty).
inline tiled::LayerData& AddLayer(tiled::MapRuntime& map, std::uint32_t gid)
{
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Tile;
    layer.tileLayer.tiles.assign(std::size_t(kCells) * kCells, tiled::TileInstance{gid, 0});
    map.Layers().push_back(std::move(layer));
    return map.Layers().back();
}

inline void SetCell(tiled::LayerData& layer, int column, int row, std::uint32_t gid, std::uint8_t flips = 0)
{
    layer.tileLayer.tiles[std::size_t(row) * kCells + std::size_t(column)] = {gid, flips};
}

// Map pixels of a point given in cell coordinates (column, row along the map's axes; fractions inside cells).
inline Vector2 CellPoint(const tiled::MapRuntime& map, float column, float row)
{
    const Vector2 tile = map.Meta().tileSize;
    if (map.Meta().orientation == tiled::Orientation::Isometric)
        return {(column - row) * 0.5f * tile.x, (column + row) * 0.5f * tile.y};
    return {column * tile.x, row * tile.y};
}

// The inverse of CellPoint.
inline Vector2 CellCoordinates(const tiled::MapRuntime& map, Vector2 pixels)
{
    const Vector2 tile = map.Meta().tileSize;
    if (map.Meta().orientation == tiled::Orientation::Isometric)
    {
        const float across = pixels.x / (0.5f * tile.x);
        const float down = pixels.y / (0.5f * tile.y);
        return {0.5f * (down + across), 0.5f * (down - across)};
    }
    return {pixels.x / tile.x, pixels.y / tile.y};
}

class GroundWorld
{
  public:
    explicit GroundWorld(std::shared_ptr<tiled::MapRuntime> model) : map(std::move(model))
    {
        world.Init({0.0f, 0.0f});
        ecs::Registry& registry = world.Registry();
        mapEntity = world.CreateEntity();
        registry.get<SpriteComponent>(mapEntity).visible = false;
        registry.emplace<TilemapComponent>(mapEntity).map = map;
        RebuildTilemapCollision(world, mapEntity);
        player = MakePlayer();
    }

    // Places the player's feet centre on the point given in cell coordinates.
    void PutFeetAt(float column, float row)
    {
        const Vector2 pixels = CellPoint(*map, column, row);
        const Vector2 feet{pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
        world.TeleportEntity(player, feet - world.Registry().get<BoxColliderComponent>(player).offset, 0.0f);
    }

    // The feet centre in cell coordinates.
    Vector2 FeetCell() const
    {
        const ecs::Registry& registry = world.Registry();
        const Vector2 feet =
            registry.get<TransformComponent>(player).position + registry.get<BoxColliderComponent>(player).offset;
        return CellCoordinates(*map, {feet.x * kPixelsPerUnit, feet.y * kPixelsPerUnit});
    }

    Vector2 Position() const
    {
        return world.Registry().get<TransformComponent>(player).position;
    }

    // `frames` frames in the game's order with the move held; the dash pressed in the first when asked.
    void Run(int frames, Vector2 move, bool dash = false)
    {
        ecs::Registry& registry = world.Registry();
        for (int frame = 0; frame < frames; ++frame)
        {
            auto& intent = registry.get<InputIntentComponent>(player);
            intent.move = move;
            intent.dash.pressed = dash && frame == 0;
            DashSystem(registry, kDt);
            GroundSystem(registry);
            MovementSystem(registry);
            HealthSystem(world, kDt);
            world.Step(kDt, 4);
            BreakableTilesSystem(world);
        }
    }

    std::shared_ptr<tiled::MapRuntime> map;
    World world;
    ecs::Entity mapEntity = ecs::null;
    ecs::Entity player = ecs::null;

  private:
    // The player's body, collider, walk and dash as the game's entry point sets them.
    ecs::Entity MakePlayer()
    {
        ecs::Registry& registry = world.Registry();
        const ecs::Entity entity = world.CreateEntity();
        registry.get<BoundsComponent>(entity).size = {3.2f, 3.0f};
        registry.emplace<InputIntentComponent>(entity);
        registry.emplace<MovementComponent>(entity).speed = 4.0f;
        auto& dash = registry.emplace<DashComponent>(entity);
        dash.speed = 11.0f;
        dash.duration = 0.14f;
        dash.cooldown = 0.45f;
        auto& body = registry.emplace<Rigidbody2DComponent>(entity);
        body.gravityScale = 0.0f;
        auto& collider = registry.emplace<BoxColliderComponent>(entity);
        collider.size = {0.35f, 0.15f};
        collider.offset = {0.0f, 1.21f};
        registry.emplace<PlayerTag>(entity);
        registry.emplace<GroundContactComponent>(entity);
        registry.emplace<TileBreakerComponent>(entity);
        registry.emplace<HealthComponent>(entity).respawnPoint = {1.0f, 1.0f};
        world.CreatePhysicsBody(entity);
        return entity;
    }
};

} // namespace ground_world
