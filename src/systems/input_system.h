// input_system.h: samples the keyboard and mouse once per frame into each entity's InputIntentComponent.
// Later systems read only that snapshot, never the keyboard.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

// Writes the move intent, the dash key state and the mouse fields of every entity with key bindings.
void InputSystem(ecs::Registry& registry);

namespace input_system_detail
{

// -1, 0 or +1 from two held keys; KEY_NULL never reads as held, and both held cancel out.
float ReadAxis(KeyboardKey negative, KeyboardKey positive);
// The held movement keys as a vector (up is -y); diagonals become length 1 when the bindings ask for it.
Vector2 BuildMoveIntent(const InputBindingsComponent& bindings);
// The key's pressed, down and released flags; all false for KEY_NULL.
ButtonState ReadKeyboardButton(KeyboardKey key);

} // namespace input_system_detail
