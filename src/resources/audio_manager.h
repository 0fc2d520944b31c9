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
    // When it replaces another track and crossFadeSeconds > 0, the old track fades out while the new one fades in
    // over that time (AdvanceMusicFade moves the fade on); otherwise the old one stops at once.
    void PlayMusicTrackById(std::string_view id, bool loop, float volume, bool restart, float crossFadeSeconds = 0.0f);
    // Moves a cross-fade on by dt seconds; the old track stops when it has faded out. Once a frame.
    void AdvanceMusicFade(float dt);
    // The track fading out; empty when no cross-fade runs.
    const std::string& FadingTrackId() const;
    // Stops the current track (and one fading out), if any, and leaves no track current.
    void StopMusic();

  private:
    AudioManager() = default;
    ~AudioManager() = default;

    void StopFadingTrack();
    float FadeInGain() const;

    bool initialized = false;
    std::string currentTrackId;
    float currentVolume = 1.0f;
    std::string fadingTrackId; // the track a cross-fade is taking out
    float fadingVolume = 0.0f; // its volume when the fade began
    float fadeDuration = 0.0f; // seconds; 0 when no cross-fade runs
    float fadeElapsed = 0.0f;
};
