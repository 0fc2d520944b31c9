// game_keys_test.cpp: the keys a browser page hands the game are exactly the keys the game reacts to, each under
// the name the browser gives it.
#include "app/developer_view.h"
#include "app/game_keys.h"
#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/dom_key_code.h"
#include "support/screen_capture.h"
#include "systems/input_system.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace test_support;

namespace
{

// Whether one frame of the game with these keys pressed changes anything: the developer view, the player's intent,
// the window's full screen or its wish to close.
bool GameReacts(const std::vector<int>& keys)
{
    ecs::Registry registry;
    const ecs::Entity player = registry.create();
    registry.emplace<InputBindingsComponent>(player);
    registry.emplace<InputIntentComponent>(player);
    for (const int key : keys) InjectKeyEvent(key, true);
    PollInputEvents();
    DeveloperView view;
    HandleDeveloperKeys(view);
    InputSystem(registry);
    const InputIntentComponent& intent = registry.get<InputIntentComponent>(player);
    const DeveloperView untouched;
    const bool fullScreen = IsWindowState(FLAG_BORDERLESS_WINDOWED_MODE);
    const bool reacted = view.colliders != untouched.colliders || view.overlay != untouched.overlay ||
                         view.frameGraph != untouched.frameGraph || view.screenshotRequested || intent.move.x != 0.0f ||
                         intent.move.y != 0.0f || intent.dash.pressed || fullScreen || WindowShouldClose();
    if (fullScreen) ToggleBorderlessWindowed();
    for (const int key : keys) InjectKeyEvent(key, false);
    PollInputEvents();
    return reacted;
}

bool Listed(const std::vector<KeyboardKey>& keys, int key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

using GameKeysTest = HeadlessWindowTest;

TEST_F(GameKeysTest, NoKeyOutsideTheListChangesAnything)
{
    const std::vector<KeyboardKey> keys = GameKeys(InputBindingsComponent{});
    for (int key = 1; key <= KEY_RIGHT_SUPER; ++key)
    {
        if (Listed(keys, key)) continue;
        EXPECT_FALSE(GameReacts({key})) << "key " << key << " (" << DomKeyCode(key) << ")";
    }
}

// Enter and the Alts act only together (full screen); every other listed key acts alone.
TEST_F(GameKeysTest, EveryListedKeyDoesSomething)
{
    for (const KeyboardKey key : GameKeys(InputBindingsComponent{}))
    {
        const bool alt = key == KEY_LEFT_ALT || key == KEY_RIGHT_ALT;
        const std::vector<int> pressed = key == KEY_ENTER ? std::vector<int>{KEY_LEFT_ALT, key}
                                         : alt            ? std::vector<int>{key, KEY_ENTER}
                                                          : std::vector<int>{key};
        EXPECT_TRUE(GameReacts(pressed)) << "key " << key << " (" << DomKeyCode(key) << ")";
    }
}

TEST(GameKeys, FollowTheBindingsAndListEachKeyOnce)
{
    InputBindingsComponent arrows;
    arrows.moveLeftKey = KEY_LEFT;
    arrows.moveRightKey = KEY_RIGHT;
    arrows.moveUpKey = KEY_UP;
    arrows.moveDownKey = KEY_DOWN;
    arrows.dashKey = KEY_ENTER; // shared with Alt+Enter: listed once
    const std::vector<KeyboardKey> keys = GameKeys(arrows);
    for (const int key : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ENTER, KEY_F1, KEY_ESCAPE})
        EXPECT_TRUE(Listed(keys, key)) << key;
    for (const int key : {KEY_W, KEY_A, KEY_S, KEY_D, KEY_LEFT_SHIFT}) EXPECT_FALSE(Listed(keys, key)) << key;
    EXPECT_EQ(std::set<int>(keys.begin(), keys.end()).size(), keys.size());

    InputBindingsComponent unbound;
    unbound.dashKey = KEY_NULL;
    EXPECT_FALSE(Listed(GameKeys(unbound), KEY_NULL));
}

TEST(GameKeys, EachHasTheBrowsersName)
{
    std::set<std::string> codes;
    const std::vector<KeyboardKey> keys = GameKeys(InputBindingsComponent{});
    for (const KeyboardKey key : keys) codes.insert(DomKeyCode(key));
    EXPECT_EQ(codes.size(), keys.size());
    EXPECT_EQ(codes.count(""), 0u);
}
