// input_system.cpp: keyboard and mouse into intents.
#include "systems/input_system.h"

#include "platform/core.h"

#include <cmath>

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
    const Vector2 move{ReadAxis(bindings.moveLeftKey, bindings.moveRightKey),
                       ReadAxis(bindings.moveUpKey, bindings.moveDownKey)};
    if (!bindings.normalizeDiagonal) return move;
    const float lengthSquared = move.x * move.x + move.y * move.y;
    if (lengthSquared <= 1.0f) return move;
    const float length = std::sqrt(lengthSquared);
    return {move.x / length, move.y / length};
}

ButtonState ReadKeyboardButton(KeyboardKey key)
{
    if (key == KEY_NULL) return {};
    return {IsKeyPressed(key), IsKeyDown(key), IsKeyReleased(key)};
}

} // namespace input_system_detail

void InputSystem(ecs::Registry& registry)
{
    const Vector2 mousePosition = GetMousePosition();
    const Vector2 mouseDelta = GetMouseDelta();
    const float mouseWheel = GetMouseWheelMove();

    registry.view<const InputBindingsComponent, InputIntentComponent>().each(
        [&](const InputBindingsComponent& bindings, InputIntentComponent& intent) {
            if (bindings.enabled)
            {
                intent.move = input_system_detail::BuildMoveIntent(bindings);
                intent.dash = input_system_detail::ReadKeyboardButton(bindings.dashKey);
            }
            else
            {
                intent = InputIntentComponent{};
            }
            intent.mousePosition = mousePosition;
            intent.mouseDelta = mouseDelta;
            intent.mouseWheel = mouseWheel;
        });
}
