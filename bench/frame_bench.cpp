// frame_bench.cpp: one game frame with 1, 1,000 and 10,000 walking sprite entities, drawn headless through the
// camera the game uses; then its parts: the systems without drawing (input, dash, walking, physics step), the
// registry-only character systems (input, dash, walking), and the renderer alone.
// Run from a build folder (or anywhere: it moves beside assets/ itself) so the fallback texture resolves.
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "platform/core.h"
#include "render/renderer_system.h"
#include "resources/resource_manager.h"
#include "systems/dash_system.h"
#include "systems/input_system.h"
#include "systems/movement_system.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>

namespace
{

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr float kZoom = 0.5f;
constexpr int kWalkFrames = 60; // the walkers turn round this often, so they stay on screen and awake

void OpenHeadlessWindow()
{
    if (IsWindowReady()) return;
    if (!FileExists("../assets/missing_texture.png"))
        std::filesystem::current_path(std::filesystem::path(GLOAMREACH_SOURCE_DIR) / "bench");
    SetHeadlessMode(true);
    InitWindow(kScreenWidth, kScreenHeight, "frame bench");
    ResourceManager::Instance();
}

// `count` walkers on a square grid that fills the camera's view, each with the player's components and a body.
void SpawnWalkers(World& world, int count)
{
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    const float viewWidth = kScreenWidth / kZoom / kPixelsPerUnit;
    const float viewHeight = kScreenHeight / kZoom / kPixelsPerUnit;
    const float spacingX = viewWidth / static_cast<float>(columns);
    const float spacingY = viewHeight / static_cast<float>(columns);
    ecs::Registry& registry = world.Registry();
    for (int i = 0; i < count; ++i)
    {
        const ecs::Entity entity = world.CreateEntity();
        const float x = (static_cast<float>(i % columns) + 0.5f) * spacingX - 0.5f * viewWidth;
        const float y = (static_cast<float>(i / columns) + 0.5f) * spacingY - 0.5f * viewHeight;
        registry.get<TransformComponent>(entity).position = {x, y};
        registry.get<BoundsComponent>(entity).size = {0.8f * spacingX, 0.8f * spacingY};
        registry.get<SpriteComponent>(entity).layer = i % 3;
        registry.emplace<InputBindingsComponent>(entity);
        registry.emplace<InputIntentComponent>(entity);
        registry.emplace<MovementComponent>(entity).speed = 0.5f;
        registry.emplace<DashComponent>(entity);
        registry.emplace<Rigidbody2DComponent>(entity);
        registry.emplace<BoxColliderComponent>(entity).size = {0.35f, 0.15f};
        world.CreatePhysicsBody(entity);
    }
}

// Holds D, then A, and dashes once midway through each walk, as a player would: the walkers stay in view.
void FeedKeys(int frame)
{
    const int phase = frame % (2 * kWalkFrames);
    const bool walkingRight = phase < kWalkFrames;
    InjectKeyEvent(KEY_D, walkingRight);
    InjectKeyEvent(KEY_A, !walkingRight);
    InjectKeyEvent(KEY_LEFT_SHIFT, phase % kWalkFrames == kWalkFrames / 2);
}

void RunCharacterSystems(ecs::Registry& registry)
{
    InputSystem(registry);
    DashSystem(registry, kFrameTime);
    MovementSystem(registry);
}

void RunSystems(World& world)
{
    RunCharacterSystems(world.Registry());
    world.Step(kFrameTime, 4);
}

void DrawFrame(World& world)
{
    const Camera2D camera{{kScreenWidth / 2.0f, kScreenHeight / 2.0f}, {0.0f, 0.0f}, 0.0f, kZoom};
    BeginDrawing();
    RendererSystem(world.Registry(), camera, true); // outlines on, as the game runs
    EndDrawing();                                   // also polls the next frame's input, as in the game
}

void SetPerSpriteCounter(benchmark::State& state, int count)
{
    state.counters["per_sprite"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameWithDrawing(benchmark::State& state)
{
    OpenHeadlessWindow();
    const int count = static_cast<int>(state.range(0));
    World world;
    world.Init({0.0f, 0.0f});
    SpawnWalkers(world, count);
    int frame = 0;
    for (auto _ : state)
    {
        FeedKeys(frame++);
        RunSystems(world);
        DrawFrame(world);
    }
    SetPerSpriteCounter(state, count);
}

void BM_SystemsWithoutDrawing(benchmark::State& state)
{
    OpenHeadlessWindow();
    const int count = static_cast<int>(state.range(0));
    World world;
    world.Init({0.0f, 0.0f});
    SpawnWalkers(world, count);
    int frame = 0;
    for (auto _ : state)
    {
        FeedKeys(frame++);
        PollInputEvents();
        RunSystems(world);
    }
    SetPerSpriteCounter(state, count);
}

void BM_CharacterSystems(benchmark::State& state)
{
    OpenHeadlessWindow();
    const int count = static_cast<int>(state.range(0));
    World world;
    world.Init({0.0f, 0.0f});
    SpawnWalkers(world, count);
    int frame = 0;
    for (auto _ : state)
    {
        FeedKeys(frame++);
        PollInputEvents();
        RunCharacterSystems(world.Registry());
    }
    SetPerSpriteCounter(state, count);
}

void BM_RendererOnly(benchmark::State& state)
{
    OpenHeadlessWindow();
    const int count = static_cast<int>(state.range(0));
    World world;
    world.Init({0.0f, 0.0f});
    SpawnWalkers(world, count);
    for (auto _ : state) DrawFrame(world);
    SetPerSpriteCounter(state, count);
}

} // namespace

BENCHMARK(BM_FrameWithDrawing)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SystemsWithoutDrawing)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterSystems)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererOnly)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
