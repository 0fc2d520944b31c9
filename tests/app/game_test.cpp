// End-to-end: the built game, run headless from its build folder.
#include "game_runner.h"
#include "platform/core.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace game_test;

class Game : public ScratchFolderTest
{
};

TEST_F(Game, HelpPrintsUsageAndSucceeds)
{
    const GameRun run = RunGame({"--help"}, scratch);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("Usage: gloamreach"), std::string::npos);
}

TEST_F(Game, WrongOptionPrintsUsageAndExitsTwo)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--nope"}, {"--frames", "x"}})
    {
        const GameRun run = RunGame(args, scratch);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_NE(run.output.find("Usage: gloamreach"), std::string::npos) << args[0];
    }
}

TEST_F(Game, BadInputScriptIsReportedBeforeTheWindowOpens)
{
    const std::string script = WriteFile(scratch / "keys.txt", "0 NOPE down\n");
    const GameRun run = RunGame({"--headless", "--frames", "1", "--input", script}, scratch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("unknown key: NOPE"), std::string::npos) << run.output;
}

// What the screenshot shows is checked against reference frames in golden_frames_test.cpp.
TEST_F(Game, RunsTheGivenFramesThenWritesState)
{
    const auto state = scratch / "state.json";
    const GameRun run = RunGame({"--headless", "--frames", "60", "--dump-state", state.string()}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json dumped = ReadJson(state);
    EXPECT_EQ(dumped["frames"], 60);
    EXPECT_GT(dumped["map"]["colliders"], 0);
    EXPECT_EQ(dumped["map"]["colliderBoxes"].size(), dumped["map"]["colliders"]);
    EXPECT_EQ(dumped["map"]["colliderTriggers"].size(), dumped["map"]["colliders"]);
}

// The player starts at (7.5, 7) and walks 4 units per second; at a fixed dt of 1/60, 30 frames are half a second.
TEST_F(Game, HoldingDWalksThePlayerRight)
{
    const std::string script = WriteFile(scratch / "keys.txt", "0 D down\n30 D up\n");
    const auto state = scratch / "state.json";
    const GameRun run = RunGame({"--headless", "--frames", "30", "--fixed-dt", "0.0166666667", "--input", script,
                                 "--dump-state", state.string()},
                                scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json player = ReadJson(state)["player"];
    EXPECT_NEAR(player["position"][0].get<double>(), 9.5, 0.05);
    EXPECT_NEAR(player["position"][1].get<double>(), 7.0, 0.01);
}

// A dash with no key held goes along the last direction, down: 11 units per second for 9 frames of 1/60.
TEST_F(Game, LeftShiftAloneDashesDown)
{
    const std::string script = WriteFile(scratch / "keys.txt", "0 LEFT_SHIFT down\n1 LEFT_SHIFT up\n");
    const auto state = scratch / "state.json";
    const GameRun run = RunGame({"--headless", "--frames", "40", "--fixed-dt", "0.0166666667", "--input", script,
                                 "--dump-state", state.string()},
                                scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json player = ReadJson(state)["player"];
    EXPECT_NEAR(player["position"][0].get<double>(), 7.5, 0.01);
    EXPECT_NEAR(player["position"][1].get<double>() - 7.0, 1.65, 0.05);
    EXPECT_EQ(player["velocity"][1].get<double>(), 0.0);  // walking took over again with no key held
}

TEST_F(Game, MissingMapIsReportedAndThePlayerStillWalks)
{
    const auto state = scratch / "state.json";
    const GameRun run = RunGame({"--headless", "--frames", "3", "--map", (scratch / "nowhere.tmx").string(),
                                 "--dump-state", state.string()},
                                scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Error loading TMX map: Failed to load TMX map: "), std::string::npos) << run.output;
    const nlohmann::json dumped = ReadJson(state);
    EXPECT_TRUE(dumped["map"].is_null());
    EXPECT_NEAR(dumped["player"]["position"][0].get<double>(), 7.5, 1e-4);
    EXPECT_NEAR(dumped["player"]["position"][1].get<double>(), 7.0, 1e-4);
    EXPECT_EQ(dumped["audio"]["currentTrack"], "bgm_dog_world");  // the music plays without a map
}

// Without a readable player's sheet the game cannot show its hero: it reports why and ends before the first frame.
// A sheet of 100,000 nested arrays in a growing object used to overflow the stack (exit 139, no message) instead.
TEST_F(Game, UnreadablePlayerSheetEndsWithExitCodeMinusOne)
{
    namespace fs = std::filesystem;
    const std::pair<const char*, std::string> sheets[] = {
        {"missing", ""},
        {"nested 100,000 deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"b\": 0}"}};
    for (const auto& [label, contents] : sheets)
    {
        const fs::path runDir = scratch / "run";
        fs::remove_all(runDir);
        fs::create_directories(runDir);
        fs::copy(fs::path(GLOAMREACH_BUILD_DIR) / "assets", runDir / "assets", fs::copy_options::recursive);
        fs::remove(runDir / "assets" / "Player.json");
        if (!contents.empty()) std::ofstream(runDir / "assets" / "Player.json") << contents;
        fs::create_directories(scratch / "assets");
        fs::copy_file(runDir / "assets" / "missing_texture.png", scratch / "assets" / "missing_texture.png",
                      fs::copy_options::overwrite_existing);
        const auto state = scratch / "state.json";

        const GameRun run = RunGameIn(runDir, {"--headless", "--frames", "5", "--dump-state", state.string()}, scratch);
        EXPECT_EQ(run.exitCode, 255) << label << ": " << run.output; // -1 as the shell sees it
        EXPECT_NE(run.output.find("Error loading animation data: "), std::string::npos) << label << ": " << run.output;
        EXPECT_FALSE(fs::exists(state)) << label; // no frame ran, so no state was written
    }
}

// ALSA is what the game finds on a machine without a sound card; probing it must not fill the terminal, and one
// line says why the game is silent.
TEST_F(Game, WithoutASoundCardRunsSilentlyAndSaysSoInOneLine)
{
    const char* previous = std::getenv("ALSOFT_DRIVERS");
    const std::string saved = previous ? previous : "";
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    const GameRun run = RunGame({"--headless", "--frames", "3"}, scratch);
    if (previous) setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    else unsetenv("ALSOFT_DRIVERS");

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "no sound output: the game runs without sound\n");
}

// The overlay's last two lines name the loaded map and count its tiles, layers and tilesets; without a map they are
// left out. They are the only text in their light grey.
TEST_F(Game, OverlayShowsTheMapLinesOnlyWithAMap)
{
    const auto countLineInk = [](const Image& shot, int top) {
        int ink = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = 20; x < 800; ++x) ink += GetImageColor(shot, x, y) == Color{200, 200, 200, 255} ? 1 : 0;
        return ink;
    };
    const struct
    {
        const char* label;
        std::vector<std::string> mapArgs;
        bool mapLines;
    } cases[] = {{"shipped map", {}, true}, {"no map", {"--map", (scratch / "nowhere.tmx").string()}, false}};
    for (const auto& c : cases)
    {
        const auto shot = scratch / "overlay.png";
        std::vector<std::string> args{"--headless", "--frames", "2", "--screenshot", shot.string()};
        args.insert(args.end(), c.mapArgs.begin(), c.mapArgs.end());
        const GameRun run = RunGame(args, scratch);
        ASSERT_EQ(run.exitCode, 0) << c.label << ": " << run.output;
        const Image image = LoadImage(shot.string().c_str());
        ASSERT_NE(image.data, nullptr) << c.label;
        for (const int top : {130, 160})
        {
            if (c.mapLines)
                EXPECT_GT(countLineInk(image, top), 100) << c.label << ": line at " << top;
            else
                EXPECT_EQ(countLineInk(image, top), 0) << c.label << ": line at " << top;
        }
        UnloadImage(image);
    }
}
