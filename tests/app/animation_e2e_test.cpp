// End-to-end: the player's clip and mirroring in headless runs of the built game with scripted keys.
#include "game_runner.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace game_test;

namespace
{
class PlayerAnimation : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Named after the running test, so each test's script and dump get their own folder.
        scratch = MakeScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(scratch);
    }

    // Runs `frames` frames at 60 per second with the given key script; returns the dumped player.
    nlohmann::json RunWithKeys(const std::string& keys, int frames)
    {
        const std::string script = WriteFile(scratch / "keys.txt", keys);
        const auto state = scratch / "state.json";
        // A fixed step of about 1/60 s makes each run's frames, and so the clip reached, the same
        // on every run.
        const GameRun run = RunGame({"--headless", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                                     "--input", script, "--dump-state", state.string()},
                                    scratch);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Only the "player" object is returned; if the dump lacks it, operator[] gives null, which
        // the caller checks.
        return ReadJson(state)["player"];
    }

    std::filesystem::path scratch;
};
} // namespace

TEST_F(PlayerAnimation, ClipAndMirrorFollowTheWalk)
{
    const struct
    {
        const char* label;
        const char* keys;
        int frames;
        const char* clip;
        bool flipX;
    } cases[] = {
        {"at rest", "", 10, "Idle", false},
        {"walking right", "0 D down\n", 12, "WalkDown", false},
        {"walking left", "0 A down\n", 12, "WalkDown", true},
        {"walking down", "0 S down\n", 12, "WalkDown", false},
        {"walking up", "0 W down\n", 12, "WalkUp", false},
        {"stopped after walking left keeps facing left", "0 A down\n8 A up\n", 16, "Idle", true},
    };
    // Every case starts a separate run of the game, so no state carries over between them.
    for (const auto& c : cases)
    {
        const nlohmann::json player = RunWithKeys(c.keys, c.frames);
        ASSERT_FALSE(player.is_null()) << c.label << ": the state dump does not describe the player";
        EXPECT_EQ(player["requestedClip"], c.clip) << c.label;
        EXPECT_EQ(player["activeClip"], c.clip) << c.label;
        // In the last case A is released at frame 8 and the run ends at frame 16: the clip returns
        // to Idle while flipX still faces left.
        EXPECT_EQ(player["flipX"], c.flipX) << c.label;
    }
}
