// wav_file.h: writes and reads plain 16-bit PCM WAV files, so audio tests can build recordings of a known shape
// and inspect what OpenAL's wave output wrote.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace wav_file
{

struct Recording
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples; // interleaved
};

inline void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutU16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// Mono samples in [-1, 1] at the given rate.
inline void Write(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate)
{
    std::string data;
    for (const float s : samples)
        PutU16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
    std::string file = "RIFF";
    PutU32(file, static_cast<std::uint32_t>(36 + data.size()));
    file += "WAVEfmt ";
    PutU32(file, 16);
    PutU16(file, 1); // PCM
    PutU16(file, 1); // mono
    PutU32(file, static_cast<std::uint32_t>(sampleRate));
    PutU32(file, static_cast<std::uint32_t>(sampleRate * 2));
    PutU16(file, 2);
    PutU16(file, 16);
    file += "data";
    PutU32(file, static_cast<std::uint32_t>(data.size()));
    file += data;
    std::ofstream(path, std::ios::binary) << file;
}

inline std::vector<float> Tone(int frames, int sampleRate, double hz = 440.0, float amplitude = 0.5f)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / sampleRate));
    return samples;
}

// Reads a 16-bit PCM file, plain or extensible; an empty recording when the file is anything else.
inline Recording Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const auto u16 = [&](size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    Recording recording;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return recording;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        size_t size = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size())
        {
            recording.channels = u16(body + 2);
            recording.sampleRate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        }
        if (id == "data")
        {
            // A writer that is still recording leaves the size unset; take what is there.
            size = std::min(size, bytes.size() - body);
            if (bits != 16) return {};
            recording.samples.resize(size / 2);
            std::memcpy(recording.samples.data(), bytes.data() + body, recording.samples.size() * 2);
            return recording;
        }
        at = body + size + (size & 1);
    }
    return {};
}

} // namespace wav_file
