// developer_view.h: what the function keys show and do. F1 collider outlines, F2 the text overlay, F3 the
// frame-time graph, F11 or Alt+Enter borderless full screen and back, F12 a screenshot of the finished frame.
#pragma once

struct DeveloperView
{
    bool colliders = true; // the shipped game shows them
    bool overlay = true;
    bool frameGraph = false;
    bool screenshotRequested = false; // taken once the frame is drawn, then cleared
};

// Reads this frame's function keys; call once per frame before drawing.
void HandleDeveloperKeys(DeveloperView& view);
