// video_output.cpp (web): the page's canvas is always there. A headless page draws to it too, so that what it shows
// can be looked at and checked; headless in a browser only means no sound and no frame pacing. Frames are drawn
// straight into it.
#include "platform/sdl_context.h"

#include <SDL.h>

namespace platform_detail
{

bool ChooseHeadlessVideo(bool)
{
    // SDL drops pad events while its window lacks the focus, which a canvas has only while it holds the keyboard
    // focus; the browser already gives pad state only to the page in view, so a page takes them always.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return false;
}

void FitWindowToDisplay(SDL_Window*, int, int)
{
    // The page sizes the canvas to its window (down to the game's minimum) and scrolls below that.
}

// Drawing into a texture again after each frame was shown makes SDL's WebGL renderer check that framebuffer, a call
// that waits until the browser has drawn everything asked of it so far: the page then drew each frame only after
// the last one was finished on screen, a frame several times as long. The page reads no frame back once shown.
bool DrawsThroughFrameCanvas()
{
    return false;
}

} // namespace platform_detail
