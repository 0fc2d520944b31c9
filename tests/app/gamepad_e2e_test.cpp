// End-to-end: the built game driven by a scripted gamepad 0, run headless at a fixed 1/60 s a frame.
#include "game_runner.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace game_test;

class GamepadGame : public ScratchFolderTest
{
  protected:
    // The player's position after `frames` frames of the script.
    std::pair<double, double> PositionAfter(const std::string& script, int frames)
    {
        const std::string scriptPath = WriteFile(scratch / "pad.txt", script);
        const auto state = scratch / "state.json";
        const GameRun run = RunGame({"--headless", "--frames", std::to_string(frames), "--fixed-dt", "0.0166666667",
                                     "--input", scriptPath, "--dump-state", state.string()},
                                    scratch);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const nlohmann::json position = ReadJson(state)["player"]["position"];
        return {position[0].get<double>(), position[1].get<double>()};
    }
};

// The player starts at (7.5, 7) and walks 4 units a second: 30 frames are 2 units.
TEST_F(GamepadGame, StickAndDpadWalkLikeTheKeys)
{
    const struct
    {
        const char* name;
        const char* script;
        double dx;
        double dy;
    } cases[] = {
        {"stick right, past the dead zone", "0 GAMEPAD_AXIS_LEFT_X 0.3\n", 2.0, 0.0},
        {"stick inside the dead zone", "0 GAMEPAD_AXIS_LEFT_X 0.2\n0 GAMEPAD_AXIS_LEFT_Y 0.1\n", 0.0, 0.0},
        {"stick diagonal", "0 GAMEPAD_AXIS_LEFT_X -0.9\n0 GAMEPAD_AXIS_LEFT_Y 0.9\n", -1.414, 1.414},
        {"d-pad up", "0 GAMEPAD_BUTTON_LEFT_FACE_UP down\n", 0.0, -2.0},
        {"keys win over the stick", "0 GAMEPAD_AXIS_LEFT_X 1\n0 S down\n", 0.0, 2.0},
    };
    for (const auto& c : cases)
    {
        const auto [x, y] = PositionAfter(c.script, 30);
        EXPECT_NEAR(x - 7.5, c.dx, 0.05) << c.name;
        EXPECT_NEAR(y - 7.0, c.dy, 0.05) << c.name;
    }
}

// A dash with no direction held goes down: 11 units a second for 9 frames, then walking (nothing) takes over.
TEST_F(GamepadGame, SouthButtonAndRightShoulderDash)
{
    for (const char* button : {"GAMEPAD_BUTTON_RIGHT_FACE_DOWN", "GAMEPAD_BUTTON_RIGHT_TRIGGER_1"})
    {
        const std::string script = std::string("0 ") + button + " down\n1 " + button + " up\n";
        const auto [x, y] = PositionAfter(script, 40);
        EXPECT_NEAR(x, 7.5, 0.01) << button;
        EXPECT_NEAR(y - 7.0, 1.65, 0.05) << button;
    }
}

TEST_F(GamepadGame, StickLetGoStopsThePlayer)
{
    const auto [x, y] = PositionAfter("0 GAMEPAD_AXIS_LEFT_X 1\n15 GAMEPAD_AXIS_LEFT_X 0\n", 30);
    EXPECT_NEAR(x - 7.5, 1.0, 0.05);
    EXPECT_NEAR(y, 7.0, 0.01);
}
