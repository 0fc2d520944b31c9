// game_keys.cpp: gathers the keys of the bindings, the developer view and the window's quit key.
#include "app/game_keys.h"

#include "app/developer_view.h"

#include <algorithm>

std::vector<KeyboardKey> GameKeys(const InputBindingsComponent& bindings)
{
    const KeyboardKey all[] = {bindings.moveLeftKey, bindings.moveRightKey, bindings.moveUpKey, bindings.moveDownKey,
                               bindings.dashKey, kCollidersKey, kOverlayKey, kFrameGraphKey, kFullScreenKey,
                               kScreenshotKey,
                               // Alt+Enter goes full screen too; Escape is the window's quit key (WindowShouldClose).
                               KEY_ENTER, KEY_LEFT_ALT, KEY_RIGHT_ALT, KEY_ESCAPE};
    std::vector<KeyboardKey> keys;
    for (const KeyboardKey key : all)
        if (key != KEY_NULL && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    return keys;
}
