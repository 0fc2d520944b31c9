// video_output.cpp (desktop): a window needs a display server; without one, or when asked, frames are drawn off screen.
// Frames go through the frame canvas, so screenshots and tests read the frame just shown.
#include "platform/sdl_context.h"

#include <SDL.h>
#include <cstdlib>

namespace platform_detail
{

bool ChooseHeadlessVideo(bool headlessRequested)
{
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (headlessRequested || (std::getenv("DISPLAY") == nullptr && !wayland)) return true;
    // With only an X display named, SDL would try Wayland next (whose library prints to the terminal), then draw
    // off screen: ask for X alone, so a stale DISPLAY fails quietly. SDL_VIDEODRIVER still takes precedence.
    if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return false;
}

bool DrawsThroughFrameCanvas()
{
    return true;
}

} // namespace platform_detail
