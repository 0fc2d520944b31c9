/*
 * Covers two parsers. ParseCommandLine turns argv into a result that holds either the options or
 * an error text plus a misused flag. ParseInputScript turns script text into key, gamepad button
 * and gamepad axis events sorted by frame, and its errors name the file and the line.
 * LoadInputScript checks what a path is before it reads it, so pipes, devices and folders fail by
 * name. KeyCodeFromName maps raylib's key names to codes.
 */
#include "app/command_line.h"
#include "app/input_script.h"
#include "platform/types.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{

// Puts a program name in front as argv[0], so each case lists only options; args.data() stays
// valid for the whole call because args outlives it.
CommandLineResult Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "gloamreach");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(CommandLine, NoArgumentsKeepTheShippedDefaults)
{
    const auto result = Parse({});
    // On success options holds a value and the fields below read from it; on any error it is empty
    // and error carries the text.
    ASSERT_TRUE(result.options);
    EXPECT_FALSE(result.options->headless);
    EXPECT_EQ(result.options->frames, -1);
    EXPECT_EQ(result.options->fixedDt, 0.0f);
    EXPECT_EQ(result.options->mapPath, "assets/maps/map.tmx");
    EXPECT_FALSE(result.options->watch.has_value()) << "watching then follows the window";
    EXPECT_FALSE(result.options->realtime);
    EXPECT_TRUE(result.options->renderMapPath.empty());  // plays rather than renders
    EXPECT_TRUE(result.options->profilePath.empty());    // measures nothing
}

TEST(CommandLine, ReadsEveryOption)
{
    // --render-map takes two values, the map to read and the picture to write; the values are
    // spread across the other options so each one is checked for being read on its own.
    const auto result = Parse({"--headless", "--frames", "30", "--fixed-dt", "0.0166667", "--input", "keys.txt",
                               "--screenshot", "shot.png", "--dump-state", "state.json", "--map", "my.tmx",
                               "--render-map", "preview.tmx", "preview.png", "--watch", "--realtime", "--profile",
                               "profile.json"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_TRUE(result.options->headless);
    EXPECT_EQ(result.options->frames, 30);
    EXPECT_FLOAT_EQ(result.options->fixedDt, 0.0166667f);
    EXPECT_EQ(result.options->inputPath, "keys.txt");
    EXPECT_EQ(result.options->screenshotPath, "shot.png");
    EXPECT_EQ(result.options->dumpStatePath, "state.json");
    EXPECT_EQ(result.options->mapPath, "my.tmx");
    EXPECT_EQ(result.options->renderMapPath, "preview.tmx");
    EXPECT_EQ(result.options->renderOutputPath, "preview.png");
    EXPECT_EQ(result.options->watch, true);
    EXPECT_TRUE(result.options->realtime);
    EXPECT_EQ(result.options->profilePath, "profile.json");
}

TEST(CommandLine, TheLastWatchOptionWins)
{
    // Each pair holds the arguments and the expected watch value; the last of --watch and
    // --no-watch decides, so "--no-watch --watch" ends true.
    const std::pair<std::vector<const char*>, bool> cases[] = {
        {{"--no-watch"}, false}, {{"--watch", "--no-watch"}, false}, {{"--no-watch", "--watch"}, true}};
    for (const auto& [args, watching] : cases)
    {
        const auto result = Parse(args);
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(result.options->watch, watching) << args.back();
    }
}

TEST(CommandLine, RejectsUnusableArguments)
{
    // These are in turn an unknown option, a missing value, a non-numeric, negative or partly
    // numeric frame count, a fixed step that is zero, negative or NaN, a bare positional word, and
    // --render-map with none or only one of its two values. Each counts as misuse, unlike the
    // empty file names below.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--frames", "5x"},
        {"--fixed-dt", "0"}, {"--fixed-dt", "-1"}, {"--fixed-dt", "nan"}, {"--map"}, {"positional"},
        {"--render-map"}, {"--render-map", "map.tmx"}};
    for (const auto& args : cases)
    {
        const auto result = Parse(args);
        EXPECT_FALSE(result.options) << args[0];
        EXPECT_FALSE(result.error.empty()) << args[0];
        EXPECT_TRUE(result.misused) << args[0];
    }
}

// An empty file name is not a usage slip but a file that cannot be written or read: exit 1, no usage.
TEST(CommandLine, RefusesEmptyFileNames)
{
    // --headless comes first so the only fault is the empty value; the error names the option that
    // received it.
    for (const char* option : {"--screenshot", "--dump-state", "--input"})
    {
        const auto result = Parse({"--headless", option, ""});
        EXPECT_FALSE(result.options) << option;
        EXPECT_EQ(result.error, std::string(option) + " needs a file name, got an empty one");
        EXPECT_FALSE(result.misused) << option;
    }
}

TEST(InputScript, ParsesEventsSortedByFrame)
{
    // Text after '#' and blank lines are dropped. The sort by frame is stable, so the two frame-10
    // events keep their file order (down, then up) after "0 D down" moves to the front.
    const auto events = ParseInputScript("# walk right, then dash\n"
                                         "10 LEFT_SHIFT down  # mid-walk\n"
                                         "0 D down\n"
                                         "\n"
                                         "10 LEFT_SHIFT up\n"
                                         "30 D up\n",
                                         "keys.txt");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].frame, 0);
    EXPECT_EQ(events[0].key, KEY_D);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[1].key, KEY_LEFT_SHIFT);
    EXPECT_TRUE(events[1].down);  // same frame keeps file order: down before up
    EXPECT_FALSE(events[2].down);
    EXPECT_EQ(events[3].frame, 30);
}

