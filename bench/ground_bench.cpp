// ground_bench.cpp: the frame cost of the ground's systems (GroundSystem, MovementSystem, HealthSystem, the physics
// step with its contact rules, BreakableTilesSystem) on a 256 x 256 map full of mud, thorns, rocks or one-way
// ledges, against the same map whose tiles set none of those properties. The player walks along a corridor between
// rows of solid cells (every fourth row), pressed against the row above it. Report the ratio of each to Plain.
#include "ecs/components.h"
#include "ecs/world.h"
#include "systems/breakable_tiles_system.h"
#include "systems/dash_system.h"
#include "systems/ground_system.h"
#include "systems/health_system.h"
#include "systems/movement_system.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kCells = 256;
constexpr float kDt = 1.0f / 60.0f;

enum Gid : std::uint32_t
{
    kGrass = 1,
    kMud = 2,    // slow_multiplier 0.5
    kThorns = 3, // damage 0.001: hurts, never kills within a run
    kWall = 4,   // collidable
    kRock = 5,   // collidable, breakable
    kLedge = 6,  // collidable, one_way
};

std::shared_ptr<tiled::MapRuntime> MakeMap(std::uint32_t ground, std::uint32_t rows)
{
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().renderOrder = tiled::RenderOrder::RightDown;
    map->Meta().tileCount = {float(kCells), float(kCells)};
    map->Meta().tileSize = {32.0f, 32.0f};
    tiled::TilesetData tileset;
    tileset.firstGid = 1;
    tileset.lastGid = kLedge;
    tileset.tileSize = {32.0f, 32.0f};
    for (std::uint32_t gid = kGrass; gid <= kLedge; ++gid)
    {
        tiled::TileData tile;
        tile.id = gid - 1;
        tile.gid = gid;
        tileset.tiles[gid] = tile;
    }
    tileset.tiles[kMud].runtimeFlags.slowMultiplier = 0.5f;
    tileset.tiles[kThorns].runtimeFlags.damage = 0.001f;
    tileset.tiles[kWall].runtimeFlags.collidable = true;
    tileset.tiles[kRock].runtimeFlags = {.collidable = true, .breakable = true};
    tileset.tiles[kLedge].runtimeFlags = {.collidable = true, .oneWay = true};
    map->Tilesets().push_back(tileset);
    tiled::LayerData base;
    base.tileLayer.tiles.assign(std::size_t(kCells) * kCells, tiled::TileInstance{ground, 0});
    map->Layers().push_back(base);
    tiled::LayerData solid;
    solid.tileLayer.tiles.assign(std::size_t(kCells) * kCells, tiled::TileInstance{});
    for (int row = 3; row < kCells; row += 4)
        for (int column = 0; column < kCells; ++column)
            solid.tileLayer.tiles[std::size_t(row) * kCells + std::size_t(column)] = {rows, 0};
    map->Layers().push_back(solid);
    return map;
}

ecs::Entity MakePlayer(World& world)
{
    ecs::Registry& registry = world.Registry();
    const ecs::Entity player = world.CreateEntity();
    registry.get<BoundsComponent>(player).size = {3.2f, 3.0f};
    registry.emplace<InputIntentComponent>(player).move = {1.0f, -0.2f};
    registry.emplace<MovementComponent>(player).speed = 4.0f;
    registry.emplace<DashComponent>(player);
    auto& body = registry.emplace<Rigidbody2DComponent>(player);
    body.gravityScale = 0.0f;
    auto& collider = registry.emplace<BoxColliderComponent>(player);
    collider.size = {0.35f, 0.15f};
    collider.offset = {0.0f, 1.21f};
    registry.emplace<GroundContactComponent>(player);
    registry.emplace<TileBreakerComponent>(player);
    registry.emplace<HealthComponent>(player);
    world.CreatePhysicsBody(player);
    return player;
}

// Feet in the corridor under row 3 (rows 4 to 6), at the map's left; walking right and a little up, so the feet
// press on row 3's cells from below, the side a one-way ledge holds.
constexpr Vector2 kStart{2.0f, 1.5f - 1.21f};

void BM_GroundFrame(benchmark::State& state, std::uint32_t ground, std::uint32_t rows)
{
    World world;
    world.Init({0.0f, 0.0f});
    const ecs::Entity mapEntity = world.CreateEntity();
    world.Registry().emplace<TilemapComponent>(mapEntity).map = MakeMap(ground, rows);
    RebuildTilemapCollision(world, mapEntity);
    const ecs::Entity player = MakePlayer(world);
    world.TeleportEntity(player, kStart, 0.0f);
    ecs::Registry& registry = world.Registry();
    int frame = 0;
    for (auto _ : state)
    {
        if (++frame % 600 == 0) world.TeleportEntity(player, kStart, 0.0f); // 10 s of walking stays on the map
        DashSystem(registry, kDt);
        GroundSystem(registry);
        MovementSystem(registry);
        HealthSystem(world, kDt);
        world.Step(kDt, 4);
        BreakableTilesSystem(world);
    }
    state.counters["health"] = registry.get<HealthComponent>(player).current;
}

// What one break costs: a dash's sweep over two cells in the middle of a 256-cell row of rocks, the row then built
// anew as two pieces; against rebuilding the whole map's colliders, the simple way it could be done instead.
void BM_Break(benchmark::State& state, bool wholeMap)
{
    int broken = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        world->Init({0.0f, 0.0f});
        const ecs::Entity mapEntity = world->CreateEntity();
        auto map = MakeMap(kGrass, kRock);
        world->Registry().emplace<TilemapComponent>(mapEntity).map = map;
        RebuildTilemapCollision(*world, mapEntity);
        const ecs::Entity row = world->Registry().get<TilemapComponent>(mapEntity).colliderEntities[1]; // row 7
        const BreakTouch touch{row, {40.96f, 2.3f, 0.6f, 0.2f}};
        state.ResumeTiming();
        if (wholeMap)
        {
            map->Layers()[1].tileLayer.tiles[7 * kCells + 128] = {}; // the rebuild reads every cell anyway
            RebuildTilemapCollision(*world, mapEntity);
        }
        else
            broken = breakable_tiles_system_detail::BreakTouched(*world, touch, {1.0f, 0.0f});
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["broken"] = broken;
}

} // namespace

BENCHMARK_CAPTURE(BM_Break, OneBlock, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Break, WholeMap, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroundFrame, Plain, kGrass, kWall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroundFrame, Mud, kMud, kWall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroundFrame, Thorns, kThorns, kWall)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroundFrame, Rocks, kGrass, kRock)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroundFrame, Ledges, kGrass, kLedge)->Unit(benchmark::kMicrosecond);
