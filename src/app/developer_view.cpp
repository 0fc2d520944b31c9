// developer_view.cpp: the function keys, read from the platform's key table like the game's own controls.
#include "app/developer_view.h"

#include "platform/core.h"

namespace
{

bool FullScreenKeyPressed()
{
    if (IsKeyPressed(kFullScreenKey)) return true;
    return IsKeyPressed(KEY_ENTER) && (IsKeyDown(KEY_LEFT_ALT) || IsKeyDown(KEY_RIGHT_ALT));
}

} // namespace

void HandleDeveloperKeys(DeveloperView& view)
{
    if (IsKeyPressed(kCollidersKey)) view.colliders = !view.colliders;
    if (IsKeyPressed(kOverlayKey)) view.overlay = !view.overlay;
    if (IsKeyPressed(kFrameGraphKey)) view.frameGraph = !view.frameGraph;
    if (IsKeyPressed(kScreenshotKey)) view.screenshotRequested = true;
    if (FullScreenKeyPressed()) ToggleBorderlessWindowed();
}
