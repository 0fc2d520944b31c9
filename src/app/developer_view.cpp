// developer_view.cpp: the function keys, read from the platform's key table like the game's own controls.
#include "app/developer_view.h"

#include "platform/core.h"

namespace
{

// Alt let go in the same poll as Enter went down was still held when Enter went down (a quick Alt+Enter often
// comes so); the table cannot tell the order inside one poll, so it counts.
bool AltHeldForEnter()
{
    return IsKeyDown(KEY_LEFT_ALT) || IsKeyDown(KEY_RIGHT_ALT) || IsKeyReleased(KEY_LEFT_ALT) ||
           IsKeyReleased(KEY_RIGHT_ALT);
}

bool FullScreenKeyPressed()
{
    if (IsKeyPressed(kFullScreenKey)) return true;
    return IsKeyPressed(KEY_ENTER) && AltHeldForEnter();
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
