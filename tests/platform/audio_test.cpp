// audio_test.cpp: the platform's sounds and music streams on OpenAL's null output: loading, one voice per sound,
// streaming with loops and the stop at the end, and calls without a device.
#include "platform/audio.h"
#include "support/null_audio_output.h"
#include "support/wait_for.h"
#include "support/wav_file.h"
#include "support/wave_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
// Sample rate of every tone and ramp this file writes, so frame counts read as time: kRate / 20 is
// 1102 frames, about 0.05 s, and kRate * 3 is three seconds.
constexpr int kRate = 22050;

std::filesystem::path ScratchDir()
{
    // The process id keeps concurrent runs apart, and a child process started by the stall test
    // gets a folder of its own.
    const auto dir = std::filesystem::temp_directory_path() / ("gloamreach_audio_" + std::to_string(::getpid()));
    // Called before every write, so any helper can write here without setup; a folder that already
    // exists is not an error.
    std::filesystem::create_directories(dir);
    return dir;
}

// Removes the scratch folder once every test of this program has run.
class ScratchCleanup : public ::testing::Environment
{
  public:
    void TearDown() override
    {
        std::filesystem::remove_all(ScratchDir());
    }
};
// Registered during static initialisation, before any test runs; googletest takes ownership of the
// environment, and the pointer is kept only so the call happens.
[[maybe_unused]] const auto* const scratchCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

std::string WriteTone(const std::string& name, int frames)
{
    const auto path = ScratchDir() / name;
    // The tone's length in frames is what the decode test checks: WriteTone("tone.wav", 5000) must
    // load with a frameCount of 5000.
    wav_file::Write(path, wav_file::Tone(frames, kRate), kRate);
    return path.string();
}

std::string TestData(const std::string& name)
{
    // GLOAMREACH_TEST_DATA_DIR is a macro the build supplies; audio fixtures sit in its audio
    // subfolder.
    return std::string(GLOAMREACH_TEST_DATA_DIR) + "/audio/" + name;
}

using test_support::WaitFor;

class AudioDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitAudioDevice();
        // A fatal failure here makes googletest skip the test body, and TearDown still closes
        // whatever was opened.
        ASSERT_TRUE(IsAudioDeviceReady()) << "OpenAL could not open an output (is ALSOFT_DRIVERS=null set?)";
    }
    void TearDown() override
    {
        CloseAudioDevice();
    }
};
} // namespace

// Uses no fixture, so nothing has opened a device; the first assertion checks that no earlier test
// left one open.
TEST(AudioWithoutDevice, EveryCallIsSafeAndLoadsGiveEmptyHandles)
{
    ASSERT_FALSE(IsAudioDeviceReady());
    SetMasterVolume(0.5f);
    // Closing with no device open must also be tolerated.
    CloseAudioDevice();
    const Sound sound = LoadSound(TestData("tone_5000.flac").c_str());
    EXPECT_FALSE(IsSoundReady(sound));
    PlaySound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));
    Music music = LoadMusicStream(TestData("tone_5000.ogg").c_str());
    EXPECT_FALSE(IsMusicReady(music));
    PlayMusicStream(music);
    UpdateMusicStream(music);
    EXPECT_FALSE(IsMusicStreamPlaying(music));
    UnloadMusicStream(music);
    UnloadSound(sound);
}

// A save caught half way (or a file cut short) is no sound to reload: only whole files pass, in each container.
TEST(AudioWithoutDevice, OnlyWholeFilesAreValid)
{
    const std::string game = std::string(GLOAMREACH_SOURCE_DIR) + "/assets/audio/";
    const std::string files[] = {TestData("tone_5000.ogg"), TestData("tone_5000.flac"), WriteTone("whole.wav", 5000),
                                 game + "bgm_dog_world.ogg", game + "dash.wav"};
    for (const std::string& file : files)
    {
        EXPECT_EQ(SoundFileProblem(file.c_str()), "") << file;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // For a 10000-byte file these keep 9999, 7500, 5000 and 5000 bytes; a repeated length
        // rewrites the same cut file.
        for (const std::size_t keep : {bytes.size() - 1, bytes.size() * 3 / 4, bytes.size() / 2, std::size_t{5000}})
        {
            // Skips cuts that would keep the whole file, such as 5000 bytes of a file no longer
            // than that; for an empty file, size() - 1 wraps to a huge value and is skipped as
            // well.
            if (keep >= bytes.size()) continue;
            // The kept length and the source name both go into the name, so cuts of different
            // files or lengths never share a path.
            const auto cut = ScratchDir() / ("cut_" + std::to_string(keep) + std::filesystem::path(file).filename().string());
            std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(keep));
            EXPECT_NE(SoundFileProblem(cut.string().c_str()), "") << file << " cut to " << keep << " bytes";
        }
    }
}