TEST(InputScript, NamesKeysAsRaylibDoes)
{
    // Names are raylib's enum names without the KEY_ prefix and must be upper case; a lowercase
    // name or one that keeps the prefix maps to 0 rather than throwing.
    const std::pair<const char*, int> cases[] = {{"A", KEY_A},         {"Z", KEY_Z},   {"ZERO", KEY_ZERO},
                                                 {"NINE", KEY_NINE},   {"F12", KEY_F12}, {"SPACE", KEY_SPACE},
                                                 {"RIGHT_ALT", KEY_RIGHT_ALT}, {"UP", KEY_UP}, {"d", 0},
                                                 {"KEY_D", 0}};
    for (const auto& [name, code] : cases) EXPECT_EQ(KeyCodeFromName(name), code) << name;
}

TEST(InputScript, ReadsGamepadButtonsAndAxesByRaylibsNames)
{
    // A gamepad line's second word picks its kind by prefix: GAMEPAD_AXIS_ takes a number as its
    // value and GAMEPAD_BUTTON_ takes down or up, and key holds the raylib enum value in both
    // cases.
    const auto events = ParseInputScript("0 GAMEPAD_AXIS_LEFT_X -0.75\n"
                                         "2 GAMEPAD_BUTTON_RIGHT_FACE_DOWN down\n"
                                         "3 GAMEPAD_BUTTON_RIGHT_TRIGGER_1 up\n"
                                         "4 GAMEPAD_AXIS_RIGHT_TRIGGER 1\n",
                                         "pad.txt");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, ScriptedInputKind::GamepadAxis);
    EXPECT_EQ(events[0].key, GAMEPAD_AXIS_LEFT_X);
    EXPECT_FLOAT_EQ(events[0].axisValue, -0.75f);
    EXPECT_EQ(events[1].kind, ScriptedInputKind::GamepadButton);
    EXPECT_EQ(events[1].key, 7);  // raylib's GAMEPAD_BUTTON_RIGHT_FACE_DOWN
    EXPECT_TRUE(events[1].down);
    EXPECT_EQ(events[2].key, 11);  // GAMEPAD_BUTTON_RIGHT_TRIGGER_1
    EXPECT_FALSE(events[2].down);
    EXPECT_EQ(events[3].key, 5);  // GAMEPAD_AXIS_RIGHT_TRIGGER
    EXPECT_FLOAT_EQ(events[3].axisValue, 1.0f);
}

