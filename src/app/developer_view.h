// developer_view.h: what the function keys show and do. F1 collider outlines, F2 the text overlay, F3 the
// frame-time graph, F11 or Alt+Enter borderless full screen and back, F12 a screenshot of the finished frame.
#pragma once

#include "platform/types.h"

inline constexpr KeyboardKey kCollidersKey = KEY_F1;
inline constexpr KeyboardKey kOverlayKey = KEY_F2;
inline constexpr KeyboardKey kFrameGraphKey = KEY_F3;
inline constexpr KeyboardKey kFullScreenKey = KEY_F11; // Enter with either Alt does the same
inline constexpr KeyboardKey kScreenshotKey = KEY_F12;

struct DeveloperView
{
    bool colliders = true; // the shipped game shows them
    bool overlay = true;
    bool frameGraph = false;
    bool screenshotRequested = false; // taken once the frame is drawn, then cleared
};

// Reads this frame's function keys; call once per frame before drawing.
void HandleDeveloperKeys(DeveloperView& view);
