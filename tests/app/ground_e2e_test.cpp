// End-to-end: the built game on the small maps in tests/data/ground, walked by scripted keys; health, deaths and
// broken tiles are read from the state dump.
#include "game_runner.h"

#include <gtest/gtest.h>
#include <string>

using namespace game_test;

namespace
{

class Ground : public ScratchFolderTest
{
  protected:
    nlohmann::json Play(const std::string& map, const std::string& keys, int frames)
    {
        const std::string script = WriteFile(scratch / "keys.txt", keys);
        const auto state = scratch / "state.json";
        const GameRun run = RunGame({"--headless", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                                     "--map", std::string(GLOAMREACH_TEST_DATA_DIR) + "/ground/" + map, "--input",
                                     script, "--dump-state", state.string()},
                                    scratch);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ReadJson(state);
    }
};

} // namespace

TEST_F(Ground, ThornsHurtADashBreaksTheRocksAndTheLedgeLetsThePlayerOn)
{
    // A second on the thorns, then a dash right through the rocks (two cells under the feet) and a walk on over the
    // ledge.
    const nlohmann::json state = Play("lanes.tmx", "60 D down\n60 LEFT_SHIFT down\n61 LEFT_SHIFT up\n", 130);
    const nlohmann::json& player = state["player"];
    EXPECT_GT(player["health"].get<double>(), 88.0);
    EXPECT_LT(player["health"].get<double>(), 91.0);
    EXPECT_EQ(player["deaths"], 0);
    EXPECT_EQ(state["map"]["brokenTiles"], 2);
    EXPECT_GT(player["position"][0].get<double>(), 4.8); // past the ledge, whose far side is at 4.16
}

TEST_F(Ground, AtZeroHealthThePlayerComesBackAtTheStartOfAnIsometricMap)
{
    const nlohmann::json start = Play("spikes_isometric.tmx", "", 1)["player"];
    // 100 a second: dead after a second, back at the start 0.6 s later, and 4 frames into its next life.
    const nlohmann::json player = Play("spikes_isometric.tmx", "", 100)["player"];
    EXPECT_EQ(player["deaths"], 1);
    EXPECT_NEAR(player["position"][0].get<double>(), start["position"][0].get<double>(), 1e-4);
    EXPECT_NEAR(player["position"][1].get<double>(), start["position"][1].get<double>(), 1e-4);
    EXPECT_GT(player["health"].get<double>(), 90.0);
}
