// input_system.h: samples the keyboard, the mouse and the bound gamepad once per frame into each entity's
// InputIntentComponent. Later systems read only that snapshot, never the devices.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

// Writes the move intent, the dash button state and the mouse fields of every entity with bindings.
void InputSystem(ecs::Registry& registry);

namespace input_system_detail
{

// -1, 0 or +1 from two held keys; KEY_NULL never reads as held, and both held cancel out.
float ReadAxis(KeyboardKey negative, KeyboardKey positive);
// The held movement keys as a vector (up is -y); diagonals become length 1 when the bindings ask for it.
Vector2 BuildMoveIntent(const InputBindingsComponent& bindings);
// The key's pressed, down and released flags; all false for KEY_NULL.
ButtonState ReadKeyboardButton(KeyboardKey key);
// The stick's direction as a unit vector once it leaves the dead zone (a circle of `deadZone` around the
// centre); (0, 0) inside it.
Vector2 StickDirection(Vector2 stick, float deadZone);
// The pad slot that plays: the bound one; for kFirstConnectedGamepad the one that played last frame while it stays
// plugged in, else the lowest plugged-in slot; -1 when there is none.
int ChoosePlayingGamepad(int bound, int playing);
// The pad's move: the stick past its dead zone, else the d-pad like the keys; (0, 0) without a pad.
Vector2 BuildGamepadMoveIntent(const InputBindingsComponent& bindings, int pad);
// Either of two sources held counts as held; released only once neither is.
ButtonState CombineButtons(ButtonState a, ButtonState b);

} // namespace input_system_detail
