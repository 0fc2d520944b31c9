// video_output.cpp (web): the page's canvas is always there. A headless page draws to it too, so that what it shows
// can be looked at and checked; headless in a browser only means no sound and no frame pacing.
#include "platform/sdl_context.h"

namespace platform_detail
{

bool ChooseHeadlessVideo(bool)
{
    return false;
}

} // namespace platform_detail
