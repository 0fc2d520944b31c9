// audio_manager.cpp: device lifetime, clamped playback of cached sounds and the single current music track.
#include "resources/audio_manager.h"

#include "platform/audio.h"
#include "resources/resource_manager.h"

#include <algorithm>

namespace
{
float ClampVolume(float volume)
{
    return std::clamp(volume, 0.0f, 1.0f);
}

float ClampPitch(float pitch)
{
    return std::clamp(pitch, 0.1f, 3.0f);
}
} // namespace

AudioManager& AudioManager::Instance()
{
    // A function-local static, so the language builds it once on first call, even with concurrent
    // first calls.
    static AudioManager instance;
    return instance;
}

void AudioManager::Init()
{
    if (initialized) return;
    // A device that is already open is kept rather than opened again; `initialized` follows
    // whether the device really came up, so a failed open leaves every later call a no-op.
    if (!IsAudioDeviceReady()) InitAudioDevice();
    initialized = IsAudioDeviceReady();
}

void AudioManager::Shutdown()
{
    if (!initialized) return;
    // Track ids and fade state are cleared so a later Init starts with no current track; the
    // cached streams stay with the ResourceManager.
    currentTrackId.clear();
    fadingTrackId.clear();
    fadeDuration = 0.0f;
    if (IsAudioDeviceReady()) CloseAudioDevice();
    initialized = false;
}

bool AudioManager::IsInitialized() const
{
    return initialized;
}

const std::string& AudioManager::CurrentTrackId() const
{
    return currentTrackId;
}

void AudioManager::SetMasterVolume(float volume)
{
    if (!initialized) return;
    ::SetMasterVolume(ClampVolume(volume));
}

void AudioManager::PlaySoundById(std::string_view id, float volume, float pitch)
{
    if (!initialized) return;
    const Sound* sound = ResourceManager::Instance().GetSound(id);
    if (sound == nullptr) return;
    SetSoundVolume(*sound, ClampVolume(volume));
    SetSoundPitch(*sound, ClampPitch(pitch));
    PlaySound(*sound); // the cached sound itself, so a replay cuts the previous one short
}

void AudioManager::PlayMusicTrackById(std::string_view id, bool loop, float volume, bool restart,
                                      float crossFadeSeconds)
{
    if (!initialized) return;
    Music* music = ResourceManager::Instance().GetMusic(id);
    if (music == nullptr) return;
    // Only a change of id touches the old track; repeating the same id every frame skips straight
    // to the volume and play steps below.
    if (currentTrackId != id)
    {
        if (crossFadeSeconds > 0.0f && !currentTrackId.empty())
        {
            // A fade already running ends first, so at most one track is ever fading; the old
            // current track then fades out from the volume it last had.
            StopFadingTrack();
            fadingTrackId = currentTrackId;
            fadingVolume = currentVolume;
            fadeDuration = crossFadeSeconds;
            fadeElapsed = 0.0f;
        }
        else StopMusic();
        if (fadingTrackId == id) StopFadingTrack(); // coming back to the track on its way out: it plays on
        currentTrackId = id;
    }
    currentVolume = ClampVolume(volume);
    music->looping = loop; // kept in the cached handle, which every stream update reads
    // FadeInGain rises from 0 to 1 over the fade: with a 2 s fade, 0.5 s elapsed and volume 0.8,
    // the new track plays at 0.2.
    SetMusicVolume(*music, currentVolume * FadeInGain());
    // Stopping rewinds the stream, so the playing check below starts it again from the beginning.
    if (restart) StopMusicStream(*music);
    if (!IsMusicStreamPlaying(*music)) PlayMusicStream(*music);
}

void AudioManager::AdvanceMusicFade(float dt)
{
    if (!initialized || fadeDuration <= 0.0f) return;
    // A negative dt is ignored, so the fade never runs backwards.
    fadeElapsed += std::max(dt, 0.0f);
    if (const Music* current = ResourceManager::Instance().GetMusic(currentTrackId))
        SetMusicVolume(*current, currentVolume * FadeInGain());
    if (fadeElapsed < fadeDuration)
    {
        if (const Music* fading = ResourceManager::Instance().GetMusic(fadingTrackId))
            SetMusicVolume(*fading, fadingVolume * (1.0f - fadeElapsed / fadeDuration));
        return;
    }
    // Once elapsed reaches the duration the old track stops and fadeDuration returns to 0, so
    // FadeInGain is 1 from then on.
    StopFadingTrack();
}

const std::string& AudioManager::FadingTrackId() const
{
    return fadingTrackId;
}

float AudioManager::FadeInGain() const
{
    // With no fade running the gain is 1, so PlayMusicTrackById sets the plain clamped volume.
    return fadeDuration > 0.0f ? std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f) : 1.0f;
}

void AudioManager::StopFadingTrack()
{
    if (!fadingTrackId.empty())
        if (const Music* music = ResourceManager::Instance().GetMusic(fadingTrackId)) StopMusicStream(*music);
    fadingTrackId.clear();
    fadeDuration = 0.0f;
    fadeElapsed = 0.0f;
}

void AudioManager::StopMusic()
{
    if (!initialized) return;
    // The fading track stops even when no track is current.
    StopFadingTrack();
    if (currentTrackId.empty()) return;
    if (const Music* music = ResourceManager::Instance().GetMusic(currentTrackId)) StopMusicStream(*music);
    currentTrackId.clear();
}
