// video_output.cpp (desktop): a window needs a display server; without one, or when asked, frames are drawn off screen.
// A window opens inside the screen's usable area.
// Frames go through the frame canvas, so screenshots and tests read the frame just shown.
#include "platform/sdl_context.h"
#include "platform/window_placement.h"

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

// SDL knows the title bar and borders once the window is shown (0 where the window manager says nothing).
void FitWindowToDisplay(SDL_Window* window, int minWidth, int minHeight)
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return;
    WindowDecorations decorations;
    if (SDL_GetWindowBordersSize(window, &decorations.top, &decorations.left, &decorations.bottom,
                                 &decorations.right) != 0)
        decorations = {};
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const ScreenArea inside =
        PlaceNewWindow(width, height, minWidth, minHeight, {usable.x, usable.y, usable.w, usable.h}, decorations);
    SDL_SetWindowSize(window, inside.width, inside.height);
    SDL_SetWindowPosition(window, inside.x, inside.y);
}

bool DrawsThroughFrameCanvas()
{
    return true;
}

} // namespace platform_detail
