// frame_loop.h: who drives the frames. A desktop program loops by itself; a browser page must get control back after
// every frame, or the tab freezes. The game writes its frame once and hands it here; the build picks the driver
// (desktop/frame_loop.cpp or web/frame_loop.cpp).
#pragma once

#include <functional>

// Runs frame() once a frame until it returns false, then returns finish()'s result.
// On the desktop this is a plain loop paced by EndDrawing. In a browser every frame is a callback of the page's
// animation-frame timer and nothing waits inside it; this call then never returns to its caller (whose locals stay
// alive for the callbacks), and when the loop ends, finish() runs and the page is told its result. The window is
// left open there, so the last frame stays on the page.
int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish);
