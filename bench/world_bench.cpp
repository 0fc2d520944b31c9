// world_bench.cpp: Tiled worlds and doors. What loading one 256² neighbour costs (reading, colliders), the frames of
// a walk across a 10 x 10 world of 256² maps against standing in one of them, a door from one 256² map into another
// (its trigger to the first frame drawn there), and the memory a world of 10,000 maps of 100 x 100 holds against
// one such map played alone. Every case runs in its own process (run_apart.h), so its peak_MiB is its own. Costs
// named _cpu_ms are this thread's CPU time, which other work on a busy machine does not stretch; the rest is wall
// time.
#include "app/asset_reload.h"
#include "app/map_travel.h"
#include "app/world_stream.h"
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "render/renderer_system.h"
#include "render/view_bounds.h"
#include "run_apart.h"
#include "systems/trigger_system.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"
#include "tiled/world_file.h"
#include "world_maps.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr float kZoom = 0.5f;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kWalkingSpeed = 4.0f; // world units a second, as the game's player walks

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double CpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, int percent)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * std::size_t(percent) / 100)];
}

double Median(const std::vector<double>& values)
{
    return Percentile(values, 50);
}

double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// Runs measure(source, folder) once, in a child process with the headless window open: `source` holds the
// generator's maps, `folder` is made empty for the case beside them and removed after it.
template <class Measure> void RunCase(benchmark::State& state, const std::string& folderName, Measure measure)
{
    const fs::path source = world_maps::SourceDirectory();
    if (source.empty())
    {
        state.SkipWithError("no benchmark maps: ../shared/bench/gen_tmx.py is not beside the repository");
        return;
    }
    for (auto _ : state)
    {
        run_apart::Run(state, [&] {
            bench_maps::OpenHeadlessWindow(kScreenWidth, kScreenHeight);
            const fs::path folder = world_maps::MakeFolder(source, folderName);
            run_apart::Figures figures = measure(source, folder);
            fs::remove_all(folder);
            return figures;
        });
    }
}

float MapUnits(int cells)
{
    return float(cells) * world_maps::kTilePixels / kPixelsPerUnit;
}

// A player as the game makes one for the physics and the sensors: a small box at its feet on its own body.
ecs::Entity CreatePlayer(World& world, Vector2 position)
{
    const ecs::Entity player = world.CreateEntity();
    ecs::Registry& registry = world.Registry();
    registry.get<TransformComponent>(player).position = position;
    registry.get<BoundsComponent>(player).size = {3.2f, 3.0f};
    registry.emplace<Rigidbody2DComponent>(player).gravityScale = 0.0f;
    registry.emplace<BoxColliderComponent>(player).size = {0.35f, 0.15f};
    registry.emplace<SensorContactsComponent>(player);
    world.CreatePhysicsBody(player);
    return player;
}

// A map played alone, as the game starts on one: its entity at the origin, with its colliders.
ecs::Entity PlayMap(World& world, const tiled::Importer& importer, const fs::path& path)
{
    const ecs::Entity mapEntity = world.CreateEntity();
    world.Registry().get<SpriteComponent>(mapEntity).visible = false;
    world.Registry().emplace<TilemapComponent>(mapEntity).map = importer.LoadFromFile(path.string());
    RebuildTilemapCollision(world, mapEntity);
    return mapEntity;
}

Camera2D CameraOn(const World& world, ecs::Entity player)
{
    const Vector2 target = world.Registry().get<TransformComponent>(player).position;
    return {{kScreenWidth / 2.0f, kScreenHeight / 2.0f},
            {target.x * kPixelsPerUnit, target.y * kPixelsPerUnit},
            0.0f,
            kZoom};
}

void Draw(World& world, ecs::Entity player)
{
    BeginDrawing();
    RendererSystem(world.Registry(), CameraOn(world, player), false);
    EndDrawing();
}

// Milliseconds of each frame of a run, and of its parts.
struct FrameTimes
{
    std::vector<double> frames;
    std::vector<double> framesCpu;
    std::vector<double> steps;        // the physics step, which pairs a new map's colliders the frame after it comes
    std::vector<double> streamingCpu; // the world's update: loading and unloading maps
    std::vector<double> drawing;
    std::vector<double> loadFrames; // whole frames in which a map was on its way in, came or went
    std::vector<double> loadFramesCpu;
    std::vector<double> loadStreamingCpu; // the world's update in those frames
    std::size_t mostMaps = 0;             // loaded at once
};

