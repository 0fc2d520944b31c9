// audio_e2e_test.cpp: the built game, run headless, opens the audio output and plays the map's music.
#include "game_runner.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace game_test;

TEST(GameAudio, HeadlessRunOpensAudioAndPlaysTheMapMusic)
{
    const auto scratch = MakeScratchDir("audio_e2e");
    const auto state = scratch / "state.json";
    const GameRun run = RunGame({"--headless", "--frames", "30", "--dump-state", state.string()}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json dumped = ReadJson(state);
    std::filesystem::remove_all(scratch);
    EXPECT_EQ(dumped["audio"]["initialized"], true);
    EXPECT_EQ(dumped["audio"]["currentTrack"], "bgm_dog_world");
}
