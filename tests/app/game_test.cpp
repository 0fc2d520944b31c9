// End-to-end: the built game, run headless from its build folder.
#include "game_runner.h"
#include "platform/core.h"

#include <cstdlib>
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

// Underscores as spaces, and every run of spaces as one.
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '_') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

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

// A dash with no key held goes along the last direction, down: 11 units per second for 9 frames of 1/60. A tap
// pressed and let go before one frame's poll dashes as well.
TEST_F(Game, LeftShiftAloneDashesDown)
{
    for (const char* script : {"0 LEFT_SHIFT down\n1 LEFT_SHIFT up\n", "0 LEFT_SHIFT down\n0 LEFT_SHIFT up\n"})
    {
        const std::string keys = WriteFile(scratch / "keys.txt", script);
        const auto state = scratch / "state.json";
        const GameRun run = RunGame({"--headless", "--frames", "40", "--fixed-dt", "0.0166666667", "--input", keys,
                                     "--dump-state", state.string()},
                                    scratch);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const nlohmann::json player = ReadJson(state)["player"];
        EXPECT_NEAR(player["position"][0].get<double>(), 7.5, 0.01) << script;
        EXPECT_NEAR(player["position"][1].get<double>() - 7.0, 1.65, 0.05) << script;
        EXPECT_EQ(player["velocity"][1].get<double>(), 0.0) << script; // walking took over again with no key held
    }
}

// The game moves in fixed steps of 1/60 s, so the frame time changes neither a dash nor a walk: a second of walking
// right with a dash at its start is 5.05 units (11 units a second for the dash's 9 steps, then 51 steps at 4). At
// 1/120 s the press comes in a frame too short for a step and waits for the next; at 0.5 s one frame holds the whole
// dash. The dash used to cover whole frames: 4.99 units at 1/120 s, 5.4 at 1/15, 7.5 at 0.5.
TEST_F(Game, FrameTimeChangesNeitherTheDashNorTheWalk)
{
    const std::string keys = WriteFile(scratch / "keys.txt", "0 D down\n0 LEFT_SHIFT down\n1 LEFT_SHIFT up\n");
    const std::pair<const char*, int> rates[] = {
        {"0.0083333333", 120}, {"0.0166666667", 60}, {"0.0666666667", 15}, {"0.5", 2}};
    for (const auto& [frameTime, framesPerSecond] : rates)
    {
        const auto state = scratch / "state.json";
        const GameRun run = RunGame({"--headless", "--frames", std::to_string(framesPerSecond), "--fixed-dt", frameTime,
                                     "--input", keys, "--dump-state", state.string()},
                                    scratch);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const nlohmann::json player = ReadJson(state)["player"];
        EXPECT_NEAR(player["position"][0].get<double>() - 7.5, 5.05, 0.01) << "frames of " << frameTime << " s";
        EXPECT_NEAR(player["position"][1].get<double>(), 7.0, 0.01) << "frames of " << frameTime << " s";
    }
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
// The overlay must read as written: OCR (tesseract) reads each line of a real frame back, the map lines only with a
// map. The overlay is cut out, its light-on-dark text turned dark-on-light and enlarged three times without
// smoothing, as OCR reads best; a blurred glyph, a thinned 'm' or a full stop run into the next letter fails it.
// Tesseract takes an underscore for an underline and drops it, so '_' and spaces compare alike (and runs of spaces
// as one).
TEST_F(Game, OverlayReadsAsWrittenUnderOcr)
{
    if (std::system("command -v tesseract > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "tesseract is not installed (Debian package tesseract-ocr)";
    const std::vector<std::string> always = {"WASD move", "LEFT_SHIFT dash",
                                             "Audio files: assets/audio/bgm_dog_world.ogg, dash.wav, footstep.wav",
                                             "RU gui font: loaded"};
    const std::vector<std::string> mapLines = {"Map tiles: 40x30 | layers: 8 | tilesets: 4"};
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
        const Image frame = LoadImage(shot.string().c_str());
        ASSERT_NE(frame.data, nullptr) << c.label;
        constexpr int kScale = 3;
        constexpr int kLeft = 14, kTop = 34, kWidth = 700, kHeight = 170;
        Image crop = GenImageColor(kWidth * kScale, kHeight * kScale, WHITE);
        for (int y = 0; y < kHeight * kScale; ++y)
            for (int x = 0; x < kWidth * kScale; ++x)
            {
                const Color seen = GetImageColor(frame, kLeft + x / kScale, kTop + y / kScale);
                const auto luma = static_cast<unsigned char>((seen.r * 3 + seen.g * 6 + seen.b) / 10);
                const auto ink = static_cast<unsigned char>(255 - luma);
                ImageDrawPixel(&crop, x, y, Color{ink, ink, ink, 255});
            }
        const auto cropPath = scratch / "overlay_ocr.png";
        ASSERT_TRUE(ExportImage(crop, cropPath.string().c_str()));
        UnloadImage(crop);
        UnloadImage(frame);
        const auto textPath = scratch / "overlay_ocr";
        const std::string command = "tesseract '" + cropPath.string() + "' '" + textPath.string() +
                                    "' --psm 6 > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string read = Squeezed(ReadFile(textPath.string() + ".txt"));
        for (const std::string& line : always)
            EXPECT_NE(read.find(Squeezed(line)), std::string::npos) << c.label << ": \"" << line << "\" not read in:\n" << read;
        for (const std::string& line : mapLines)
            EXPECT_EQ(read.find(Squeezed(line)) != std::string::npos, c.mapLines) << c.label << ": \"" << line << "\" in:\n"
                                                                         << read;
        EXPECT_EQ(read.find("Loaded map:") != std::string::npos, c.mapLines) << c.label << ":\n" << read;
    }
}
