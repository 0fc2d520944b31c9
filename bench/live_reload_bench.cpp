// live_reload_bench.cpp: what live reload costs. The idle watch per frame (inotify and polling), a reload of the
// game's own map and the frame that carries it, ten reloads of the 1024 x 1024 generated map against ten first loads,
// ten collider rebuilds against one, and a soak of 1,000 reloads of the game's map reporting memory and cache counts.
#include "app/asset_reload.h"
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "platform/file_watcher.h"
#include "render/renderer_system.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;

std::string GameMapPath()
{
    return (fs::path(GLOAMREACH_SOURCE_DIR) / "assets" / "maps" / "map.tmx").string();
}

// Resident memory of this process in KiB.
double ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// A world with the map entity and the map loaded and collided, as the game has it after start-up.
struct LoadedMap
{
    World world;
    ecs::Entity mapEntity = ecs::null;
    std::shared_ptr<tiled::MapRuntime> map;
    tiled::Importer importer{ResourceManager::Instance()};

    explicit LoadedMap(const std::string& path)
    {
        bench_maps::OpenHeadlessWindow(1200, 800);
        world.Init({0.0f, 0.0f});
        mapEntity = world.CreateEntity();
        world.Registry().get<SpriteComponent>(mapEntity).visible = false;
        map = importer.LoadFromFile(path);
        world.Registry().emplace<TilemapComponent>(mapEntity).map = map;
        RebuildTilemapCollision(world, mapEntity);
        world.Step(float(kFrameSeconds), 4);
    }
    MapReloadTarget Target(const std::string& path)
    {
        return {&world, mapEntity, &map, &importer, &ResourceManager::Instance(), path};
    }
};

// The game's files: the map and all it pulls in, the sheet and its image, the three sounds.
std::vector<std::string> GameFiles()
{
    bench_maps::OpenHeadlessWindow(1200, 800);
    const auto map = tiled::Importer(ResourceManager::Instance()).LoadFromFile(GameMapPath());
    std::vector<std::string> files = map->SourceFiles();
    const fs::path assets = fs::path(GLOAMREACH_SOURCE_DIR) / "assets";
    for (const char* name :
         {"Player.json", "Player.png", "audio/bgm_dog_world.ogg", "audio/dash.wav", "audio/footstep.wav"})
        files.push_back((assets / name).string());
    return files;
}

// One frame's check for changes when nothing changed; the clock advances a frame per call, so polling's stat pass
// (four a second) is spread over the frames as in the game.
void BM_IdleWatchPerFrame(benchmark::State& state)
{
    FileWatcher watcher(state.range(0) == 0 ? FileWatchMethod::Notify : FileWatchMethod::Poll);
    const std::vector<std::string> files = GameFiles();
    watcher.Watch(files);
    double now = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(watcher.TakeChanges(now));
        now += kFrameSeconds;
    }
    state.SetLabel(watcher.UsesNotify() ? "inotify" : "polling");
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_IdleWatchPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A save of the game's map: import, swap, collider rebuild, texture clean-up.
void BM_ReloadGameMap(benchmark::State& state)
{
    LoadedMap loaded(GameMapPath());
    const MapReloadTarget target = loaded.Target(GameMapPath());
    for (auto _ : state)
    {
        ReloadMap(target, {GameMapPath()});
        state.PauseTiming();
        loaded.world.Step(float(kFrameSeconds), 4);
        state.ResumeTiming();
    }
    state.counters["colliders"] =
        double(loaded.world.Registry().get<TilemapComponent>(loaded.mapEntity).colliderEntities.size());
}
BENCHMARK(BM_ReloadGameMap)->Unit(benchmark::kMillisecond);

// The frame that carries a reload of the game's map: the reload, the physics step and the whole drawing.
void BM_FrameWithGameMapReload(benchmark::State& state)
{
    LoadedMap loaded(GameMapPath());
    const MapReloadTarget target = loaded.Target(GameMapPath());
    Camera2D camera{{600.0f, 400.0f}, {750.0f, 700.0f}, 0.0f, 0.5f};
    for (auto _ : state)
    {
        ReloadMap(target, {GameMapPath()});
        loaded.world.Step(float(kFrameSeconds), 4);
        BeginDrawing();
        RendererSystem(loaded.world.Registry(), camera, true);
        EndDrawing();
    }
}
BENCHMARK(BM_FrameWithGameMapReload)->Unit(benchmark::kMillisecond);

