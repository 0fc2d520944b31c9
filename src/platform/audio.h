// audio.h: the audio device, sounds and music streams with raylib's names and semantics, on OpenAL and libsndfile.
// A handle that failed to load is empty: playing, stopping or updating it does nothing. Without an open device
// every call does nothing, and loads give empty handles.
#pragma once

#include <string>

// One fully decoded sound with its own voice: playing it again restarts it.
struct Sound
{
    unsigned int source = 0; // OpenAL source, 0 when empty
    unsigned int buffer = 0; // OpenAL buffer, 0 when empty
    unsigned int frameCount = 0;
};

struct MusicStream; // decoder and queue state, private to the platform

// A streamed track; UpdateMusicStream keeps its buffer queue filled. Copies share the playback state, but
// `looping` lives in each copy and is read from the argument of every UpdateMusicStream call.
struct Music
{
    MusicStream* stream = nullptr; // null when empty
    unsigned int frameCount = 0;
    bool looping = false; // set by a successful load
};

void InitAudioDevice(); // opens the default output device; stays not ready when there is none
void CloseAudioDevice();
bool IsAudioDeviceReady();
void SetMasterVolume(float volume); // gain on the whole mix; negative is ignored, above 1 acts as 1

// WAV, OGG Vorbis and FLAC, mono or stereo. Call after InitAudioDevice.
Sound LoadSound(const char* fileName);
// Why the whole file would not play as a sound or music stream, in a few words: a file cut short (every frame its
// header promises must decode, and its Ogg or RIFF container must end where it says), libsndfile's own reason for
// what it cannot decode, a channel count or sample rate the game does not play. Empty when it would play. Needs no
// audio device.
std::string SoundFileProblem(const char* fileName);
void UnloadSound(Sound sound);
bool IsSoundReady(Sound sound);
void PlaySound(Sound sound); // from the first frame, also when it is playing already
void StopSound(Sound sound);
bool IsSoundPlaying(Sound sound);
void SetSoundVolume(Sound sound, float volume); // linear gain; negative is ignored
void SetSoundPitch(Sound sound, float pitch);   // playback rate factor; ignored unless above 0
float GetSoundVolume(Sound sound);              // 0 for an empty handle
float GetSoundPitch(Sound sound);               // 0 for an empty handle
float GetSoundTimePlayed(Sound sound);          // seconds into the sound, 0 when stopped

Music LoadMusicStream(const char* fileName);
void UnloadMusicStream(Music music);
bool IsMusicReady(Music music);
void PlayMusicStream(Music music); // starts from the current position; a playing stream is left as it is
void StopMusicStream(Music music); // stops and rewinds to the start
bool IsMusicStreamPlaying(Music music);
void UpdateMusicStream(Music music); // call every frame while the music plays
void SetMusicVolume(Music music, float volume);
float GetMusicVolume(Music music);     // 0 for an empty handle
float GetMusicTimePlayed(Music music); // seconds into the track, 0 when stopped
