// audio_bench.cpp: what the audio costs the frame: AudioSystem over many sound-making entities, decoding a sound
// effect whole, and opening and priming the music stream. Runs on OpenAL's null output.
#include "ecs/components.h"
#include "platform/audio.h"
#include "platform/core.h"
#include "resources/audio_manager.h"
#include "resources/resource_manager.h"
#include "systems/audio_system.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace
{
const std::string kAudioDir = std::string(GLOAMREACH_SOURCE_DIR) + "/assets/audio/";

void OpenDevices()
{
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    if (!IsWindowReady())
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "audio bench");
    }
    AudioManager::Instance().Init();
}

void CloseDevices()
{
    ResourceManager::Instance().UnloadAll();
    AudioManager::Instance().Shutdown();
}

// One music component and `range(0)` walking dashers, half of them starting a dash each frame.
void BM_AudioSystemFrame(benchmark::State& state)
{
    OpenDevices();
    ecs::Registry registry;
    auto& music = registry.emplace<AudioMusicComponent>(registry.create());
    music.trackId = "bgm_dog_world";
    music.path = kAudioDir + "bgm_dog_world.ogg";
    for (int i = 0; i < state.range(0); ++i)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<CharacterStateComponent>(entity).state = CharacterState::Walk;
        registry.emplace<DashComponent>(entity);
        auto& steps = registry.emplace<AudioFootstepSfxComponent>(entity);
        steps.soundId = "footstep_sfx";
        steps.path = kAudioDir + "footstep.wav";
        auto& dash = registry.emplace<AudioDashSfxComponent>(entity);
        dash.soundId = "dash_sfx";
        dash.path = kAudioDir + "dash.wav";
    }
    int frame = 0;
    for (auto _ : state)
    {
        registry.view<DashComponent>().each([&](DashComponent& dash) { dash.timeRemaining = frame % 2 ? 0.1f : 0.0f; });
        AudioSystem(registry, 1.0f / 60.0f);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CloseDevices();
}
BENCHMARK(BM_AudioSystemFrame)->Arg(1)->Arg(1000);

void BM_LoadDashSound(benchmark::State& state)
{
    OpenDevices();
    const std::string path = kAudioDir + "dash.wav";
    for (auto _ : state)
    {
        const Sound sound = LoadSound(path.c_str());
        benchmark::DoNotOptimize(sound.frameCount);
        UnloadSound(sound);
    }
    CloseDevices();
}
BENCHMARK(BM_LoadDashSound);

// Opening the OGG track and filling its buffer queue: the hitch the first frame of music costs.
void BM_OpenAndPrimeMusic(benchmark::State& state)
{
    OpenDevices();
    const std::string path = kAudioDir + "bgm_dog_world.ogg";
    for (auto _ : state)
    {
        const Music music = LoadMusicStream(path.c_str());
        PlayMusicStream(music);
        UnloadMusicStream(music);
    }
    CloseDevices();
}
BENCHMARK(BM_OpenAndPrimeMusic);
} // namespace
