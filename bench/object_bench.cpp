// object_bench.cpp: the frame cost of a 256 x 256 map full of solid and living objects (collidable rectangles,
// ellipses, concave polygons, polylines and tile objects, and objects with a "sheet"), against the same map without
// them, and against the same objects standing still (neither solid nor alive), which the renderer draws all the same:
// one game frame (the step's systems, the physics step, the animation and the drawing) of each, alternated, as the
// player walks along a corridor through them. Reports each one's median and worst frame (thread time) and ratios.
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "render/renderer_system.h"
#include "systems/animation_system.h"
#include "systems/breakable_tiles_system.h"
#include "systems/dash_system.h"
#include "systems/ground_system.h"
#include "systems/health_system.h"
#include "systems/map_entities.h"
#include "systems/movement_system.h"
#include "systems/trigger_system.h"
#include "tiled/importer.h"
#include "tiled/tile_collision_builder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr int kCells = 256;
constexpr int kCellPixels = 32;
constexpr int kBlockPixels = 64;     // one object in each 2 x 2 cells
constexpr int kCorridorBlockRow = 4; // the player walks along this row of blocks, which holds no object
constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr float kZoom = 0.5f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWalkFrames = 600; // 10 s of walking right, then back to the start
constexpr Vector2 kStart{0.64f, (kCorridorBlockRow * kBlockPixels + 32) / kPixelsPerUnit - 1.21f};

const std::string kSourceDir = GLOAMREACH_SOURCE_DIR;

// What a map holds besides its grass.
enum class Objects
{
    None,
    Still,   // every object drawn, none solid or alive
    Playing, // every object solid, one in six alive
};

// The object of the block at (column, row) of blocks: each kind in turn along a diagonal.
std::string ObjectXml(int id, int column, int row, Objects objects)
{
    const bool playing = objects == Objects::Playing;
    const std::string solid =
        playing ? R"(<properties><property name="collidable" type="bool" value="true"/></properties>)" : "";
    const int x = column * kBlockPixels + 8;
    const int y = row * kBlockPixels + 8;
    std::ostringstream xml;
    xml << "<object id=\"" << id << "\" x=\"" << x << "\" y=\"" << y << "\"";
    switch ((column + row) % 6)
    {
    case 0: // a turned box
        xml << " width=\"40\" height=\"24\" rotation=\"30\">" << solid;
        break;
    case 1:
        xml << " width=\"40\" height=\"30\">" << solid << "<ellipse/>";
        break;
    case 2: // a U, split into convex pieces
        xml << ">" << solid << R"(<polygon points="0,0 44,0 44,44 30,44 30,14 14,14 14,44 0,44"/>)";
        break;
    case 3:
        xml << ">" << solid << R"(<polyline points="0,0 14,30 28,0 44,30"/>)";
        break;
    case 4: // a tile object standing on its bottom edge, colliding with its tile's shape
        xml << " y=\"" << y + 32 << "\" gid=\"5\" width=\"32\" height=\"32\">" << solid;
        break;
    default: // alive, and solid
        if (!playing)
        {
            xml << " width=\"32\" height=\"32\">";
            break;
        }
        xml << " width=\"32\" height=\"32\"><properties><property name=\"collidable\" type=\"bool\" value=\"true\"/>"
            << "<property name=\"animation\" value=\"Blink\"/><property name=\"sheet\" type=\"file\" value=\""
            << kSourceDir << "/tests/data/alive/beacon.json\"/></properties>";
        break;
    }
    xml << "</object>\n";
    return xml.str();
}

// The map file: grass everywhere, and with objects an object layer with one object in every block of 2 x 2 cells
// but those of the corridor.
std::string WriteMap(Objects objects)
{
    std::ostringstream xml;
    xml << R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="256" height="256" tilewidth="32"
     tileheight="32" infinite="0">
 <tileset firstgid="1" name="blocks" tilewidth="16" tileheight="16" tilecount="8" columns="4">
  <image source=")"
        << kSourceDir << R"(/tests/data/render/blocks.png" width="64" height="32"/>
  <tile id="4"><objectgroup><object id="1" x="0" y="8" width="16" height="8"/></objectgroup></tile>
 </tileset>
 <layer id="1" name="Ground" width="256" height="256"><data encoding="csv">
)";
    for (int i = 0; i < kCells * kCells; ++i) xml << (i == 0 ? "" : ",") << "1";
    xml << "\n</data></layer>\n";
    if (objects != Objects::None)
    {
        xml << "<objectgroup id=\"2\" name=\"Objects\">\n";
        int id = 1;
        for (int row = 0; row < kCells * kCellPixels / kBlockPixels; ++row)
            for (int column = 0; column < kCells * kCellPixels / kBlockPixels; ++column)
                if (row != kCorridorBlockRow) xml << ObjectXml(id++, column, row, objects);
        xml << "</objectgroup>\n";
    }
    xml << "</map>\n";
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gloamreach_objects_bench_" + std::to_string(int(objects)) + ".tmx");
    std::ofstream(path) << xml.str();
    return path.string();
}

struct Game
{
    std::unique_ptr<World> world = std::make_unique<World>();
    ecs::Entity player = ecs::null;
    ecs::Entity mapEntity = ecs::null;
    int frame = 0;
};

