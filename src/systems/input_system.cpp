// input_system.cpp: keyboard, gamepad and mouse into intents.
#include "systems/input_system.h"

#include "platform/core.h"

#include <cmath>

namespace
{

// Only vectors longer than 1 shrink: a diagonal (1,1) becomes about (0.707,0.707), while (1,0) is
// returned unchanged.
Vector2 NormalizedIfLonger(Vector2 move, bool normalize)
{
    if (!normalize) return move;
    const float lengthSquared = move.x * move.x + move.y * move.y;
    if (lengthSquared <= 1.0f) return move;
    const float length = std::sqrt(lengthSquared);
    return {move.x / length, move.y / length};
}

float ReadPadAxis(int gamepad, GamepadButton negative, GamepadButton positive)
{
    float axis = 0.0f;
    // GAMEPAD_BUTTON_UNKNOWN marks an unbound direction, and it never reads as held.
    if (negative != GAMEPAD_BUTTON_UNKNOWN && IsGamepadButtonDown(gamepad, negative)) axis -= 1.0f;
    if (positive != GAMEPAD_BUTTON_UNKNOWN && IsGamepadButtonDown(gamepad, positive)) axis += 1.0f;
    return axis;
}

ButtonState ReadGamepadButton(int gamepad, GamepadButton button)
{
    // An unbound button gives a ButtonState with every flag false.
    if (button == GAMEPAD_BUTTON_UNKNOWN) return {};
    return {IsGamepadButtonPressed(gamepad, button), IsGamepadButtonDown(gamepad, button),
            IsGamepadButtonReleased(gamepad, button)};
}

bool HasDirection(Vector2 move)
{
    // An exact zero test is enough here, because the vectors come from -1/0/+1 axes or from unit
    // vectors.
    return move.x != 0.0f || move.y != 0.0f;
}

} // namespace

namespace input_system_detail
{

float ReadAxis(KeyboardKey negative, KeyboardKey positive)
{
    float axis = 0.0f;
    if (negative != KEY_NULL && IsKeyDown(negative)) axis -= 1.0f;
    if (positive != KEY_NULL && IsKeyDown(positive)) axis += 1.0f;
    return axis;
}

Vector2 BuildMoveIntent(const InputBindingsComponent& bindings)
{
    // Up is the negative axis, so up-and-left gives (-1,-1) before normalising.
    const Vector2 move{ReadAxis(bindings.moveLeftKey, bindings.moveRightKey),
                       ReadAxis(bindings.moveUpKey, bindings.moveDownKey)};
    return NormalizedIfLonger(move, bindings.normalizeDiagonal);
}

ButtonState ReadKeyboardButton(KeyboardKey key)
{
    if (key == KEY_NULL) return {};
    return {IsKeyPressed(key), IsKeyDown(key), IsKeyReleased(key)};
}

Vector2 StickDirection(Vector2 stick, float deadZone)
{
    const float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    // The length == 0 test keeps a negative deadZone from dividing by zero. A stick at (0.3,0.4)
    // has length 0.5; past a dead zone of 0.2 it becomes (0.6,0.8).
    if (length <= deadZone || length == 0.0f) return {0.0f, 0.0f};
    return {stick.x / length, stick.y / length}; // full speed past the dead zone, like a held key
}

int ChoosePlayingGamepad(int bound, int playing)
{
    // A fixed slot is returned even when no pad is plugged into it.
    if (bound != kFirstConnectedGamepad) return bound;
    // The pad used last frame stays in play while it is connected, so plugging in a lower slot
    // does not take over.
    if (IsGamepadAvailable(playing)) return playing;
    for (int slot = 0; slot < MAX_GAMEPADS; ++slot)
    {
        if (IsGamepadAvailable(slot)) return slot;
    }
    return -1;
}

Vector2 BuildGamepadMoveIntent(const InputBindingsComponent& bindings, int pad)
{
    if (!IsGamepadAvailable(pad)) return {0.0f, 0.0f};
    const Vector2 stick{GetGamepadAxisMovement(pad, bindings.moveAxisX),
                        GetGamepadAxisMovement(pad, bindings.moveAxisY)};
    const Vector2 stickMove = StickDirection(stick, bindings.stickDeadZone);
    // The stick wins over the d-pad when both are used.
    if (HasDirection(stickMove)) return stickMove;
    const Vector2 dpad{ReadPadAxis(pad, bindings.moveLeftButton, bindings.moveRightButton),
                       ReadPadAxis(pad, bindings.moveUpButton, bindings.moveDownButton)};
    return NormalizedIfLonger(dpad, bindings.normalizeDiagonal);
}

ButtonState CombineButtons(ButtonState a, ButtonState b)
{
    const bool down = a.down || b.down;
    // If a reports released while b is still down, the result is down and not released.
    return {a.pressed || b.pressed, down, !down && (a.released || b.released)};
}

} // namespace input_system_detail

void InputSystem(ecs::Registry& registry)
{
    using namespace input_system_detail;
    // The mouse is read once and copied to every entity, enabled or not.
    const Vector2 mousePosition = GetMousePosition();
    const Vector2 mouseDelta = GetMouseDelta();
    const float mouseWheel = GetMouseWheelMove();

    registry.view<const InputBindingsComponent, InputIntentComponent>().each(
        [&](const InputBindingsComponent& bindings, InputIntentComponent& intent) {
            if (bindings.enabled)
            {
                // intent.gamepad holds last frame's choice, which ChoosePlayingGamepad uses to
                // keep the same pad.
                intent.gamepad = ChoosePlayingGamepad(bindings.gamepad, intent.gamepad);
                const Vector2 keyMove = BuildMoveIntent(bindings);
                // Held keys override any pad input for movement.
                intent.move = HasDirection(keyMove) ? keyMove : BuildGamepadMoveIntent(bindings, intent.gamepad);
                const ButtonState padDash = CombineButtons(ReadGamepadButton(intent.gamepad, bindings.dashButton),
                                                           ReadGamepadButton(intent.gamepad, bindings.dashAltButton));
                intent.dash = CombineButtons(ReadKeyboardButton(bindings.dashKey), padDash);
            }
            else
            {
                // Disabled bindings reset the whole intent, the gamepad slot included; the mouse
                // fields below are still written.
                intent = InputIntentComponent{};
            }
            intent.mousePosition = mousePosition;
            intent.mouseDelta = mouseDelta;
            intent.mouseWheel = mouseWheel;
        });
}
