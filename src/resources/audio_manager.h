// audio_manager.h: the process-wide front for the audio device and for playing sounds and music by resource id.
// It loads nothing: what it plays must already be cached in the ResourceManager (AudioSystem loads on demand).
#pragma once

#include <string>
#include <string_view>

class AudioManager
{
  public:
    // The one instance, built on first use without opening the device.
    static AudioManager& Instance();

    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Opens the device (or adopts one already open); without a device the manager stays uninitialized and silent.
    void Init();
    // Closes the device; stops and unloads nothing, so empty the ResourceManager first.
    void Shutdown();
    bool IsInitialized() const;
    // The id of the track last started through PlayMusicTrackById; empty when none is current.
    const std::string& CurrentTrackId() const;

    void SetMasterVolume(float volume); // clamped to 0..1
    // Plays the cached sound from its start (one voice per id); volume clamped to 0..1, pitch to 0.1..3.
    void PlaySoundById(std::string_view id, float volume, float pitch);
    // Makes the cached track current and keeps it playing; cheap to repeat every frame. `restart` starts it over.
    void PlayMusicTrackById(std::string_view id, bool loop, float volume, bool restart);
    // Stops the current track, if any, and leaves no track current.
    void StopMusic();

  private:
    AudioManager() = default;
    ~AudioManager() = default;

    bool initialized = false;
    std::string currentTrackId;
};