ecs::Entity MakePlayer(World& world)
{
    ecs::Registry& registry = world.Registry();
    const ecs::Entity player = world.CreateEntity();
    registry.get<BoundsComponent>(player).size = {3.2f, 3.0f};
    registry.emplace<PlayerTag>(player);
    registry.emplace<InputIntentComponent>(player).move = {1.0f, 0.0f};
    registry.emplace<MovementComponent>(player).speed = 4.0f;
    registry.emplace<DashComponent>(player);
    registry.emplace<Rigidbody2DComponent>(player).gravityScale = 0.0f;
    auto& collider = registry.emplace<BoxColliderComponent>(player);
    collider.size = {0.35f, 0.15f};
    collider.offset = {0.0f, 1.21f};
    registry.emplace<SensorContactsComponent>(player);
    registry.emplace<GroundContactComponent>(player);
    registry.emplace<TileBreakerComponent>(player);
    registry.emplace<HealthComponent>(player);
    world.CreatePhysicsBody(player);
    return player;
}

Game Load(Objects objects)
{
    Game game;
    World& world = *game.world;
    world.Init({0.0f, 0.0f});
    game.mapEntity = world.CreateEntity();
    world.Registry().get<SpriteComponent>(game.mapEntity).visible = false;
    const std::string path = WriteMap(objects);
    world.Registry().emplace<TilemapComponent>(game.mapEntity).map =
        tiled::Importer(ResourceManager::Instance()).LoadFromFile(path);
    std::filesystem::remove(path);
    RebuildTilemapCollision(world, game.mapEntity);
    for (const std::string& problem : RebuildMapEntities(world, game.mapEntity, ResourceManager::Instance()))
        std::fprintf(stderr, "object sheet not loaded: %s\n", problem.c_str());
    game.player = MakePlayer(world);
    world.TeleportEntity(game.player, kStart, 0.0f);
    return game;
}

// The time this thread has run, in seconds: other programs sharing the machine do not count.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The two halves of a frame, in seconds of this thread's time.
struct FrameTimes
{
    double simulation = 0.0; // the step's systems, the physics step and the animation
    double drawing = 0.0;
};

// One frame as the game runs it.
FrameTimes RunFrame(Game& game)
{
    const double start = ThreadSeconds();
    World& world = *game.world;
    ecs::Registry& registry = world.Registry();
    if (++game.frame % kWalkFrames == 0) world.TeleportEntity(game.player, kStart, 0.0f);
    ClearTriggerEvents(registry);
    DashSystem(registry, kDt);
    GroundSystem(registry);
    MovementSystem(registry);
    HealthSystem(world, kDt);
    world.Step(kDt, 4);
    BreakableTilesSystem(world);
    TriggerSystem(registry, game.frame);
    AnimationSystem(registry, kDt);
    const double simulated = ThreadSeconds();
    const Vector2 eye =
        SpatialUtils::WorldToPixels(registry.get<TransformComponent>(game.player).position, kPixelsPerUnit);
    const Camera2D camera{{kScreenWidth / 2.0f, kScreenHeight / 2.0f}, eye, 0.0f, kZoom};
    BeginDrawing();
    RendererSystem(registry, camera, false);
    EndDrawing();
    return {simulated - start, ThreadSeconds() - simulated};
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

// Frame times of one map, seconds: whole frames and their halves.
struct Frames
{
    std::vector<double> whole;
    std::vector<double> simulation;
    std::vector<double> drawing;

    void Add(FrameTimes times)
    {
        whole.push_back(times.simulation + times.drawing);
        simulation.push_back(times.simulation);
        drawing.push_back(times.drawing);
    }
};

// Each iteration is one frame of each map, the plain one first. Counters: microseconds, and the objects map's
// figure over the plain one's (median and worst of whole frames; medians of the halves), and over the still one's:
// what making the objects solid and alive adds to drawing them.
void BM_ObjectsAgainstPlain(benchmark::State& state)
{
    bench_maps::OpenHeadlessWindow(kScreenWidth, kScreenHeight);
    Game plain = Load(Objects::None);
    Game still = Load(Objects::Still);
    Game full = Load(Objects::Playing);
    for (int warm = 0; warm < 5; ++warm) // the first steps pair every new collider once
    {
        RunFrame(plain);
        RunFrame(still);
        RunFrame(full);
    }
    Frames plainFrames;
    Frames stillFrames;
    Frames fullFrames;
    for (auto _ : state)
    {
        plainFrames.Add(RunFrame(plain));
        stillFrames.Add(RunFrame(still));
        fullFrames.Add(RunFrame(full));
    }
    state.counters["plain_median_us"] = Median(plainFrames.whole) * 1e6;
    state.counters["objects_median_us"] = Median(fullFrames.whole) * 1e6;
    state.counters["median_ratio"] = Median(fullFrames.whole) / Median(plainFrames.whole);
    state.counters["still_median_us"] = Median(stillFrames.whole) * 1e6;
    state.counters["over_still_median_ratio"] = Median(fullFrames.whole) / Median(stillFrames.whole);
    state.counters["over_still_worst_ratio"] = Worst(fullFrames.whole) / Worst(stillFrames.whole);
    state.counters["plain_worst_us"] = Worst(plainFrames.whole) * 1e6;
    state.counters["objects_worst_us"] = Worst(fullFrames.whole) * 1e6;
    state.counters["worst_ratio"] = Worst(fullFrames.whole) / Worst(plainFrames.whole);
    state.counters["plain_sim_us"] = Median(plainFrames.simulation) * 1e6;
    state.counters["objects_sim_us"] = Median(fullFrames.simulation) * 1e6;
    state.counters["plain_draw_us"] = Median(plainFrames.drawing) * 1e6;
    state.counters["objects_draw_us"] = Median(fullFrames.drawing) * 1e6;
    const TilemapComponent& tilemap = full.world->Registry().get<TilemapComponent>(full.mapEntity);
    state.counters["colliders"] = double(tilemap.colliderEntities.size());
    state.counters["living"] = double(tilemap.objectEntities.size());
}

} // namespace

BENCHMARK(BM_ObjectsAgainstPlain)->Iterations(1200)->Unit(benchmark::kMillisecond);
