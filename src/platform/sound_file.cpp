// sound_file.cpp: opening and reading sound files through libsndfile for the platform's sounds and music.
#include "platform/sound_file.h"

#include <AL/al.h>
#ifdef __EMSCRIPTEN__
// Emscripten's OpenAL plays float samples (AL_EXT_float32) but ships no alext.h; these are that extension's values.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#else
#include <AL/alext.h>
#endif

#include <filesystem>
#include <system_error>

namespace
{
// Beyond these bounds a header is broken or hostile, not a sound the game could play.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
} // namespace

std::unique_ptr<SoundFile> OpenSoundFile(const char* fileName)
{
    // A pipe would block the game in sf_open, and a device is no sound file.
    std::error_code error;
    if (fileName == nullptr || !std::filesystem::is_regular_file(fileName, error)) return nullptr;
    SF_INFO info{};
    SNDFILE* handle = sf_open(fileName, SFM_READ, &info);
    if (handle == nullptr) return nullptr;
    auto file = std::make_unique<SoundFile>();
    file->handle.reset(handle);
    if (info.channels < 1 || info.channels > 2) return nullptr;
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) return nullptr;
    if (info.frames <= 0 || !info.seekable) return nullptr;
    // Floats decoded from integer files come out in [-1, 1], the range OpenAL's float formats expect.
    sf_command(handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    file->channels = info.channels;
    file->sampleRate = info.samplerate;
    file->frames = info.frames;
    file->openAlFormat = info.channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    return file;
}

long long ReadSoundFrames(SoundFile& file, float* out, long long frameCount)
{
    if (frameCount <= 0) return 0;
    const sf_count_t read = sf_readf_float(file.handle.get(), out, frameCount);
    return read > 0 ? read : 0;
}

bool RewindSoundFile(SoundFile& file)
{
    return sf_seek(file.handle.get(), 0, SEEK_SET) == 0;
}
