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
    if (IsKeyPressed(KEY_F11)) return true;
    return IsKeyPressed(KEY_ENTER) && AltHeldForEnter();
}

} // namespace

void HandleDeveloperKeys(DeveloperView& view)
{
    if (IsKeyPressed(KEY_F1)) view.colliders = !view.colliders;
    if (IsKeyPressed(KEY_F2)) view.overlay = !view.overlay;
    if (IsKeyPressed(KEY_F3)) view.frameGraph = !view.frameGraph;
    if (IsKeyPressed(KEY_F12)) view.screenshotRequested = true;
    if (FullScreenKeyPressed()) ToggleBorderlessWindowed();
}
