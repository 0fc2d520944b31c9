// tile_collision_bench.cpp: building the tile colliders of the 1024² and 2048² benchmark maps, as they come (only
// the tiles with their own collision shapes collide) and with their dense ground layer collidable too; rebuilding
// them twice in place, before and after a step; and quitting before the first step.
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

// What each run times in a fresh world whose colliders were just built (untimed, as the game does at start-up).
enum class Timed
{
    Build,             // the build itself
    RebuildTwice,      // two rebuilds in place before any step: twice Build when destroying is linear too
    RebuildTwiceAfterStep,
    Quit,              // the world going before its first step, as quitting at once does
};

void BuildColliders(benchmark::State& state, bool groundCollidable, Timed timed = Timed::Build)
{
    auto map = LoadBenchMap(state, int(state.range(0)));
    if (!map) return;
    if (groundCollidable) map->Layers().front().runtimeFlags.collidable = true;
    std::size_t colliders = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        world->Init({0.0f, 0.0f});
        const ecs::Entity mapEntity = world->CreateEntity();
        world->Registry().emplace<TilemapComponent>(mapEntity).map = map;
        if (timed != Timed::Build) RebuildTilemapCollision(*world, mapEntity);
        if (timed == Timed::RebuildTwiceAfterStep) world->Step(1.0f / 60.0f, 4);
        state.ResumeTiming();

        if (timed == Timed::Quit) world.reset();
        else RebuildTilemapCollision(*world, mapEntity);
        if (timed == Timed::RebuildTwice || timed == Timed::RebuildTwiceAfterStep)
            RebuildTilemapCollision(*world, mapEntity);

        state.PauseTiming();
        if (world) colliders = world->Registry().get<TilemapComponent>(mapEntity).colliderEntities.size();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["colliders"] = double(colliders);
}

// Only the tiles with their own collision shapes collide: one box per shape.
void BM_ShapedTiles(benchmark::State& state)
{
    BuildColliders(state, false);
}

// The dense ground layer marked collidable as well: the greedy merge at full load.
void BM_GroundLayerCollidable(benchmark::State& state)
{
    BuildColliders(state, true);
}

} // namespace

void BM_RebuildTwiceBeforeAStep(benchmark::State& state)
{
    BuildColliders(state, false, Timed::RebuildTwice);
}

void BM_RebuildTwiceAfterAStep(benchmark::State& state)
{
    BuildColliders(state, false, Timed::RebuildTwiceAfterStep);
}

void BM_QuitBeforeTheFirstStep(benchmark::State& state)
{
    BuildColliders(state, state.range(1) != 0, Timed::Quit);
}

BENCHMARK(BM_ShapedTiles)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroundLayerCollidable)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildTwiceBeforeAStep)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildTwiceAfterAStep)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuitBeforeTheFirstStep)->Args({2048, 0})->Args({2048, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
