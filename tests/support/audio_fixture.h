// audio_fixture.h: a test fixture with a headless window (the ResourceManager's fallback texture needs one), the
// AudioManager opened on OpenAL's null output, a scratch folder for recordings, and a bounded wait for the mixer.
#pragma once

#include "platform/audio.h"
#include "platform/core.h"
#include "resources/audio_manager.h"
#include "resources/resource_manager.h"
#include "support/null_audio_output.h"
#include "support/wait_for.h"
#include "support/wav_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class AudioFixture : public ::testing::Test
{
  protected:
    static constexpr int kRate = 22050;

    static void SetUpTestSuite()
    {
        if (IsWindowReady()) return;
        SetHeadlessMode(true);
        InitWindow(64, 64, "audio tests");
    }

    void SetUp() override
    {
        scratch = std::filesystem::temp_directory_path() / ("gloamreach_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch);
        audio.Init();
        ASSERT_TRUE(audio.IsInitialized()) << "OpenAL could not open an output (is ALSOFT_DRIVERS=null set?)";
    }

    void TearDown() override
    {
        audio.StopMusic();
        for (const auto& id : soundIds) resources().UnloadSoundById(id);
        for (const auto& id : musicIds) resources().UnloadMusicById(id);
        std::filesystem::remove_all(scratch);
    }

    static ResourceManager& resources()
    {
        return ResourceManager::Instance();
    }

    // A 440 Hz tone of the given length in the scratch folder.
    std::string WriteTone(const std::string& name, float seconds) const
    {
        const auto path = scratch / name;
        wav_file::Write(path, wav_file::Tone(static_cast<int>(seconds * kRate), kRate), kRate);
        return path.string();
    }

    // Loads through the ResourceManager and remembers the id so that TearDown releases it.
    Sound& CacheSound(const std::string& id, const std::string& path)
    {
        soundIds.push_back(id);
        return resources().LoadSound(id, path);
    }
    Music& CacheMusic(const std::string& id, const std::string& path)
    {
        musicIds.push_back(id);
        return resources().LoadMusic(id, path);
    }
    // For ids the code under test loads by itself.
    void ReleaseAfterTest(const std::string& id)
    {
        soundIds.push_back(id);
        musicIds.push_back(id);
    }

    static bool WaitFor(
        const std::function<bool()>& reached, const std::function<void()>& eachPoll = [] {})
    {
        return test_support::WaitFor(reached, eachPoll);
    }

    AudioManager& audio = AudioManager::Instance();
    std::filesystem::path scratch;
    std::vector<std::string> soundIds;
    std::vector<std::string> musicIds;
};