// A reload that fails says why in a few words, libsndfile's own where it cannot decode the file.
TEST(AudioWithoutDevice, SaysWhyAFileWillNotPlay)
{
    const auto write = [](const std::string& name, const std::string& bytes) {
        const auto path = ScratchDir() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    };
    std::ifstream whole(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/audio/bgm_dog_world.ogg", std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    const std::pair<std::string, std::string> cases[] = {
        {write("riff.wav", "RIFF and nothing else"), "libsndfile: Format not recognised."},
        {write("headers.ogg", ogg.substr(0, 200)), "libsndfile: Supported file format but file is malformed."},
        {write("cut.ogg", ogg.substr(0, ogg.size() * 3 / 4)), "cut short: its Ogg stream does not reach its last page"},
        {(ScratchDir() / "nowhere.wav").string(), "the file is missing"},
        {ScratchDir().string(), "not a regular file"},
    };
    // Each message is compared in full, so any change to its wording fails here.
    for (const auto& [file, problem] : cases) EXPECT_EQ(SoundFileProblem(file.c_str()), problem) << file;
}

TEST_F(AudioDevice, DecodesWavOggAndFlacToTheirFrameCounts)
{
    const std::pair<std::string, std::string> files[] = {
        {"wav", WriteTone("tone.wav", 5000)}, {"ogg", TestData("tone_5000.ogg")}, {"flac", TestData("tone_5000.flac")}};
    for (const auto& [label, path] : files)
    {
        const Sound sound = LoadSound(path.c_str());
        EXPECT_TRUE(IsSoundReady(sound)) << label;
        EXPECT_EQ(sound.frameCount, 5000u) << label;
        UnloadSound(sound);
        const Music music = LoadMusicStream(path.c_str());
        EXPECT_TRUE(IsMusicReady(music)) << label;
        EXPECT_EQ(music.frameCount, 5000u) << label;
        EXPECT_TRUE(music.looping) << label;
        UnloadMusicStream(music);
    }
}

TEST_F(AudioDevice, FilesThatCannotBeDecodedGiveEmptyHandlesThatPlaySilently)
{
    const auto dir = ScratchDir();
    std::ofstream(dir / "text.wav") << "not a sound at all";
    std::ofstream(dir / "empty.ogg");
    // A pipe blocked the game forever in the decoder's open; it and devices are never opened.
    const std::string pipe = (dir / "pipe.wav").string();
    // mkfifo returns 0 only if it made the pipe; without one, the pipe case would test nothing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string cases[] = {(dir / "missing.wav").string(),
                                 (dir / "text.wav").string(),
                                 (dir / "empty.ogg").string(),
                                 dir.string(),
                                 "",
                                 pipe,
                                 "/dev/zero"};
    for (const auto& path : cases)
    {
        const Sound sound = LoadSound(path.c_str());
        EXPECT_FALSE(IsSoundReady(sound)) << path;
        PlaySound(sound);
        EXPECT_FALSE(IsSoundPlaying(sound)) << path;
        const Music music = LoadMusicStream(path.c_str());
        EXPECT_FALSE(IsMusicReady(music)) << path;
        EXPECT_FALSE(music.looping) << path;
        PlayMusicStream(music);
        UpdateMusicStream(music);
        EXPECT_FALSE(IsMusicStreamPlaying(music)) << path;
    }
    // A null path must give an empty handle, just like an empty string.
    EXPECT_FALSE(IsSoundReady(LoadSound(nullptr)));
}

TEST_F(AudioDevice, SoundPlaysToItsEndAndStops)
{
    const Sound sound = LoadSound(WriteTone("short.wav", kRate / 20).c_str());
    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound));
    // At about 0.05 s, the tone should end well within the wait.
    EXPECT_TRUE(WaitFor([&] { return !IsSoundPlaying(sound); })) << "a sound never loops";
    UnloadSound(sound);
}

TEST_F(AudioDevice, StopSoundSilencesItAndPlaySoundRestartsTheOneVoice)
{
    // Three seconds long, so it is still sounding when 0.2 s have played.
    const Sound sound = LoadSound(WriteTone("long.wav", kRate * 3).c_str());
    PlaySound(sound);
    StopSound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));

    PlaySound(sound);
    ASSERT_TRUE(WaitFor([&] { return GetSoundTimePlayed(sound) > 0.2f; }));
    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound));
    // Below 0.2 s right after passing 0.2 s shows the second PlaySound rewound the voice rather
    // than adding another.
    EXPECT_LT(GetSoundTimePlayed(sound), 0.2f) << "playing a playing sound starts it again from its first frame";
    UnloadSound(sound);
}

