// music_stream.cpp: music decoded a little at a time into a short queue of OpenAL buffers on one source.
// UpdateMusicStream, called every frame, refills the queue, loops gaplessly and stops a non-looping track at its end.
#include "platform/audio.h"
#include "platform/sound_file.h"

#include <AL/al.h>
#include <array>
#include <deque>
#include <vector>

namespace
{
// Three buffers of 1/8 s each: long enough to ride out a slow frame, short enough that a stop is heard at once.
constexpr int kBufferCount = 3;
constexpr int kBuffersPerSecond = 8;
} // namespace

struct MusicStream
{
    std::unique_ptr<SoundFile> file;
    ALuint source = 0;
    std::array<ALuint, kBufferCount> buffers{};
    std::deque<long long> queuedFrames; // frames in each queued buffer, oldest first
    std::vector<float> scratch;         // one buffer's worth of interleaved samples
    long long framesPerBuffer = 0;
    long long framesPlayed = 0; // frames of finished buffers since the start of the track
    bool playing = false;
    bool decoderAtEnd = false; // a non-looping track has been decoded to its last frame
};

namespace
{
bool HasStream(Music music)
{
    return music.stream != nullptr && IsAudioDeviceReady();
}

// Decodes the next stretch of the track into scratch, wrapping to the start when looping; returns the frames.
long long DecodeChunk(MusicStream& stream, bool looping)
{
    SoundFile& file = *stream.file;
    long long filled = 0;
    bool rewoundWithoutData = false; // a file that yields nothing even from its start must not spin here
    while (filled < stream.framesPerBuffer && !stream.decoderAtEnd)
    {
        float* out = stream.scratch.data() + filled * file.channels;
        const long long read = ReadSoundFrames(file, out, stream.framesPerBuffer - filled);
        filled += read;
        if (read > 0)
        {
            rewoundWithoutData = false;
            continue;
        }
        // A looping track goes on from its first frame within the same buffer, so the seam is gapless.
        if (looping && !rewoundWithoutData && RewindSoundFile(file))
        {
            rewoundWithoutData = true;
            continue;
        }
        stream.decoderAtEnd = true;
    }
    return filled;
}

void QueueBuffer(MusicStream& stream, ALuint buffer, bool looping)
{
    if (stream.decoderAtEnd && looping && RewindSoundFile(*stream.file)) stream.decoderAtEnd = false;
    const long long frames = DecodeChunk(stream, looping);
    if (frames == 0) return;
    const int channels = stream.file->channels;
    alBufferData(buffer, stream.file->openAlFormat, stream.scratch.data(),
                 static_cast<ALsizei>(frames * channels * sizeof(float)), stream.file->sampleRate);
    alSourceQueueBuffers(stream.source, 1, &buffer);
    stream.queuedFrames.push_back(frames);
}

// Takes the oldest `heard` buffers off the queue and fills them again with what comes next; returns how many
// buffers went back on the queue (fewer at the end of a track that does not loop).
int RefillQueue(MusicStream& stream, bool looping, ALint heard)
{
    std::array<ALuint, kBufferCount> freed{};
    int freedCount = 0;
    for (ALint i = 0; i < heard && !stream.queuedFrames.empty() && freedCount < kBufferCount; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(stream.source, 1, &buffer);
        stream.framesPlayed = (stream.framesPlayed + stream.queuedFrames.front()) % stream.file->frames;
        stream.queuedFrames.pop_front();
        freed[freedCount++] = buffer;
    }
    const size_t before = stream.queuedFrames.size();
    for (int i = 0; i < freedCount; ++i) QueueBuffer(stream, freed[i], looping);
    return static_cast<int>(stream.queuedFrames.size() - before);
}
} // namespace

