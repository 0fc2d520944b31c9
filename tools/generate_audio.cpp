// generate_audio.cpp: synthesises the game's music and sound effects, and the small test recordings, from code.
// Usage: generate_audio <repository root>. Writes assets/audio/*.{ogg,wav} and tests/data/audio/*; the output is
// committed, so the game never needs this tool at run time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sndfile.h>
#include <string>
#include <vector>

namespace
{
constexpr int kSampleRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<float>;

// Deterministic white noise in [-1, 1], so every run writes the same sounds.
class Noise
{
  public:
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }

  private:
    std::uint32_t state = 0x9E3779B9u;
};

double MidiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

void Normalise(Samples& samples, float peak)
{
    float loudest = 0.0f;
    for (const float s : samples) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0.0f) return;
    for (float& s : samples) s *= peak / loudest;
}

bool Write(const std::filesystem::path& path, const Samples& samples, int format, double vorbisQuality = 0.0)
{
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.string().c_str(), sf_strerror(nullptr));
        return false;
    }
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &vorbisQuality, sizeof(vorbisQuality));
    const auto written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    std::printf("%s: %zu frames\n", path.string().c_str(), samples.size());
    return written == static_cast<sf_count_t>(samples.size());
}

//------------------------------------------------------------------------------------------------------------------
// Music: eight bars at 80 beats a minute, 24 seconds, written into a ring so that every tail that runs past the
// end sounds again at the start; the loop point therefore has no seam to click on.
//------------------------------------------------------------------------------------------------------------------

constexpr double kBeatSeconds = 60.0 / 80.0;
constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;

struct Ring
{
    Samples samples = Samples(static_cast<size_t>(kBars * kBeatsPerBar * kBeatSeconds * kSampleRate));

    void Add(long long index, float value)
    {
        const auto size = static_cast<long long>(samples.size());
        samples[static_cast<size_t>(((index % size) + size) % size)] += value;
    }
};

// A soft sine pad with a slow swell, two voices slightly apart for width.
void AddPad(Ring& ring, double startBeat, double beats, int note, float gain)
{
    const double hz = MidiToHz(note);
    const auto start = static_cast<long long>(startBeat * kBeatSeconds * kSampleRate);
    const auto length = static_cast<long long>(beats * kBeatSeconds * kSampleRate);
    const double fade = 0.6 * kSampleRate;
    for (long long i = 0; i < length + static_cast<long long>(fade); ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        const double in = std::min(1.0, i / fade);
        const double out = i < length ? 1.0 : 1.0 - (i - length) / fade;
        const double tone = std::sin(kTwoPi * hz * t) + 0.5 * std::sin(kTwoPi * hz * 1.003 * t + 1.0);
        ring.Add(start + i, static_cast<float>(gain * in * out * tone));
    }
}

// A plucked note: a few harmonics under an exponential decay, the upper ones fading faster (a soft mallet).
void AddPluck(Ring& ring, double startBeat, int note, float gain, double decaySeconds)
{
    const double hz = MidiToHz(note);
    const auto start = static_cast<long long>(startBeat * kBeatSeconds * kSampleRate);
    const auto length = static_cast<long long>(decaySeconds * 5.0 * kSampleRate);
    for (long long i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = std::min(1.0, t / 0.008);
        const double body = std::exp(-t / decaySeconds);
        const double tone = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.0 * hz * t) * std::exp(-t / 0.15) +
                            0.1 * std::sin(kTwoPi * 3.0 * hz * t) * std::exp(-t / 0.08);
        ring.Add(start + i, static_cast<float>(gain * attack * body * tone));
    }
}