run_apart::Figures Summary(const FrameTimes& times)
{
    return {{"frames", double(times.frames.size())},
            {"frame_ms", Median(times.frames)},
            {"frame_p99_ms", Percentile(times.frames, 99)},
            {"worst_frame_ms", Worst(times.frames)},
            {"frame_cpu_ms", Median(times.framesCpu)},
            {"worst_frame_cpu_ms", Worst(times.framesCpu)},
            {"step_ms", Median(times.steps)},
            {"worst_step_ms", Worst(times.steps)},
            {"draw_ms", Median(times.drawing)},
            {"load_stream_cpu_ms", Median(times.loadStreamingCpu)},
            {"worst_stream_cpu_ms", Worst(times.streamingCpu)},
            {"load_frames", double(times.loadFrames.size())},
            {"worst_load_frame_ms", Worst(times.loadFrames)},
            {"worst_load_frame_cpu_ms", Worst(times.loadFramesCpu)},
            {"most_maps", double(times.mostMaps)}};
}

// One frame as the game runs it: physics and sensors, the world around the camera, drawing.
void RunFrame(World& world, ecs::Entity player, WorldStream* stream, int frame, FrameTimes& times)
{
    const auto start = Clock::now();
    const double startCpu = CpuMilliseconds();
    world.Step(kFrameTime, 4);
    TriggerSystem(world.Registry(), frame);
    times.steps.push_back(MillisecondsSince(start));
    const std::size_t loaded = stream != nullptr ? stream->Loaded().size() : 0;
    const bool arriving = stream != nullptr && stream->Arriving();
    const double streamed = CpuMilliseconds();
    if (stream != nullptr) stream->Update(ComputeCameraWorldBounds(CameraOn(world, player)));
    times.streamingCpu.push_back(CpuMilliseconds() - streamed);
    const auto drawn = Clock::now();
    Draw(world, player);
    times.drawing.push_back(MillisecondsSince(drawn));
    times.frames.push_back(MillisecondsSince(start));
    times.framesCpu.push_back(CpuMilliseconds() - startCpu);
    if (stream == nullptr) return;
    times.mostMaps = std::max(times.mostMaps, stream->Loaded().size());
    if (!arriving && !stream->Arriving() && stream->Loaded().size() == loaded) return;
    times.loadFrames.push_back(times.frames.back());
    times.loadFramesCpu.push_back(times.framesCpu.back());
    times.loadStreamingCpu.push_back(times.streamingCpu.back());
}

// Walks east from `from` (world units) for `distance` units at `speed` units a second: the body is moved each frame,
// as walking moves it, through whatever collides.
FrameTimes Walk(World& world, ecs::Entity player, WorldStream& stream, Vector2 from, float distance, float speed)
{
    FrameTimes times;
    const float step = speed * kFrameTime;
    for (int frame = 0; float(frame) * step < distance; ++frame)
    {
        world.TeleportEntity(player, {from.x + float(frame) * step, from.y}, 0.0f);
        RunFrame(world, player, &stream, frame, times);
    }
    return times;
}

// CPU milliseconds of the parts of one load of a map as a world map, its first physics step and its unloading.
struct LoadCost
{
    double read = 0.0;
    double colliders = 0.0;
    double firstStep = 0.0;
    double unload = 0.0;
    std::size_t colliderCount = 0;
};

LoadCost TimeOneLoad(World& world, const tiled::Importer& importer, const fs::path& path)
{
    const double start = CpuMilliseconds();
    auto map = importer.LoadFromFile(path.string());
    const double read = CpuMilliseconds();
    const ecs::Entity entity = world.CreateEntity();
    auto& tilemap = world.Registry().emplace<TilemapComponent>(entity);
    tilemap.map = std::move(map);
    RebuildTilemapCollision(world, entity);
    const double built = CpuMilliseconds();
    world.Step(kFrameTime, 4);
    const double stepped = CpuMilliseconds();
    const std::size_t colliders = tilemap.colliderEntities.size();
    tilemap.map.reset();
    RebuildTilemapCollision(world, entity);
    world.DestroyEntity(entity);
    return {read - start, built - read, stepped - built, CpuMilliseconds() - stepped, colliders};
}

