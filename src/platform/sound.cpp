// sound.cpp: sounds decoded whole into one OpenAL buffer and played on one source, so each Sound is one voice.
// Streamed music is in music_stream.cpp; the device in audio_device.cpp.
#include "platform/audio.h"
#include "platform/sound_file.h"

#include <AL/al.h>
#include <vector>

namespace
{
// Longer files belong in a music stream; the bound also keeps a broken header from asking for gigabytes.
constexpr long long kMaxSoundSamples = 1ll << 24;

bool HasVoice(Sound sound)
{
    return sound.source != 0 && IsAudioDeviceReady();
}

std::vector<float> DecodeWhole(SoundFile& file)
{
    if (file.frames * file.channels > kMaxSoundSamples) return {};
    std::vector<float> samples(static_cast<size_t>(file.frames * file.channels));
    const long long read = ReadSoundFrames(file, samples.data(), file.frames);
    samples.resize(static_cast<size_t>(read * file.channels));
    return samples;
}
} // namespace

Sound LoadSound(const char* fileName)
{
    if (!IsAudioDeviceReady()) return {};
    const auto file = OpenSoundFile(fileName);
    if (file == nullptr) return {};
    const std::vector<float> samples = DecodeWhole(*file);
    if (samples.empty()) return {};

    Sound sound;
    alGetError();
    alGenBuffers(1, &sound.buffer);
    alBufferData(sound.buffer, file->openAlFormat, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)),
                 file->sampleRate);
    alGenSources(1, &sound.source);
    if (alGetError() != AL_NO_ERROR)
    {
        UnloadSound(sound);
        return {};
    }
    // Sound is not positional: the source sits on the listener.
    alSourcei(sound.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(sound.source, AL_BUFFER, static_cast<ALint>(sound.buffer));
    sound.frameCount = static_cast<unsigned int>(samples.size() / file->channels);
    return sound;
}

void UnloadSound(Sound sound)
{
    if (!IsAudioDeviceReady()) return;
    if (sound.source != 0)
    {
        alSourceStop(sound.source);
        alDeleteSources(1, &sound.source);
    }
    if (sound.buffer != 0) alDeleteBuffers(1, &sound.buffer);
}

bool IsSoundReady(Sound sound)
{
    return HasVoice(sound) && sound.buffer != 0;
}

void PlaySound(Sound sound)
{
    if (!HasVoice(sound)) return;
    alSourcePlay(sound.source); // a source that is playing starts again from its first frame
}

void StopSound(Sound sound)
{
    if (!HasVoice(sound)) return;
    alSourceStop(sound.source);
}

bool IsSoundPlaying(Sound sound)
{
    if (!HasVoice(sound)) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SetSoundVolume(Sound sound, float volume)
{
    if (!HasVoice(sound) || !(volume >= 0.0f)) return;
    alSourcef(sound.source, AL_GAIN, volume);
}

void SetSoundPitch(Sound sound, float pitch)
{
    if (!HasVoice(sound) || !(pitch > 0.0f)) return;
    alSourcef(sound.source, AL_PITCH, pitch);
}

float GetSoundVolume(Sound sound)
{
    if (!HasVoice(sound)) return 0.0f;
    ALfloat volume = 0.0f;
    alGetSourcef(sound.source, AL_GAIN, &volume);
    return volume;
}

float GetSoundPitch(Sound sound)
{
    if (!HasVoice(sound)) return 0.0f;
    ALfloat pitch = 0.0f;
    alGetSourcef(sound.source, AL_PITCH, &pitch);
    return pitch;
}

float GetSoundTimePlayed(Sound sound)
{
    if (!IsSoundPlaying(sound)) return 0.0f;
    ALfloat seconds = 0.0f;
    alGetSourcef(sound.source, AL_SEC_OFFSET, &seconds);
    return seconds;
}
