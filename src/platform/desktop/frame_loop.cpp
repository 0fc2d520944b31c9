// frame_loop.cpp (desktop): the game loops by itself; EndDrawing paces it.
#include "platform/frame_loop.h"

int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish)
{
    while (frame())
    {
    }
    return finish();
}