// One 256² map read and given its colliders as a world map is, ten times over: each part timed apart, then the
// first physics step with its colliders and its unloading.
void BM_NeighbourLoad(benchmark::State& state)
{
    const int cells = int(state.range(0));
    RunCase(state, "gloamreach_world_bench_load", [&](const fs::path& source, const fs::path& folder) {
        const fs::path path = world_maps::WriteMap(source, cells, folder, "field.tmx", "");
        const tiled::Importer importer(ResourceManager::Instance());
        World world;
        world.Init({0.0f, 0.0f});
        std::vector<double> reads, builds, loads, firstSteps, unloads;
        std::size_t colliders = 0;
        for (int i = 0; i < 10; ++i)
        {
            const LoadCost cost = TimeOneLoad(world, importer, path);
            reads.push_back(cost.read);
            builds.push_back(cost.colliders);
            loads.push_back(cost.read + cost.colliders);
            firstSteps.push_back(cost.firstStep);
            unloads.push_back(cost.unload);
            colliders = cost.colliderCount;
        }
        return run_apart::Figures{{"read_cpu_ms", Median(reads)},
                                  {"colliders_cpu_ms", Median(builds)},
                                  {"load_cpu_ms", Median(loads)},
                                  {"worst_load_cpu_ms", Worst(loads)},
                                  {"first_step_cpu_ms", Median(firstSteps)},
                                  {"unload_cpu_ms", Median(unloads)},
                                  {"colliders", double(colliders)}};
    });
}

// Walks along the middle row of a world of maps x maps 256² maps from its west edge to its east edge, at the game's
// walking speed or as fast as a dash (11 units a second).
void BM_WalkAcrossWorld(benchmark::State& state)
{
    const int cells = int(state.range(0));
    const int side = int(state.range(1));
    RunCase(state, "gloamreach_world_bench_walk", [&](const fs::path& source, const fs::path& folder) {
        const fs::path map = world_maps::WriteMap(source, cells, folder, "field.tmx", "");
        const fs::path worldPath = world_maps::WriteGridWorld(map, cells, side, side);
        const tiled::Importer importer(ResourceManager::Instance());
        World world;
        world.Init({0.0f, 0.0f});
        WorldStream stream(world, importer, ResourceManager::Instance(), tiled::ReadWorldFile(worldPath.string()));
        const Vector2 from{0.5f, MapUnits(cells) * (float(side / 2) + 0.5f)};
        const ecs::Entity player = CreatePlayer(world, from);
        stream.Update(ComputeCameraWorldBounds(CameraOn(world, player)));
        const FrameTimes times =
            Walk(world, player, stream, from, MapUnits(cells) * float(side) - 1.0f, float(state.range(2)));
        return Summary(times);
    });
}

// The same frames standing still in the middle of one 256² map played alone.
void BM_StandInOneMap(benchmark::State& state)
{
    const int cells = int(state.range(0));
    RunCase(state, "gloamreach_world_bench_stand", [&](const fs::path& source, const fs::path& folder) {
        const fs::path path = world_maps::WriteMap(source, cells, folder, "field.tmx", "");
        World world;
        world.Init({0.0f, 0.0f});
        PlayMap(world, tiled::Importer(ResourceManager::Instance()), path);
        const ecs::Entity player = CreatePlayer(world, {0.5f * MapUnits(cells), 0.5f * MapUnits(cells)});
        FrameTimes times;
        for (int frame = 0; frame < int(state.range(1)); ++frame) RunFrame(world, player, nullptr, frame, times);
        return Summary(times);
    });
}

// Moves the player onto `door` (world pixels) and runs the physics step and the sensors: the door it entered, if any.
std::optional<DoorComponent> StepOntoDoor(World& world, ecs::Entity player, Vector2 door, int frame)
{
    world.TeleportEntity(player, {door.x / kPixelsPerUnit, door.y / kPixelsPerUnit}, 0.0f);
    world.Step(kFrameTime, 4);
    TriggerSystem(world.Registry(), frame);
    for (const TriggerEvent& event : world.Registry().get<SensorContactsComponent>(player).events)
        if (event.door && event.type == TriggerEventType::Enter)
            return world.Registry().get<DoorComponent>(event.sensor);
    return std::nullopt;
}

