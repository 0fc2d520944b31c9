// audio_device.cpp: opens and closes the OpenAL output device and sets the master volume.
// Sounds and music streams live in sound.cpp and music_stream.cpp; all of them do nothing while no device is open.
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace
{
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

void ReleaseDevice()
{
    alcMakeContextCurrent(nullptr);
    if (context != nullptr) alcDestroyContext(context);
    if (device != nullptr) alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
}
} // namespace

void InitAudioDevice()
{
    if (IsAudioDeviceReady()) return;
    device = alcOpenDevice(nullptr);
    if (device == nullptr) return; // no sound card: the game runs silently, as the audio calls all allow
    context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE)
    {
        ReleaseDevice();
        return;
    }
    // Sound is not positional: a listener at the origin hears every relative source at full gain.
    alDistanceModel(AL_NONE);
}

void CloseAudioDevice()
{
    if (!IsAudioDeviceReady()) return;
    ReleaseDevice();
}

bool IsAudioDeviceReady()
{
    return context != nullptr;
}

void SetMasterVolume(float volume)
{
    if (!IsAudioDeviceReady() || !(volume >= 0.0f)) return; // negative (or NaN) volumes are ignored
    alListenerf(AL_GAIN, volume > 1.0f ? 1.0f : volume);
}
