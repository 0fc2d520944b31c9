// audio_device.cpp: opens and closes the OpenAL output device and sets the master volume.
// Sounds and music streams live in sound.cpp and music_stream.cpp; all of them do nothing while no device is open.
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;

// A machine without a sound card is normal for this game: it then runs silently. OpenAL and the ALSA library it
// probes would each print errors while looking for an output, so their logging is quietened (unless the user asks
// for it through ALSOFT_LOGLEVEL) and standard error is muted for the length of the probe only.
ALCdevice* OpenDefaultDeviceQuietly()
{
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    const int nullFile = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedStderr >= 0 && nullFile >= 0) dup2(nullFile, STDERR_FILENO);
    ALCdevice* const opened = alcOpenDevice(nullptr);
    std::fflush(stderr);
    if (savedStderr >= 0 && nullFile >= 0) dup2(savedStderr, STDERR_FILENO);
    if (nullFile >= 0) close(nullFile);
    if (savedStderr >= 0) close(savedStderr);
    return opened;
}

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
    device = OpenDefaultDeviceQuietly();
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
