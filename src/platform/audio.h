// audio.h: the audio device, sounds and music streams with raylib's names and semantics, on OpenAL and libsndfile.
// A handle that failed to load is empty: playing, stopping or updating it does nothing.
#pragma once

// One fully decoded sound with its own voice: playing it again restarts it.
struct Sound
{
    unsigned int source = 0;  // OpenAL source, 0 when empty
    unsigned int buffer = 0;  // OpenAL buffer, 0 when empty
    unsigned int frameCount = 0;
};

struct MusicStream;  // decoder and queue state, private to the platform

// A streamed track; UpdateMusicStream keeps its buffer queue filled.
struct Music
{
    MusicStream* stream = nullptr;  // null when empty
    unsigned int frameCount = 0;
    bool looping = true;
};

void InitAudioDevice();
void CloseAudioDevice();
bool IsAudioDeviceReady();
void SetMasterVolume(float volume);

Sound LoadSound(const char* fileName);
void UnloadSound(Sound sound);
bool IsSoundReady(Sound sound);
void PlaySound(Sound sound);
void StopSound(Sound sound);
bool IsSoundPlaying(Sound sound);
void SetSoundVolume(Sound sound, float volume);
void SetSoundPitch(Sound sound, float pitch);

Music LoadMusicStream(const char* fileName);
void UnloadMusicStream(Music music);
bool IsMusicReady(Music music);
void PlayMusicStream(Music music);
void StopMusicStream(Music music);
bool IsMusicStreamPlaying(Music music);
void UpdateMusicStream(Music music);
void SetMusicVolume(Music music, float volume);
