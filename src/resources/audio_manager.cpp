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
    static AudioManager instance;
    return instance;
}

void AudioManager::Init()
{
    if (initialized) return;
    if (!IsAudioDeviceReady()) InitAudioDevice();
    initialized = IsAudioDeviceReady();
}

void AudioManager::Shutdown()
{
    if (!initialized) return;
    currentTrackId.clear();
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

void AudioManager::PlayMusicTrackById(std::string_view id, bool loop, float volume, bool restart)
{
    if (!initialized) return;
    Music* music = ResourceManager::Instance().GetMusic(id);
    if (music == nullptr) return;
    if (currentTrackId != id)
    {
        StopMusic();
        currentTrackId = id;
    }
    music->looping = loop; // kept in the cached handle, which every stream update reads
    SetMusicVolume(*music, ClampVolume(volume));
    if (restart) StopMusicStream(*music);
    if (!IsMusicStreamPlaying(*music)) PlayMusicStream(*music);
}

void AudioManager::StopMusic()
{
    if (!initialized || currentTrackId.empty()) return;
    if (const Music* music = ResourceManager::Instance().GetMusic(currentTrackId)) StopMusicStream(*music);
    currentTrackId.clear();
}
