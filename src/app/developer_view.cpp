// developer_view.cpp: the function keys, read from the platform's key table like the game's own controls.
#include "app/developer_view.h"

#include "platform/core.h"

namespace
{

bool FullScreenKeyPressed()
{
    if (IsKeyPressed(KEY_F11)) return true;
    return IsKeyPressed(KEY_ENTER) && (IsKeyDown(KEY_LEFT_ALT) || IsKeyDown(KEY_RIGHT_ALT));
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
