// sound_file.cpp: opening and reading sound files through libsndfile for the platform's sounds and music.
#include "platform/sound_file.h"

#include "platform/audio.h"

#include <AL/al.h>
#ifdef __EMSCRIPTEN__
// Emscripten's OpenAL plays float samples (AL_EXT_float32) but ships no alext.h; these are that extension's values.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#else
#include <AL/alext.h>
#endif
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
// Beyond these bounds a header is broken or hostile, not a sound the game could play.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;
constexpr long long kDecodeChunkFrames = 4096;
constexpr std::size_t kOggPageHeader = 27;
constexpr unsigned char kOggEndOfStream = 0x04;

constexpr std::size_t kOggMaxPage = kOggPageHeader + 255 + 255 * 255;

std::uint32_t ReadLittle32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// `count` bytes from `offset` (fewer at the end of the file).
std::vector<unsigned char> ReadBytes(std::ifstream& in, std::uint64_t offset, std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// The stream's last page carries the end-of-stream flag and its body reaches exactly the end of the file. A page
// is at most kOggMaxPage bytes, so the last one starts within that many bytes of the end.
bool OggEndsWhole(std::ifstream& in, std::uint64_t size)
{
    const std::uint64_t start = size > kOggMaxPage ? size - kOggMaxPage : 0;
    const std::vector<unsigned char> tail = ReadBytes(in, start, static_cast<std::size_t>(size - start));
    for (std::size_t at = tail.size() >= kOggPageHeader ? tail.size() - kOggPageHeader + 1 : 0; at-- > 0;)
    {
        if (std::memcmp(tail.data() + at, "OggS", 4) != 0) continue;
        const std::size_t segments = tail[at + 26];
        if (at + kOggPageHeader + segments > tail.size()) continue;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += tail[at + kOggPageHeader + i];
        if (at + kOggPageHeader + segments + body != tail.size()) continue; // "OggS" inside packet data
        return (tail[at + 5] & kOggEndOfStream) != 0;
    }
    return false;
}

// The RIFF size and every chunk up to and including the data chunk lie wholly inside the file.
bool RiffEndsWhole(std::ifstream& in, std::uint64_t size)
{
    const std::vector<unsigned char> header = ReadBytes(in, 0, 12);
    if (header.size() < 12 || ReadLittle32(header.data() + 4) + 8ull > size) return false;
    for (std::uint64_t at = 12; at + 8 <= size;)
    {
        const std::vector<unsigned char> chunk = ReadBytes(in, at, 8);
        if (chunk.size() < 8) return false;
        const std::uint64_t end = at + 8 + ReadLittle32(chunk.data() + 4);
        if (end > size) return false;
        if (std::memcmp(chunk.data(), "data", 4) == 0) return true;
        at = end + (end & 1u); // chunks are padded to even lengths
    }
    return false;
}

// Why the container does not end where it says; empty when it does.
std::string ContainerProblem(const char* fileName)
{
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return "the file cannot be read";
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    const std::vector<unsigned char> magic = ReadBytes(in, 0, 4);
    if (magic.size() == 4 && std::memcmp(magic.data(), "OggS", 4) == 0 && !OggEndsWhole(in, size))
        return "cut short: its Ogg stream does not reach its last page";
    if (magic.size() == 4 && std::memcmp(magic.data(), "RIFF", 4) == 0 && !RiffEndsWhole(in, size))
        return "cut short: its RIFF chunks run past the end of the file";
    return {}; // other containers: the decode alone decides
}

std::unique_ptr<SoundFile> Refuse(std::string* problem, std::string reason)
{
    if (problem != nullptr) *problem = std::move(reason);
    return nullptr;
}

} // namespace

std::unique_ptr<SoundFile> OpenSoundFile(const char* fileName, std::string* problem)
{
    // A pipe would block the game in sf_open, and a device is no sound file.
    std::error_code error;
    if (fileName == nullptr || !std::filesystem::exists(fileName, error)) return Refuse(problem, "the file is missing");
    if (!std::filesystem::is_regular_file(fileName, error)) return Refuse(problem, "not a regular file");
    SF_INFO info{};
    SNDFILE* handle = sf_open(fileName, SFM_READ, &info);
    if (handle == nullptr) return Refuse(problem, std::string("libsndfile: ") + sf_strerror(nullptr));
    auto file = std::make_unique<SoundFile>();
    file->handle.reset(handle);
    if (info.channels < 1 || info.channels > 2)
        return Refuse(problem, std::to_string(info.channels) + " channels (the game plays mono or stereo)");
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
        return Refuse(problem, "a sample rate of " + std::to_string(info.samplerate) + " Hz (the game plays " +
                                   std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + ")");
    if (info.frames <= 0) return Refuse(problem, "no sound in it");
    if (!info.seekable) return Refuse(problem, "libsndfile cannot seek in it");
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

std::string SoundFileProblem(const char* fileName)
{
    std::string problem;
    const std::unique_ptr<SoundFile> file = OpenSoundFile(fileName, &problem);
    if (file == nullptr) return problem;
    if (problem = ContainerProblem(fileName); !problem.empty()) return problem;
    std::vector<float> chunk(static_cast<std::size_t>(kDecodeChunkFrames * file->channels));
    long long decoded = 0;
    for (long long read = 1; read > 0; decoded += read) read = ReadSoundFrames(*file, chunk.data(), kDecodeChunkFrames);
    if (sf_error(file->handle.get()) != SF_ERR_NO_ERROR)
        return std::string("libsndfile: ") + sf_strerror(file->handle.get());
    if (decoded != file->frames)
        return "cut short: " + std::to_string(decoded) + " of its " + std::to_string(file->frames) + " frames decode";
    return {};
}
