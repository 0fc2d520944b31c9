// tile_collision_bench.cpp: building the tile colliders of the 1024² and 2048² benchmark maps, as they come (only
// the tiles with their own collision shapes collide) and with every layer collidable (the greedy merge at full load).
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

std::shared_ptr<tiled::MapRuntime> LoadBenchMap(benchmark::State& state, int size)
{
    const std::filesystem::path directory = bench_maps::Directory();
    if (directory.empty())
    {
        state.SkipWithError("no benchmark maps: ../shared/bench/gen_tmx.py is not beside the repository");
        return nullptr;
    }
    bench_maps::OpenHeadlessWindow(320, 240);
    const std::string path = (directory / ("ortho_" + std::to_string(size) + "_zlib.tmx")).string();
    return tiled::Importer(ResourceManager::Instance()).LoadFromFile(path);
}

void BuildColliders(benchmark::State& state, bool everyLayerCollidable)
{
    auto map = LoadBenchMap(state, int(state.range(0)));
    if (!map) return;
    if (everyLayerCollidable)
        for (tiled::LayerData& layer : map->Layers()) layer.runtimeFlags.collidable = true;
    World world;
    world.Init({0.0f, 0.0f});
    const ecs::Entity mapEntity = world.CreateEntity();
    world.Registry().emplace<TilemapComponent>(mapEntity).map = map;
    for (auto _ : state) RebuildTilemapCollision(world, mapEntity); // each run also destroys the previous set
    state.counters["colliders"] = double(world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.size());
}

void BM_CollisionShapesOnly(benchmark::State& state)
{
    BuildColliders(state, false);
}

void BM_EveryLayerCollidable(benchmark::State& state)
{
    BuildColliders(state, true);
}

} // namespace

BENCHMARK(BM_CollisionShapesOnly)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EveryLayerCollidable)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(2);
