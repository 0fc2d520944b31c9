// launch_checks_test.cpp: the built game refuses what it cannot do in one clear line and a failing exit code:
// no display to show its window on, output files it cannot write, a start from outside its build folder.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// Sets (or, given nothing, removes) an environment variable for the scope; the game started in it inherits it.
class ScopedEnv
{
  public:
    ScopedEnv(const char* variable, std::optional<std::string> value) : name(variable)
    {
        if (const char* old = std::getenv(name)) saved = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (saved) setenv(name, saved->c_str(), 1);
        else unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name;
    std::optional<std::string> saved;
};

class LaunchChecks : public ScratchFolderTest
{
};

} // namespace

TEST_F(LaunchChecks, WithoutADisplayTheWindowedGameSaysSoAndExitsOne)
{
    struct Machine
    {
        const char* name;
        std::optional<std::string> display;
        std::optional<std::string> videoDriver;
    };
    const Machine machines[] = {
        {"no DISPLAY (ssh)", std::nullopt, std::nullopt},
        {"stale DISPLAY", ":97", std::nullopt},
        {"SDL told to draw off screen", ":97", "offscreen"},
        {"SDL told to use its dummy driver", std::nullopt, "dummy"},
    };
    const ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    for (const Machine& machine : machines)
    {
        const ScopedEnv display("DISPLAY", machine.display);
        const ScopedEnv driver("SDL_VIDEODRIVER", machine.videoDriver);
        const GameRun run = RunGame({"--frames", "1"}, scratch);
        EXPECT_EQ(run.exitCode, 1) << machine.name << ": " << run.output;
        // Under the sanitizers LeakSanitizer may add its report on the display libraries SDL probed (libdbus);
        // that is not the game's output.
        const std::string output = run.output.substr(0, run.output.find("\n=================="));
        EXPECT_EQ(output, "no display: set DISPLAY, or run with --headless\n") << machine.name << ": " << run.output;
    }
}

TEST_F(LaunchChecks, UnusableOutputFilesAreRefusedBeforeTheFirstFrame)
{
    const fs::path plainFile = WriteFile(scratch / "plain.txt", "x");
    const std::string state = (scratch / "state.json").string();
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--screenshot", (scratch / "missing" / "shot.png").string()}, "--screenshot cannot write "},
        {{"--screenshot", (plainFile / "shot.png").string()}, "--screenshot cannot write "},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--screenshot", scratch.string()}, " is a folder, not a file"},
        {{"--screenshot", (scratch / "shot.gif").string()}, "cannot write that image type"},
        {{"--screenshot", (scratch / "shot").string()}, "cannot write that image type"},
        {{"--dump-state", (scratch / "missing" / "state.json").string()}, "--dump-state cannot write "},
        {{"--profile", (scratch / "missing" / "profile.json").string()}, "--profile cannot write "},
        {{"--input", scratch.string()}, " is a folder, not a file"},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> args = {"--headless", "--frames", "1", "--dump-state", state};
        args.insert(args.end(), test.args.begin(), test.args.end()); // a later --dump-state wins
        const GameRun run = RunGame(args, scratch);
        EXPECT_EQ(run.exitCode, 1) << test.args[1];
        EXPECT_NE(run.output.find(test.message), std::string::npos) << test.args[1] << ": " << run.output;
        EXPECT_FALSE(fs::exists(state)) << test.args[1] << ": a frame ran";
        EXPECT_FALSE(fs::exists(scratch / "missing")) << "the check made no folder";
    }
}

// /dev/full takes the file open and refuses every byte, as a full disc does at the end of a long run; the
// screenshot reaches it through a link whose name says PNG.
TEST_F(LaunchChecks, AnOutputThatFailsAtTheEndFailsTheRun)
{
    const fs::path fullPng = scratch / "full.png";
    fs::create_symlink("/dev/full", fullPng);
    for (const auto& [option, path] : {std::pair<const char*, std::string>{"--screenshot", fullPng.string()},
                                       {"--dump-state", "/dev/full"},
                                       {"--profile", "/dev/full"}})
    {
        const GameRun run = RunGame({"--headless", "--frames", "1", option, path}, scratch);
        EXPECT_EQ(run.exitCode, 1) << option << ": " << run.output;
        EXPECT_NE(run.output.find("gloamreach: cannot write the "), std::string::npos) << option << ": " << run.output;
    }
}

// A screenshot is written in the type its extension names, not PNG data under any name.
TEST_F(LaunchChecks, TheScreenshotHasTheTypeItsExtensionNames)
{
    const std::pair<const char*, std::string> cases[] = {
        {"shot.png", "\x89PNG"}, {"shot.jpg", "\xff\xd8\xff"}, {"shot.bmp", "BM"}};
    for (const auto& [file, signature] : cases)
    {
        const GameRun run = RunGame({"--headless", "--frames", "1", "--screenshot", (scratch / file).string()}, scratch);
        ASSERT_EQ(run.exitCode, 0) << file << ": " << run.output;
        EXPECT_EQ(ReadFile(scratch / file).substr(0, signature.size()), signature) << file;
    }
}

TEST_F(LaunchChecks, StartedOutsideItsBuildFolderTheGameSaysWhereItRuns)
{
    const GameRun run = RunGameIn(scratch, {"--headless", "--frames", "1"}, scratch);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Failed to load texture: ../assets/missing_texture.png (the game runs from its build "
                              "folder, build-release/, or through scripts/run)"),
              std::string::npos)
        << run.output;
}