// Two 256² maps, each with a door to the other's spawn "arrival": the player steps onto a door, and the time runs
// from the physics step that reports it to the end of the first frame drawn in the other map (loading it, putting
// it in place of the old one with its colliders, drawing), twenty times there and back.
void BM_DoorTransition(benchmark::State& state)
{
    const int cells = int(state.range(0));
    RunCase(state, "gloamreach_world_bench_door", [&](const fs::path& source, const fs::path& folder) {
        const float middle = 0.5f * float(cells) * world_maps::kTilePixels;
        const Vector2 door{middle + 300.0f, middle};
        for (const auto& [name, other] : {std::pair{"a.tmx", "b.tmx"}, std::pair{"b.tmx", "a.tmx"}})
            world_maps::WriteMap(source, cells, folder, name,
                                 world_maps::SpawnObject(1, "arrival", middle, middle) +
                                     world_maps::DoorObject(2, door.x, door.y, 32.0f, other, "arrival"));
        const tiled::Importer importer(ResourceManager::Instance());
        World world;
        world.Init({0.0f, 0.0f});
        const ecs::Entity mapEntity = PlayMap(world, importer, folder / "a.tmx");
        std::shared_ptr<tiled::MapRuntime> current = world.Registry().get<TilemapComponent>(mapEntity).map;
        const MapReloadTarget target{
            &world, mapEntity, &current, &importer, &ResourceManager::Instance(), current->Meta().mapPath};
        const ecs::Entity player = CreatePlayer(world, {middle / kPixelsPerUnit, middle / kPixelsPerUnit});
        std::vector<double> transitions, changes;
        for (int frame = 0; transitions.size() < 20 && frame < 200; ++frame)
        {
            const std::optional<DoorComponent> entered = StepOntoDoor(world, player, door, frame);
            if (!entered) continue;
            const auto start = Clock::now();
            const double startCpu = CpuMilliseconds();
            EnterThroughDoor(target, player, PlanDoorArrival(importer, current, *entered));
            TriggerSystem(world.Registry(), frame); // where the player arrives counts as touched, as in the game
            changes.push_back(CpuMilliseconds() - startCpu);
            Draw(world, player);
            transitions.push_back(MillisecondsSince(start));
        }
        return run_apart::Figures{{"doors", double(transitions.size())},
                                  {"transition_ms", Median(transitions)},
                                  {"worst_transition_ms", Worst(transitions)},
                                  {"map_change_cpu_ms", Median(changes)}};
    });
}

// A world of side x side copies of the 100² map, its "start" spawn in the middle map: the game's start (the world
// read, the start found, the maps around it), then a walk east across five maps. Against the same frames standing
// in one such map played alone (BM_StandInOneMap/size:100).
void BM_WorldOfSmallMaps(benchmark::State& state)
{
    const int cells = int(state.range(0));
    const int side = int(state.range(1));
    RunCase(state, "gloamreach_world_bench_small_maps", [&](const fs::path& source, const fs::path& folder) {
        const fs::path map = world_maps::WriteMap(source, cells, folder, "field.tmx", "");
        const fs::path worldPath = world_maps::WriteGridWorld(map, cells, side, side);
        const float middle = 0.5f * float(cells) * world_maps::kTilePixels;
        const std::string centre = std::to_string(side / 2);
        fs::remove(folder / ("field_" + centre + "_" + centre + ".tmx"));
        world_maps::WriteMap(source, cells, folder, "field_" + centre + "_" + centre + ".tmx",
                             world_maps::SpawnObject(1, "start", middle, middle));
        const auto start = Clock::now();
        const tiled::Importer importer(ResourceManager::Instance());
        World world;
        world.Init({0.0f, 0.0f});
        WorldStream stream(world, importer, ResourceManager::Instance(), tiled::ReadWorldFile(worldPath.string()));
        const std::optional<Vector2> spawn = stream.StartSpawn();
        const ecs::Entity player = CreatePlayer(world, spawn.value_or(Vector2{0.0f, 0.0f}));
        stream.Update(ComputeCameraWorldBounds(CameraOn(world, player)));
        const double startMs = MillisecondsSince(start);
        const FrameTimes times = Walk(world, player, stream, world.Registry().get<TransformComponent>(player).position,
                                      5.0f * MapUnits(cells), kWalkingSpeed);
        run_apart::Figures figures = Summary(times);
        figures["start_ms"] = startMs;
        figures["found_start"] = spawn ? 1.0 : 0.0;
        return figures;
    });
}

} // namespace

BENCHMARK(BM_NeighbourLoad)->ArgName("size")->Arg(256)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAcrossWorld)
    ->ArgNames({"size", "maps", "speed"})
    ->Args({256, 10, 4})
    ->Args({256, 10, 11})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_StandInOneMap)
    ->ArgNames({"size", "frames"})
    ->Args({256, 1200})
    ->Args({100, 1200})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_DoorTransition)->ArgName("size")->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldOfSmallMaps)->ArgNames({"size", "maps"})->Args({100, 100})->Iterations(1)->Unit(benchmark::kSecond);
