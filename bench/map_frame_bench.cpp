// map_frame_bench.cpp: one game frame (physics step and drawing, as the game runs them) on the 256² and 2048²
// benchmark maps, with and without collider outlines, with the 2048² map's ground layer collidable too, laid out
// as isometric, staggered and hexagonal maps, and with every cell mirrored. The view
// is the game's (1200 x 800 at zoom 0.5, around the player's start), which both maps fill; a frame of the large map
// should cost about what one of the small map does. Also: start-up to the first frame's end, and quitting.
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "render/renderer_system.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr float kZoom = 0.5f;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr Vector2 kPlayerStart{7.5f, 7.0f}; // world units: where the game puts its player

std::string MapPath(benchmark::State& state, int size)
{
    const std::filesystem::path directory = bench_maps::Directory();
    if (directory.empty())
    {
        state.SkipWithError("no benchmark maps: ../shared/bench/gen_tmx.py is not beside the repository");
        return {};
    }
    bench_maps::OpenHeadlessWindow(kScreenWidth, kScreenHeight);
    return (directory / ("ortho_" + std::to_string(size) + "_zlib.tmx")).string();
}

// The map with its colliders and a walking body, as the game sets them up.
struct LoadedMap
{
    std::unique_ptr<World> world = std::make_unique<World>();
    ecs::Entity mapEntity = ecs::null;
};

// The generator writes orthogonal maps only; the same cells are laid out as the editor's other orientations by
// changing the loaded map's grid: isometric, staggered with odd rows shifted, or hexagonal with rows shifted and
// 8-pixel sides.
void Reorient(tiled::MapRuntime& map, tiled::Orientation orientation)
{
    tiled::MapRuntime::Metadata& meta = map.Meta();
    meta.orientation = orientation;
    if (orientation != tiled::Orientation::Hexagonal && orientation != tiled::Orientation::Staggered) return;
    meta.staggerAxis = tiled::StaggerAxis::Y;
    meta.staggerIndex = tiled::StaggerIndex::Odd;
    if (orientation == tiled::Orientation::Hexagonal) meta.hexSideLength = 8.0f;
}

// Every non-empty cell of every tile layer mirrored left to right, as the editor's flip button leaves it.
void MirrorEveryCell(tiled::MapRuntime& map)
{
    for (tiled::LayerData& layer : map.Layers())
        for (tiled::TileInstance& cell : layer.tileLayer.tiles)
            if (cell.gid != 0) cell.flipFlags |= tiled::kFlipHorizontal;
}

LoadedMap Load(const std::string& path, bool groundCollidable,
               tiled::Orientation orientation = tiled::Orientation::Orthogonal, bool mirrored = false)
{
    LoadedMap loaded;
    World& world = *loaded.world;
    world.Init({0.0f, 0.0f});
    auto map = tiled::Importer(ResourceManager::Instance()).LoadFromFile(path);
    Reorient(*map, orientation);
    if (mirrored) MirrorEveryCell(*map);
    if (groundCollidable) map->Layers().front().runtimeFlags.collidable = true;
    loaded.mapEntity = world.CreateEntity();
    world.Registry().get<SpriteComponent>(loaded.mapEntity).visible = false;
    world.Registry().emplace<TilemapComponent>(loaded.mapEntity).map = map;
    RebuildTilemapCollision(world, loaded.mapEntity);

    const ecs::Entity player = world.CreateEntity();
    world.Registry().get<TransformComponent>(player).position = kPlayerStart;
    world.Registry().get<BoundsComponent>(player).size = {3.2f, 3.0f};
    world.Registry().emplace<Rigidbody2DComponent>(player).gravityScale = 0.0f;
    world.Registry().emplace<BoxColliderComponent>(player).size = {0.35f, 0.15f};
    world.CreatePhysicsBody(player);
    return loaded;
}

void RunFrame(World& world, bool outlines)
{
    const Camera2D camera{{kScreenWidth / 2.0f, kScreenHeight / 2.0f},
                          {kPlayerStart.x * kPixelsPerUnit, kPlayerStart.y * kPixelsPerUnit}, 0.0f, kZoom};
    world.Step(kFrameTime, 4);
    BeginDrawing();
    RendererSystem(world.Registry(), camera, outlines);
    EndDrawing();
}

// Arguments: map size, ground layer collidable (0/1), collider outlines (0/1).
void BM_Frame(benchmark::State& state)
{
    const std::string path = MapPath(state, int(state.range(0)));
    if (path.empty()) return;
    LoadedMap loaded = Load(path, state.range(1) != 0);
    const bool outlines = state.range(2) != 0;
    RunFrame(*loaded.world, outlines); // the first step pairs every new collider once; frames after it are timed
    for (auto _ : state) RunFrame(*loaded.world, outlines);
    state.counters["colliders"] =
        double(loaded.world->Registry().get<TilemapComponent>(loaded.mapEntity).colliderEntities.size());
}

// Arguments: map size, orientation (tiled::Orientation: 0 orthogonal, 1 isometric, 2 staggered, 3 hexagonal),
// every cell mirrored (0/1). A frame of the large map should cost about what one of the small map does, on every
// orientation, and mirrored tiles what plain ones do. Counter: draw calls per frame.
void BM_OrientedFrame(benchmark::State& state)
{
    const std::string path = MapPath(state, int(state.range(0)));
    if (path.empty()) return;
    LoadedMap loaded = Load(path, false, tiled::Orientation(state.range(1)), state.range(2) != 0);
    RunFrame(*loaded.world, false);
    for (auto _ : state) RunFrame(*loaded.world, false);
    state.counters["draw_calls"] = double(GetLastFrameDrawCalls());
}

// Load, colliders and the first frame; then quitting (the world going), timed apart.
void BM_StartAndQuit(benchmark::State& state)
{
    const std::string path = MapPath(state, int(state.range(0)));
    if (path.empty()) return;
    double quitSeconds = 0.0;
    for (auto _ : state)
    {
        LoadedMap loaded = Load(path, state.range(1) != 0);
        RunFrame(*loaded.world, true);
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        loaded.world.reset();
        quitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ResourceManager::Instance().UnloadAll();
        state.ResumeTiming();
    }
    state.counters["quit_ms"] = benchmark::Counter(1000.0 * quitSeconds, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_Frame)
    ->ArgNames({"size", "ground", "outlines"})
    ->Args({256, 0, 1})
    ->Args({2048, 0, 1})
    ->Args({256, 0, 0})
    ->Args({2048, 0, 0})
    ->Args({256, 1, 1})
    ->Args({2048, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrientedFrame)
    ->ArgNames({"size", "orientation", "mirrored"})
    ->ArgsProduct({{256, 2048}, {0, 1, 2, 3}, {0}})
    ->Args({256, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartAndQuit)
    ->ArgNames({"size", "ground"})
    ->Args({256, 0})
    ->Args({2048, 0})
    ->Args({2048, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