TEST_F(AudioDevice, VolumeAndPitchKeepValidValuesAndIgnoreInvalidOnes)
{
    const Sound sound = LoadSound(WriteTone("tone.wav", 1000).c_str());
    SetSoundVolume(sound, 0.25f);
    SetSoundPitch(sound, 2.0f);
    EXPECT_FLOAT_EQ(GetSoundVolume(sound), 0.25f);
    EXPECT_FLOAT_EQ(GetSoundPitch(sound), 2.0f);
    // A negative volume, and a zero or negative pitch, must leave the last valid values in place.
    SetSoundVolume(sound, -1.0f);
    SetSoundPitch(sound, 0.0f);
    SetSoundPitch(sound, -3.0f);
    EXPECT_FLOAT_EQ(GetSoundVolume(sound), 0.25f);
    EXPECT_FLOAT_EQ(GetSoundPitch(sound), 2.0f);

    const Music music = LoadMusicStream(TestData("tone_5000.ogg").c_str());
    SetMusicVolume(music, 0.4f);
    SetMusicVolume(music, -0.5f);
    EXPECT_FLOAT_EQ(GetMusicVolume(music), 0.4f);
    UnloadMusicStream(music);
    UnloadSound(sound);
}

TEST_F(AudioDevice, MusicPlaysWhileFedAndStopRewindsIt)
{
    const Music music = LoadMusicStream(WriteTone("song.wav", kRate * 4).c_str());
    PlayMusicStream(music);
    EXPECT_TRUE(IsMusicStreamPlaying(music));
    // The second callable runs between checks and feeds the stream; without UpdateMusicStream the
    // queue would run dry and the time would stall.
    ASSERT_TRUE(WaitFor([&] { return GetMusicTimePlayed(music) > 0.3f; }, [&] { UpdateMusicStream(music); }));

    PlayMusicStream(music);
    EXPECT_GT(GetMusicTimePlayed(music), 0.3f) << "playing a playing stream keeps its place";

    StopMusicStream(music);
    EXPECT_FALSE(IsMusicStreamPlaying(music));
    // Compared exactly: stopping resets the reported time to zero, not merely close to it.
    EXPECT_EQ(GetMusicTimePlayed(music), 0.0f);
    PlayMusicStream(music);
    EXPECT_LT(GetMusicTimePlayed(music), 0.3f) << "a stopped stream starts again from the beginning";
    UnloadMusicStream(music);
}

TEST_F(AudioDevice, NonLoopingMusicIsHeardToItsLastBufferAndThenStops)
{
    // kRate / 2 is 11025 frames, half a second; reaching 0.35 s means at least 70 percent of the
    // track was heard before it stopped.
    Music music = LoadMusicStream(WriteTone("jingle.wav", kRate / 2).c_str());
    music.looping = false;
    PlayMusicStream(music);
    float furthest = 0.0f;
    const bool stopped = WaitFor([&] { return !IsMusicStreamPlaying(music); },
                                 [&] {
                                     UpdateMusicStream(music);
                                     furthest = std::max(furthest, GetMusicTimePlayed(music));
                                 });
    EXPECT_TRUE(stopped);
    EXPECT_GT(furthest, 0.35f) << "the track's last stretch must not be cut";
    UnloadMusicStream(music);
}

TEST_F(AudioDevice, LoopingMusicWrapsAroundAndKeepsPlaying)
{
    const Music music = LoadMusicStream(WriteTone("loop.wav", kRate / 4).c_str());
    ASSERT_TRUE(music.looping);
    PlayMusicStream(music);
    float previous = 0.0f;
    int wraps = 0;
    const bool wrappedTwice = WaitFor([&] { return wraps >= 2; },
                                      [&] {
                                          UpdateMusicStream(music);
                                          const float now = GetMusicTimePlayed(music);
                                          // A wrap shows up as the time falling more than 0.05 s
                                          // below the last reading, for example 0.24 to 0.02; the
                                          // margin keeps small backward jitter from counting.
                                          if (now + 0.05f < previous) ++wraps;
                                          previous = now;
                                      });
    EXPECT_TRUE(wrappedTwice);
    EXPECT_TRUE(IsMusicStreamPlaying(music));
    UnloadMusicStream(music);
}

