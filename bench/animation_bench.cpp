// animation_bench.cpp: the per-frame character pipeline that picks and plays clips (state, clip choice,
// playback) for 1, 1,000 and 10,000 walking characters, and reading the player's sheet from parsed JSON.
#include "animation/aseprite_sheet.h"
#include "ecs/components.h"
#include "ecs/registry.h"
#include "systems/animation_system.h"
#include "systems/character_animation_state_system.h"
#include "systems/character_state_system.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace
{
// One 60 Hz frame, passed to AnimationSystem as each iteration's time step.
constexpr float kFrameTime = 1.0f / 60.0f;

// Six 32 x 30 frames in a strip along row `top`, each 0.1 s, so a clip lasts 0.6 s; frame 3 sits
// at x = 96. frameCount is set to match the six rects pushed.
AnimationClip WalkClip(const std::string& name, float top)
{
    AnimationClip clip;
    clip.name = name;
    for (int i = 0; i < 6; ++i)
    {
        clip.frames.push_back({32.0f * static_cast<float>(i), top, 32.0f, 30.0f});
        clip.frameDurations.push_back(0.1f);
    }
    clip.frameCount = 6;
    return clip;
}

// Characters without bodies: half of them remember walking left, half walking up, so both chains are exercised.
void Spawn(ecs::Registry& registry, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<SpriteComponent>(entity);
        AnimationComponent& animation = registry.emplace<AnimationComponent>(entity);
        // Rows sit 30 px apart (0, 30, 60), one frame height, so the three clips read separate
        // strips.
        animation.clips = {WalkClip("Idle", 0.0f), WalkClip("WalkDown", 30.0f), WalkClip("WalkUp", 60.0f)};
        registry.emplace<CharacterStateComponent>(entity);
        registry.emplace<CharacterAnimationSetComponent>(entity);
        // Odd indices remember left (-1, 0), even ones up (0, -1).
        registry.emplace<MovementComponent>(entity).lastDirection = i % 2 ? Vector2{-1, 0} : Vector2{0, -1};
        registry.emplace<Rigidbody2DComponent>(entity);
        registry.emplace<DashComponent>(entity);
    }
}

void BM_CharacterAnimationFrame(benchmark::State& state)
{
    ecs::Registry registry;
    Spawn(registry, static_cast<int>(state.range(0)));
    // The registry lives across iterations, so states and clip timers carry over from frame to
    // frame instead of restarting.
    for (auto _ : state)
    {
        CharacterStateSystem(registry);
        CharacterAnimationStateSystem(registry);
        AnimationSystem(registry, kFrameTime);
    }
    // Items are characters times frames, so the reported rate is per character per frame.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CharacterAnimationFrame)->Arg(1)->Arg(1000)->Arg(10000);

void BM_ReadPlayerSheet(benchmark::State& state)
{
    // The sheet is parsed once, outside the loop; only reading frames, tags and clips is timed.
    std::ifstream file(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/Player.json");
    const auto root = nlohmann::ordered_json::parse(file);
    for (auto _ : state)
    {
        const aseprite::SheetFrames frames = aseprite::ReadFrames(root);
        // Tags are read against the frame count just found.
        const auto tags = aseprite::ReadTags(root, static_cast<int>(frames.rects.size()), "Player");
        // DoNotOptimize keeps each built clip from being thrown away unused.
        for (const aseprite::SheetTag& tag : tags)
            benchmark::DoNotOptimize(aseprite::BuildClip(frames.rects, frames.durations, tag));
    }
}
BENCHMARK(BM_ReadPlayerSheet);
} // namespace
