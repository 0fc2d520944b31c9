// command_line.h: the game's command-line options (automation, and bringing your own map).
// Started with no argument the game runs exactly as shipped; main maps the options onto the platform.
#pragma once

#include <optional>
#include <string>

struct LaunchOptions
{
    bool headless = false;        // dummy video driver, null audio output, no frame pacing
    int frames = -1;              // run this many frames, then shut down normally; -1 runs until closed
    float fixedDt = 0.0f;         // seconds every frame lasts for the systems; 0 measures real time
    std::string inputPath;        // scripted key events, "FRAME KEY down|up" a line
    std::string screenshotPath;   // PNG of the last frame
    std::string dumpStatePath;    // JSON of the game state at exit
    std::string profilePath;      // JSON of the frame stages' timings at exit
    std::string mapPath = "assets/maps/map.tmx";
    std::optional<bool> watch;    // live reload of changed files; unset: on with a window, off headless
    bool realtime = false;        // headless frames paced at the target rate, as a window's are
    std::string renderMapPath;    // --render-map: draw this map into renderOutputPath instead of playing
    std::string renderOutputPath; // PNG
    bool showHelp = false;
};

// The outcome of parsing: options, or the reason they are unusable (the caller prints the usage then).
struct CommandLineResult
{
    std::optional<LaunchOptions> options;
    std::string error;
    bool misused = true; // a usage error (exit 2, with the usage); false for an unusable file name (exit 1)
};

CommandLineResult ParseCommandLine(int argc, const char* const* argv);
const char* CommandLineUsage();
