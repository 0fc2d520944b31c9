// main.cpp: the game's entry point. Start-up, the frame loop and shutdown run in a fixed order; the systems
// talk only through components, so this order is the game's whole data flow.
#include "app/command_line.h"
#include "app/input_script.h"
#include "platform/core.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr const char* kWindowTitle = "Gloamreach - Player Control";
constexpr int kTargetFps = 60;

void ApplyPlatformOptions(const LaunchOptions& options)
{
    if (options.headless)
    {
        SetHeadlessMode(true);
        setenv("ALSOFT_DRIVERS", "null", 0);  // silent unless the environment names an output
    }
    if (options.fixedDt > 0.0f) SetFixedFrameTime(options.fixedDt);
}

// Queues the scripted events of `frame`; they take effect at the next input poll, which precedes that frame.
void InjectScriptedKeys(const std::vector<ScriptedKeyEvent>& script, std::size_t& next, int frame)
{
    for (; next < script.size() && script[next].frame <= frame; ++next) InjectKeyEvent(script[next].key, script[next].down);
}

void DrawOverlay()
{
    DrawText("WASD move", 20, 20, 24, Color{0, 0, 0, 255});
    DrawText("LEFT_SHIFT dash", 20, 50, 24, Color{80, 80, 80, 255});
    DrawText("Audio files: assets/audio/bgm_dog_world.ogg, dash.wav, footstep.wav", 20, 80, 18,
             Color{130, 130, 130, 255});
}

void WriteStateDump(const std::string& path, int frames)
{
    nlohmann::ordered_json state;
    state["frames"] = frames;
    state["player"] = nullptr;
    state["map"] = nullptr;
    state["audio"] = nullptr;
    state["ui"] = nullptr;
    std::ofstream file(path);
    file << state.dump(2) << '\n';
    if (!file) std::fprintf(stderr, "gloamreach: cannot write state dump: %s\n", path.c_str());
}

int RunGame(const LaunchOptions& options)
{
    ApplyPlatformOptions(options);
    const std::vector<ScriptedKeyEvent> script =
        options.inputPath.empty() ? std::vector<ScriptedKeyEvent>{} : LoadInputScript(options.inputPath);

    InitWindow(kScreenWidth, kScreenHeight, kWindowTitle);
    SetTargetFPS(kTargetFps);

    std::size_t nextScripted = 0;
    InjectScriptedKeys(script, nextScripted, 0);
    PollInputEvents();

    int frame = 0;
    while (!WindowShouldClose() && (options.frames < 0 || frame < options.frames))
    {
        BeginDrawing();
        ClearBackground(WHITE);
        DrawOverlay();
        DrawFPS(GetScreenWidth() - 110, 20);
        InjectScriptedKeys(script, nextScripted, frame + 1);
        EndDrawing();
        ++frame;
    }

    if (!options.screenshotPath.empty()) TakeScreenshot(options.screenshotPath.c_str());
    if (!options.dumpStatePath.empty()) WriteStateDump(options.dumpStatePath, frame);

    CloseWindow();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.options)
    {
        std::fprintf(stderr, "gloamreach: %s\n%s", parsed.error.c_str(), CommandLineUsage());
        return 2;
    }
    if (parsed.options->showHelp)
    {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    try
    {
        return RunGame(*parsed.options);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "gloamreach: %s\n", error.what());
        return 1;
    }
}