Samples MakeMusic()
{
    Ring ring;
    // C major, A minor, F major, G major; twice, the second time with a fuller melody.
    const int roots[] = {48, 45, 41, 43};
    const int chords[][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int melody[2][16] = {{72, -1, 76, 74, 72, -1, 69, -1, 69, 72, 67, -1, 67, 69, 71, -1},
                               {76, 74, 72, 74, 76, -1, 72, 69, 72, 69, 65, 67, 74, 71, 67, -1}};
    for (int bar = 0; bar < kBars; ++bar)
    {
        const int chord = bar % 4;
        const double barStart = bar * kBeatsPerBar;
        for (const int note : chords[chord]) AddPad(ring, barStart, kBeatsPerBar, note, 0.05f);
        AddPluck(ring, barStart, roots[chord], 0.32f, 0.6);
        AddPluck(ring, barStart + 2.5, roots[chord] + 7, 0.18f, 0.4);
        for (int eighth = 0; eighth < 8; ++eighth)
        {
            const int note = melody[bar / 4][(bar % 2) * 8 + eighth];
            if (note < 0) continue;
            AddPluck(ring, barStart + eighth * 0.5, note, 0.16f, 0.35);
            AddPluck(ring, barStart + eighth * 0.5 + 0.75, note, 0.05f, 0.35); // a quiet echo a dotted beat later
        }
    }
    Normalise(ring.samples, 0.8f);
    return ring.samples;
}

//------------------------------------------------------------------------------------------------------------------
// Sound effects
//------------------------------------------------------------------------------------------------------------------

// Air rushing past: noise through a band that sweeps up and back down, swelling in and dying away, then softened
// by a low-pass so that it rushes rather than hisses.
Samples MakeDash()
{
    Noise noise;
    const int length = static_cast<int>(0.32 * kSampleRate);
    Samples samples(static_cast<size_t>(length));
    double low = 0.0, band = 0.0, soft = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / length;
        const double centre = 250.0 + 1400.0 * std::sin(std::numbers::pi * std::pow(t, 0.7));
        const double f = 2.0 * std::sin(std::numbers::pi * centre / kSampleRate);
        // A state-variable filter; its band output is the moving column of air.
        const double high = noise.Next() - low - 0.8 * band;
        band += f * high;
        low += f * band;
        soft += 0.35 * (band - soft);
        const double envelope = std::min(1.0, t / 0.12) * std::pow(1.0 - t, 2.0);
        samples[static_cast<size_t>(i)] = static_cast<float>(soft * envelope);
    }
    Normalise(samples, 0.7f);
    return samples;
}

// A soft step: a low thump that falls in pitch, under a short scuff of dull noise.
Samples MakeFootstep()
{
    Noise noise;
    const int length = static_cast<int>(0.14 * kSampleRate);
    Samples samples(static_cast<size_t>(length));
    double phase = 0.0, dull = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = 55.0 + 70.0 * std::exp(-t / 0.02);
        phase += kTwoPi * hz / kSampleRate;
        const double attack = std::min(1.0, t / 0.004);
        const double thump = std::sin(phase) * std::exp(-t / 0.035);
        dull += 0.2 * (noise.Next() - dull); // one-pole low-pass: a scuff, not a hiss
        const double scuff = dull * std::exp(-t / 0.025);
        const double tail = 1.0 - static_cast<double>(i) / length; // reaches exactly zero at the end
        samples[static_cast<size_t>(i)] = static_cast<float>(attack * tail * (thump + 2.5 * scuff));
    }
    Normalise(samples, 0.95f); // played at a tenth of full volume under the music: make the most of it
    return samples;
}

// Stone giving way: a sharp crack of bright noise, then a rattle of a few falling chips, each a short burst that
// rings at its own low pitch.
Samples MakeBreak()
{
    Noise noise;
    const int length = static_cast<int>(0.38 * kSampleRate);
    Samples samples(static_cast<size_t>(length));
    constexpr double kChipStarts[] = {0.05, 0.11, 0.16, 0.24};
    constexpr double kChipPitches[] = {420.0, 310.0, 520.0, 260.0};
    double dull = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        const double white = noise.Next();
        dull += 0.3 * (white - dull);
        double sound = (0.8 * white + 0.6 * dull) * std::exp(-t / 0.018); // the crack
        for (std::size_t c = 0; c < std::size(kChipStarts); ++c)
        {
            const double since = t - kChipStarts[c];
            if (since < 0.0) continue;
            const double ring = std::sin(kTwoPi * kChipPitches[c] * since) * std::exp(-since / 0.03);
            sound += 0.45 * (ring + 0.8 * dull) * std::exp(-since / 0.025);
        }
        const double tail = 1.0 - static_cast<double>(i) / length; // reaches exactly zero at the end
        samples[static_cast<size_t>(i)] = static_cast<float>(sound * tail);
    }
    Normalise(samples, 0.8f);
    return samples;
}

// A plain 440 Hz tone of a known length, for decoder tests.
Samples MakeTone(int frames)
{
    Samples samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = 0.5f * static_cast<float>(std::sin(kTwoPi * 440.0 * i / kSampleRate));
    return samples;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "Usage: generate_audio <repository root>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const auto audio = root / "assets" / "audio";
    const auto testData = root / "tests" / "data" / "audio";
    const bool ok = Write(audio / "bgm_dog_world.ogg", MakeMusic(), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.1) &&
                    Write(audio / "dash.wav", MakeDash(), SF_FORMAT_WAV | SF_FORMAT_PCM_16) &&
                    Write(audio / "footstep.wav", MakeFootstep(), SF_FORMAT_WAV | SF_FORMAT_PCM_16) &&
                    Write(audio / "break.wav", MakeBreak(), SF_FORMAT_WAV | SF_FORMAT_PCM_16) &&
                    Write(testData / "tone_5000.flac", MakeTone(5000), SF_FORMAT_FLAC | SF_FORMAT_PCM_16) &&
                    Write(testData / "tone_5000.ogg", MakeTone(5000), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.1);
    return ok ? 0 : 1;
}
