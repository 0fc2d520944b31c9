// frame_loop.cpp (web): every frame is one callback of the browser's main-loop timer, so the tab stays responsive
// and nothing ever waits inside a frame. The page (web/index.html) hears of each frame and of the end of the run.
#include "platform/frame_loop.h"

#include "platform/core.h"
#include "platform/sdl_context.h"

#include <emscripten.h>
#include <utility>

namespace
{

struct Loop
{
    std::function<bool()> frame;
    std::function<int()> finish;
    bool started = false;
};

Loop& TheLoop()
{
    static Loop loop;
    return loop;
}

// clang-format off
EM_JS(void, TellPageLoopStarted, (), {
    Module['frameLoopStarted'] = true;
});
EM_JS(void, TellPageFrameShown, (), {
    if (Module['onGameFrame']) Module['onGameFrame']();
});
EM_JS(void, TellPageRunEnded, (int exitCode), {
    if (Module['onGameEnded']) Module['onGameEnded'](exitCode);
});
// clang-format on

void RunOneFrame()
{
    Loop& loop = TheLoop();
    if (!loop.started)
    {
        loop.started = true;
        // Headless pages run as fast as the browser gives them frames; a window waits for the display's refresh.
        if (platform_detail::GetContext().headlessRequested) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    }
    if (loop.frame())
    {
        TellPageFrameShown();
        return;
    }
    emscripten_cancel_main_loop();
    TellPageRunEnded(loop.finish());
}

} // namespace

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish)
{
    TheLoop() = Loop{std::move(frame), std::move(finish)};
    TellPageLoopStarted();
    SetTargetFPS(0); // requestAnimationFrame paces the frames; EndDrawing must not wait on top of it
    // Simulating an infinite loop leaves the caller's stack in place for the callbacks; this never returns.
    emscripten_set_main_loop(RunOneFrame, 0, 1);
    return 0;
}