TEST(InputScript, BadLinesNameTheFileAndLine)
{
    using namespace std::string_view_literals;
    // Each message starts with "file:line:" counting lines from 1, so a fault on the second line
    // reads "keys.txt:2". The offending token is quoted after the colon.
    const std::pair<std::string_view, const char*> cases[] = {
        {"0 D down\nx D down\n", "keys.txt:2: frame must be a whole number of at least 0: x"},
        {"-1 D down\n", "keys.txt:1: frame must be a whole number of at least 0: -1"},
        {"0 MOUSE down\n", "keys.txt:1: unknown key: MOUSE"},
        {"0 D pressed\n", "keys.txt:1: action must be down or up: pressed"},
        {"0 GAMEPAD_BUTTON_SOUTH down\n", "keys.txt:1: unknown gamepad button: GAMEPAD_BUTTON_SOUTH"},
        {"0 GAMEPAD_BUTTON_RIGHT_FACE_DOWN 1\n", "keys.txt:1: action must be down or up: 1"},
        {"0 GAMEPAD_AXIS_LEFT_Z 0.5\n", "keys.txt:1: unknown gamepad axis: GAMEPAD_AXIS_LEFT_Z"},
        {"0 GAMEPAD_AXIS_LEFT_X down\n", "keys.txt:1: axis value must be a number from -1 to 1: down"},
        {"0 GAMEPAD_AXIS_LEFT_X 1.5\n", "keys.txt:1: axis value must be a number from -1 to 1: 1.5"},
        {"0 GAMEPAD_AXIS_LEFT_X nan\n", "keys.txt:1: axis value must be a number from -1 to 1: nan"},
        {"0 D\n", "keys.txt:1: expected \"FRAME KEY down|up\""},
        {"0 D down now\n", "keys.txt:1: expected \"FRAME KEY down|up\""},
        // A binary file's control bytes would reach the terminal, where escape sequences act: they are spelled out.
        {"0 \x1b[2J\x1b]0;owned\x07 down\n", "keys.txt:1: unknown key: \\x1b[2J\\x1b]0;owned\\x07"},
        {"\x00\x01\x7f D down\n"sv, "keys.txt:1: frame must be a whole number of at least 0: \\x00\\x01\\x7f"}};
    for (const auto& [text, message] : cases)
    {
        try
        {
            ParseInputScript(std::string(text), "keys.txt");
            ADD_FAILURE() << "no error for: " << text;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(InputScript, SkipsAByteOrderMarkAtTheStartOnly)
{
    // The three bytes are a UTF-8 byte order mark. It is skipped only before the first line; later
    // it stays part of the frame token, so the second parse throws.
    const auto events = ParseInputScript("\xEF\xBB\xBF" "0 D down\n5 D up\n", "keys.txt");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, KEY_D);
    EXPECT_THROW(ParseInputScript("0 D down\n\xEF\xBB\xBF" "5 D up\n", "keys.txt"), std::runtime_error);
}

// A pipe blocked the game before its first frame and /dev/zero was read until memory ran out.
TEST(InputScript, PipesAndDevicesAreRefusedWithoutReading)
{
    // The pipe is removed first so a leftover from an earlier run does not make mkfifo fail; the
    // ASSERT stops the test if the pipe cannot be made.
    const std::string pipe = ::testing::TempDir() + "input_script_pipe.txt";
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero")})
    {
        try
        {
            // A FIFO with no writer would block on open. LoadInputScript must reject it by its
            // file type, and with the message checked below, before it tries to read.
            LoadInputScript(path);
            ADD_FAILURE() << path << " was read as a script";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read input script: " + path + " is a device or pipe, not a file");
        }
    }
    std::remove(pipe.c_str());
}

TEST(InputScript, AFolderIsRefusedByName)
{
    // The system temp folder stands in for any existing folder; the error names it as a folder
    // rather than as a device or pipe.
    const std::string folder = std::filesystem::temp_directory_path().string();
    try
    {
        LoadInputScript(folder);
        ADD_FAILURE() << "a folder was read as a script";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()), "Cannot read input script: " + folder + " is a folder, not a file");
    }
}
