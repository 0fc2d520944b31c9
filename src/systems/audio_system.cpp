// audio_system.cpp: the music request, the dash sound on the rising edge, the footstep cadence and the stream feed.
#include "systems/audio_system.h"

#include "ecs/components.h"
#include "platform/core.h"
#include "resources/audio_manager.h"
#include "resources/resource_manager.h"

#include <algorithm>
#include <exception>

namespace
{
// At most twenty steps a second, whatever the component asks for.
constexpr float kMinFootstepInterval = 0.05f;

// Checks the file first so that a missing one never lands in the cache as an empty handle.
template <typename Has, typename Load>
bool EnsureLoaded(const std::string& id, const std::string& path, Has has, Load load)
{
    if (id.empty()) return false;
    if (has()) return true;
    if (path.empty() || !FileExists(path.c_str())) return false;
    try
    {
        load();
        return true;
    }
    catch (const std::exception&)
    {
        return false; // audio never stops the game; the next occasion tries again
    }
}

void ServeMusic(ecs::Registry& registry, ResourceManager& resources, AudioManager& audio)
{
    bool served = false; // one component a frame; a failed load is not replaced by the next one
    registry.view<AudioMusicComponent>().each([&](AudioMusicComponent& music) {
        if (served || !music.enabled) return;
        served = true;
        if (!audio_system_detail::EnsureMusicLoaded(resources, music.trackId, music.path)) return;
        audio.PlayMusicTrackById(music.trackId, music.loop, music.volume, music.restartRequested,
                                 music.crossFadeSeconds);
        music.restartRequested = false;
    });
}

void PlayDashSounds(ecs::Registry& registry, ResourceManager& resources, AudioManager& audio)
{
    registry.view<const DashComponent, AudioDashSfxComponent>().each(
        [&](const DashComponent& dash, AudioDashSfxComponent& sfx) {
            const bool dashing = dash.timeRemaining > 0.0f;
            const bool started = dashing && !sfx.wasDashing;
            sfx.wasDashing = dashing; // tracked while disabled too, so enabling mid-dash stays quiet
            if (!sfx.enabled || !started) return;
            if (!audio_system_detail::EnsureSoundLoaded(resources, sfx.soundId, sfx.path)) return;
            audio.PlaySoundById(sfx.soundId, sfx.volume, sfx.pitch);
        });
}

// One sound a frame however many tiles broke in it: they break together, under one dash.
void PlayBreakSounds(ecs::Registry& registry, ResourceManager& resources, AudioManager& audio)
{
    registry.view<const TileBreakerComponent, const AudioBreakSfxComponent>().each(
        [&](const TileBreakerComponent& breaker, const AudioBreakSfxComponent& sfx) {
            if (!sfx.enabled || breaker.brokenThisFrame <= 0) return;
            if (!audio_system_detail::EnsureSoundLoaded(resources, sfx.soundId, sfx.path)) return;
            audio.PlaySoundById(sfx.soundId, sfx.volume, sfx.pitch);
        });
}

void PlayFootsteps(ecs::Registry& registry, ResourceManager& resources, AudioManager& audio, float dt)
{
    registry.view<const CharacterStateComponent, AudioFootstepSfxComponent>().each(
        [&](const CharacterStateComponent& character, AudioFootstepSfxComponent& steps) {
            if (!steps.enabled || character.state != CharacterState::Walk)
            {
                steps.timer = 0.0f; // the next walk starts with a step at once
                return;
            }
            steps.timer -= dt;
            if (steps.timer > 0.0f) return;
            if (audio_system_detail::EnsureSoundLoaded(resources, steps.soundId, steps.path))
                audio.PlaySoundById(steps.soundId, steps.volume, steps.pitch);
            // The overshoot is dropped, not carried: the period rounds up to whole frames.
            steps.timer = std::max(kMinFootstepInterval, steps.interval);
        });
}
} // namespace

namespace audio_system_detail
{

bool EnsureMusicLoaded(ResourceManager& resources, const std::string& id, const std::string& path)
{
    return EnsureLoaded(
        id, path, [&] { return resources.HasMusic(id); }, [&] { resources.LoadMusic(id, path); });
}

bool EnsureSoundLoaded(ResourceManager& resources, const std::string& id, const std::string& path)
{
    return EnsureLoaded(
        id, path, [&] { return resources.HasSound(id); }, [&] { resources.LoadSound(id, path); });
}

} // namespace audio_system_detail

void AudioSystem(ecs::Registry& registry, float dt)
{
    AudioManager& audio = AudioManager::Instance();
    if (!audio.IsInitialized()) return;
    ResourceManager& resources = ResourceManager::Instance();
    audio.AdvanceMusicFade(dt);
    ServeMusic(registry, resources, audio);
    PlayDashSounds(registry, resources, audio);
    PlayBreakSounds(registry, resources, audio);
    PlayFootsteps(registry, resources, audio, dt);
    resources.UpdateMusicStreams();
}