// Runs only as the child of the stall test below, with OpenAL writing its mix to a file: a rising ramp streamed
// while fed, a stall twice as long as the stream's queue, then feeding again.
TEST_F(AudioDevice, DISABLED_StreamARampThroughAStall)
{
    const int frames = kRate * 3;
    std::vector<float> ramp(static_cast<size_t>(frames));
    // Rises from 0.1 to just under 0.9 across 66150 frames; it never reaches zero, so any silence
    // in the recording comes from the stall, not the track.
    for (int i = 0; i < frames; ++i) ramp[static_cast<size_t>(i)] = 0.1f + 0.8f * static_cast<float>(i) / frames;
    const auto path = ScratchDir() / "ramp.wav";
    wav_file::Write(path, ramp, kRate);
    Music music = LoadMusicStream(path.string().c_str());
    music.looping = false;
    const auto feed = [&](int milliseconds) {
        // About 50 updates, one every 10 ms, over 500 ms.
        for (int waited = 0; waited < milliseconds; waited += 10)
        {
            UpdateMusicStream(music);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    PlayMusicStream(music);
    feed(500);
    const float beforeStall = GetMusicTimePlayed(music);
    // No updates at all for 800 ms, so the stream runs dry.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    UpdateMusicStream(music);
    // At most the queue's 0.375 s past the last reading; skipping the queue again would add 0.375 s more.
    EXPECT_LT(GetMusicTimePlayed(music), beforeStall + 0.5f) << "the reported time went on past the stall";
    feed(500);
    UnloadMusicStream(music);
}

// A stall (a hitch, a dragged window, a debugger pause) lets the stream run dry; feeding it again must go on from
// the very sample where it stopped. The ramp's level tells where in the track each recorded sample came from.
TEST(AudioOutput, MusicResumesWhereItStoppedAfterAStall)
{
    const auto dir = ScratchDir() / "stall";
    std::filesystem::create_directories(dir);
    // Runs the disabled test above in a child process and returns what it recorded, its log and
    // its exit status.
    const auto child = wave_output::RecordChildTest(dir, "AudioDevice.DISABLED_StreamARampThroughAStall");
    ASSERT_EQ(child.recording.channels, 2) << "the child recorded nothing:\n" << child.log;

    std::vector<int> left;
    // Samples are interleaved stereo; even indices give the left channel.
    for (size_t i = 0; i < child.recording.samples.size(); i += 2) left.push_back(child.recording.samples[i]);
    const auto loud = [&](size_t i) { return left[i] > 1000; };
    // 2205 samples, a tenth of a second.
    constexpr size_t kGap = kRate / 10; // quiet this long is the stall, not a sample that happens to be low
    constexpr size_t kSettle = 200;     // a restarted source may fade in over its first samples
    int stalls = 0;
    size_t runStart = 0;
    while (runStart < left.size() && !loud(runStart)) ++runStart;
    for (size_t i = runStart; i < left.size(); ++i)
    {
        if (loud(i)) continue;
        size_t next = i;
        while (next < left.size() && !loud(next)) ++next;
        // Silence that lasts until the recording ends is the track's end, not a stall.
        if (next == left.size()) break;
        if (next - i < kGap) continue;
        const size_t last = i - 1;
        // A hitch soon after another stall, or one at the very end, leaves too little of the ramp to measure.
        if (last - runStart > 4100 && next + kSettle < left.size())
        {
            // Rise in level per frame, measured over 4000 frames of the run, ending 100 frames
            // before its final sample.
            const double perFrame = (left[last - 100] - left[last - 4100]) / 4000.0;
            ASSERT_GT(perFrame, 0.0);
            // The gap between the level after the restart and the level before the stall,
            // converted to frames, minus the kSettle + 1 frames of playback between those two
            // samples. For example, perFrame 0.5, left[last] 20000 and left[next + 200] 20100.5
            // give 201 - 201 = 0 frames skipped.
            const double skipped = (left[next + kSettle] - left[last]) / perFrame - static_cast<double>(kSettle + 1);
            EXPECT_LT(std::abs(skipped), 200.0) << "after the stall at " << last << " the track jumped by " << skipped
                                                << " frames (" << skipped / kRate << " s)";
            ++stalls;
        }
        runStart = next;
        // The loop's ++i then resumes one past next, which is loud, so the scan stays in the new
        // run.
        i = next;
    }
    EXPECT_GE(stalls, 1) << "the recording shows no stall:\n" << child.log;
    // The child's own check on the reported time after the stall shows up only through this exit
    // status.
    EXPECT_EQ(child.exitStatus, 0) << "the child's own checks failed:\n" << child.log;
}