std::string LargeMapPath(benchmark::State& state)
{
    const fs::path directory = bench_maps::Directory();
    if (directory.empty())
    {
        state.SkipWithError("no benchmark maps: ../shared/bench/gen_tmx.py is not beside the repository");
        return {};
    }
    return (directory / "ortho_1024_zlib.tmx").string();
}

// Ten first loads of the 1024 x 1024 map (import and colliders into a fresh world) against ten reloads of it.
void BM_FirstLoad1024(benchmark::State& state)
{
    const std::string path = LargeMapPath(state);
    if (path.empty()) return;
    for (auto _ : state)
    {
        LoadedMap loaded(path);
        benchmark::DoNotOptimize(loaded.map.get());
        state.PauseTiming();
        UnloadUnusedMapTextures(ResourceManager::Instance(), nullptr); // a first load finds no texture cached
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLoad1024)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Reload1024(benchmark::State& state)
{
    const std::string path = LargeMapPath(state);
    if (path.empty()) return;
    LoadedMap loaded(path);
    const MapReloadTarget target = loaded.Target(path);
    for (auto _ : state)
    {
        ReloadMap(target, {path});
        state.PauseTiming();
        loaded.world.Step(float(kFrameSeconds), 4); // the game steps between two saves
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Reload1024)->Iterations(10)->Unit(benchmark::kMillisecond);

// Collider rebuilds of the 1024 x 1024 map with its ground layer collidable, in place with a step between, as reloads
// do them: run with 1 and with 10 rebuilds; linear rebuilds make the second ten times the first.
void BM_ColliderRebuilds1024(benchmark::State& state)
{
    const std::string path = LargeMapPath(state);
    if (path.empty()) return;
    LoadedMap loaded(path);
    loaded.map->Layers().front().runtimeFlags.collidable = true;
    for (auto _ : state)
    {
        for (int rebuild = 0; rebuild < state.range(0); ++rebuild)
        {
            RebuildTilemapCollision(loaded.world, loaded.mapEntity);
            state.PauseTiming();
            loaded.world.Step(float(kFrameSeconds), 4);
            state.ResumeTiming();
        }
    }
    state.counters["colliders"] =
        double(loaded.world.Registry().get<TilemapComponent>(loaded.mapEntity).colliderEntities.size());
}
BENCHMARK(BM_ColliderRebuilds1024)->Arg(1)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

// 1,000 reloads of the game's map: memory and the resource manager's counts after the first and after the last.
void BM_Soak1000GameMapReloads(benchmark::State& state)
{
    LoadedMap loaded(GameMapPath());
    const MapReloadTarget target = loaded.Target(GameMapPath());
    ResourceManager& resources = ResourceManager::Instance();
    for (auto _ : state)
    {
        ReloadMap(target, {GameMapPath()});
        const double firstKiB = ResidentKiB();
        const ResourceManager::Counts first = resources.CachedCounts();
        const std::size_t firstBodies =
            std::size_t(loaded.world.Registry().get<TilemapComponent>(loaded.mapEntity).colliderEntities.size());
        for (int reload = 1; reload < 1000; ++reload)
        {
            ReloadMap(target, {GameMapPath()});
            loaded.world.Step(float(kFrameSeconds), 4);
        }
        const ResourceManager::Counts last = resources.CachedCounts();
        state.counters["rss_first_KiB"] = firstKiB;
        state.counters["rss_last_KiB"] = ResidentKiB();
        state.counters["textures_first"] = double(first.textures);
        state.counters["textures_last"] = double(last.textures);
        state.counters["colliders_first"] = double(firstBodies);
        state.counters["colliders_last"] =
            double(loaded.world.Registry().get<TilemapComponent>(loaded.mapEntity).colliderEntities.size());
    }
}
BENCHMARK(BM_Soak1000GameMapReloads)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