Music LoadMusicStream(const char* fileName)
{
    if (!IsAudioDeviceReady()) return {};
    auto file = OpenSoundFile(fileName);
    if (file == nullptr) return {};

    auto stream = std::make_unique<MusicStream>();
    stream->framesPerBuffer = file->sampleRate / kBuffersPerSecond;
    stream->scratch.resize(static_cast<size_t>(stream->framesPerBuffer * file->channels));
    alGetError();
    alGenSources(1, &stream->source);
    alGenBuffers(kBufferCount, stream->buffers.data());
    if (alGetError() != AL_NO_ERROR)
    {
        if (stream->source != 0) alDeleteSources(1, &stream->source);
        alDeleteBuffers(kBufferCount, stream->buffers.data());
        return {};
    }
    alSourcei(stream->source, AL_SOURCE_RELATIVE, AL_TRUE);
    const auto frameCount = static_cast<unsigned int>(file->frames);
    stream->file = std::move(file);
    return Music{stream.release(), frameCount, true};
}

void UnloadMusicStream(Music music)
{
    if (music.stream == nullptr) return;
    if (IsAudioDeviceReady())
    {
        alSourceStop(music.stream->source);
        alSourcei(music.stream->source, AL_BUFFER, 0);
        alDeleteSources(1, &music.stream->source);
        alDeleteBuffers(kBufferCount, music.stream->buffers.data());
    }
    delete music.stream;
}

bool IsMusicReady(Music music)
{
    return HasStream(music);
}

void PlayMusicStream(Music music)
{
    if (!HasStream(music) || music.stream->playing) return; // a playing track keeps its place
    MusicStream& stream = *music.stream;
    for (const ALuint buffer : stream.buffers) QueueBuffer(stream, buffer, music.looping);
    stream.playing = true;
    alSourcePlay(stream.source);
}

void StopMusicStream(Music music)
{
    if (!HasStream(music)) return;
    MusicStream& stream = *music.stream;
    alSourceStop(stream.source);
    alSourcei(stream.source, AL_BUFFER, 0); // drops the whole queue
    stream.queuedFrames.clear();
    RewindSoundFile(*stream.file);
    stream.framesPlayed = 0;
    stream.decoderAtEnd = false;
    stream.playing = false;
}

bool IsMusicStreamPlaying(Music music)
{
    return HasStream(music) && music.stream->playing;
}

void UpdateMusicStream(Music music)
{
    if (!HasStream(music) || !music.stream->playing) return;
    MusicStream& stream = *music.stream;
    ALint processed = 0;
    alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &processed);
    const int fresh = RefillQueue(stream, music.looping, processed);
    ALint state = AL_STOPPED;
    alGetSourcei(stream.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && !stream.queuedFrames.empty())
    {
        // The queue ran dry during a slow frame (or just now), so every buffer queued before this refill has been
        // heard. A stopped source counts the fresh ones as processed too: only the older ones may be taken off.
        const auto older = static_cast<ALint>(stream.queuedFrames.size()) - fresh;
        RefillQueue(stream, music.looping, older);
        if (!stream.queuedFrames.empty()) alSourcePlay(stream.source);
    }
    if (stream.queuedFrames.empty()) StopMusicStream(music); // a non-looping track has been heard to its end
}

void SetMusicVolume(Music music, float volume)
{
    if (!HasStream(music) || !(volume >= 0.0f)) return;
    alSourcef(music.stream->source, AL_GAIN, volume);
}

float GetMusicVolume(Music music)
{
    if (!HasStream(music)) return 0.0f;
    ALfloat volume = 0.0f;
    alGetSourcef(music.stream->source, AL_GAIN, &volume);
    return volume;
}

float GetMusicTimePlayed(Music music)
{
    if (!HasStream(music) || !music.stream->playing) return 0.0f;
    const MusicStream& stream = *music.stream;
    ALint offset = 0;
    alGetSourcei(stream.source, AL_SAMPLE_OFFSET, &offset);
    const long long frame = (stream.framesPlayed + offset) % stream.file->frames;
    return static_cast<float>(frame) / static_cast<float>(stream.file->sampleRate);
}
