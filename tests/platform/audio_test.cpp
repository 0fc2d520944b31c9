// audio_test.cpp: the platform's sounds and music streams on OpenAL's null output: loading, one voice per sound,
// streaming with loops and the stop at the end, and calls without a device.
#include "platform/audio.h"
#include "support/null_audio_output.h"
#include "support/wait_for.h"
#include "support/wav_file.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{
constexpr int kRate = 22050;

std::filesystem::path ScratchDir()
{
    const auto dir = std::filesystem::temp_directory_path() / ("gloamreach_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Removes the scratch folder once every test of this program has run.
class ScratchCleanup : public ::testing::Environment
{
  public:
    void TearDown() override { std::filesystem::remove_all(ScratchDir()); }
};
[[maybe_unused]] const auto* const scratchCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

std::string WriteTone(const std::string& name, int frames)
{
    const auto path = ScratchDir() / name;
    wav_file::Write(path, wav_file::Tone(frames, kRate), kRate);
    return path.string();
}

std::string TestData(const std::string& name)
{
    return std::string(GLOAMREACH_TEST_DATA_DIR) + "/audio/" + name;
}

using test_support::WaitFor;

class AudioDevice : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitAudioDevice();
        ASSERT_TRUE(IsAudioDeviceReady()) << "OpenAL could not open an output (is ALSOFT_DRIVERS=null set?)";
    }
    void TearDown() override
    {
        CloseAudioDevice();
    }
};
} // namespace

TEST(AudioWithoutDevice, EveryCallIsSafeAndLoadsGiveEmptyHandles)
{
    ASSERT_FALSE(IsAudioDeviceReady());
    SetMasterVolume(0.5f);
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
    const std::string cases[] = {(dir / "missing.wav").string(), (dir / "text.wav").string(),
                                 (dir / "empty.ogg").string(), dir.string(), ""};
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
    EXPECT_FALSE(IsSoundReady(LoadSound(nullptr)));
}

TEST_F(AudioDevice, SoundPlaysToItsEndAndStops)
{
    const Sound sound = LoadSound(WriteTone("short.wav", kRate / 20).c_str());
    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound));
    EXPECT_TRUE(WaitFor([&] { return !IsSoundPlaying(sound); })) << "a sound never loops";
    UnloadSound(sound);
}

TEST_F(AudioDevice, StopSoundSilencesItAndPlaySoundRestartsTheOneVoice)
{
    const Sound sound = LoadSound(WriteTone("long.wav", kRate * 3).c_str());
    PlaySound(sound);
    StopSound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));

    PlaySound(sound);
    ASSERT_TRUE(WaitFor([&] { return GetSoundTimePlayed(sound) > 0.2f; }));
    PlaySound(sound);
    EXPECT_TRUE(IsSoundPlaying(sound));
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
    ASSERT_TRUE(WaitFor([&] { return GetMusicTimePlayed(music) > 0.3f; }, [&] { UpdateMusicStream(music); }));

    PlayMusicStream(music);
    EXPECT_GT(GetMusicTimePlayed(music), 0.3f) << "playing a playing stream keeps its place";

    StopMusicStream(music);
    EXPECT_FALSE(IsMusicStreamPlaying(music));
    EXPECT_EQ(GetMusicTimePlayed(music), 0.0f);
    PlayMusicStream(music);
    EXPECT_LT(GetMusicTimePlayed(music), 0.3f) << "a stopped stream starts again from the beginning";
    UnloadMusicStream(music);
}

TEST_F(AudioDevice, NonLoopingMusicIsHeardToItsLastBufferAndThenStops)
{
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
                                          if (now + 0.05f < previous) ++wraps;
                                          previous = now;
                                      });
    EXPECT_TRUE(wrappedTwice);
    EXPECT_TRUE(IsMusicStreamPlaying(music));
    UnloadMusicStream(music);
}
