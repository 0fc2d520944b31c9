// gamepad.cpp: raylib's gamepad calls on SDL's game controller API, with raylib's button and axis numbers.
// The pad table lives in the input state and changes only in PollInputEvents, like the keyboard's (input.cpp).
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <algorithm>

using namespace platform_detail;

namespace
{

// Compared with the trigger's value in 0..1; at 0.1 or less the TRIGGER_2 button reads as up.
constexpr float kTriggerButtonThreshold = 0.1f; // how far a trigger travels before it also reads as a button
// The name reported for a slot that only injected events drive.
constexpr const char* kScriptedGamepadName = "Scripted gamepad";

bool IsSlotInRange(int gamepad)
{
    return gamepad >= 0 && gamepad < kMaxGamepads;
}

// GAMEPAD_BUTTON_UNKNOWN itself is excluded, so SDL buttons that ButtonFromSdl cannot map set
// nothing.
bool IsGamepadButtonInRange(int button)
{
    return button > GAMEPAD_BUTTON_UNKNOWN && button < kGamepadButtonCount;
}

bool IsAxisInRange(int axis)
{
    return axis >= 0 && axis < kGamepadAxisCount;
}

// A slot is present with an open controller, or once any injected event has reached it; `scripted`
// is cleared only by CloseGamepadSupport, not when a controller is removed.
bool IsPresent(const GamepadState& pad)
{
    return pad.controller != nullptr || pad.scripted;
}

// The slot's state when a pad is there; null for an empty slot or a number out of range.
const GamepadState* FindPresent(int gamepad)
{
    if (!IsSlotInRange(gamepad)) return nullptr;
    const GamepadState& pad = GetContext().input.gamepads[static_cast<std::size_t>(gamepad)];
    return IsPresent(pad) ? &pad : nullptr;
}

// Maps by position rather than by label: SDL's A, the bottom face button, becomes RIGHT_FACE_DOWN.
// SDL buttons with no raylib counterpart give UNKNOWN; the TRIGGER_2 buttons come from the trigger
// axes in SetAxis.
int ButtonFromSdl(Uint8 button)
{
    switch (button)
    {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GAMEPAD_BUTTON_LEFT_FACE_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GAMEPAD_BUTTON_LEFT_FACE_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GAMEPAD_BUTTON_LEFT_FACE_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GAMEPAD_BUTTON_LEFT_FACE_LEFT;
    case SDL_CONTROLLER_BUTTON_Y:
        return GAMEPAD_BUTTON_RIGHT_FACE_UP;
    case SDL_CONTROLLER_BUTTON_B:
        return GAMEPAD_BUTTON_RIGHT_FACE_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
        return GAMEPAD_BUTTON_RIGHT_FACE_DOWN;
    case SDL_CONTROLLER_BUTTON_X:
        return GAMEPAD_BUTTON_RIGHT_FACE_LEFT;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return GAMEPAD_BUTTON_LEFT_TRIGGER_1;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return GAMEPAD_BUTTON_RIGHT_TRIGGER_1;
    case SDL_CONTROLLER_BUTTON_BACK:
        return GAMEPAD_BUTTON_MIDDLE_LEFT;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return GAMEPAD_BUTTON_MIDDLE;
    case SDL_CONTROLLER_BUTTON_START:
        return GAMEPAD_BUTTON_MIDDLE_RIGHT;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return GAMEPAD_BUTTON_LEFT_THUMB;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return GAMEPAD_BUTTON_RIGHT_THUMB;
    default:
        return GAMEPAD_BUTTON_UNKNOWN;
    }
}

// SDL's axes come in raylib's order; SDL reports -32768..32767, triggers only 0..32767.
float AxisValueFromSdl(Sint16 value)
{
    // 32767 maps to 1.0 and -16384 to about -0.5; -32768 would fall just below -1, which std::max
    // lifts back to -1.
    return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

void SetButton(GamepadState& pad, int button, bool down)
{
    if (IsGamepadButtonInRange(button)) SetButtonDown(pad.buttons, static_cast<std::size_t>(button), down);
}

// Triggers also read as the TRIGGER_2 buttons once pulled a little, as raylib reports them.
void SetAxis(GamepadState& pad, int axis, float value)
{
    if (!IsAxisInRange(axis)) return;
    // The clamp matters for injected values, which callers may pass out of range; the button test
    // uses the unclamped value, which gives the same answer against the threshold.
    pad.axes[static_cast<std::size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
    if (axis == GAMEPAD_AXIS_LEFT_TRIGGER)
        SetButton(pad, GAMEPAD_BUTTON_LEFT_TRIGGER_2, value > kTriggerButtonThreshold);
    if (axis == GAMEPAD_AXIS_RIGHT_TRIGGER)
        SetButton(pad, GAMEPAD_BUTTON_RIGHT_TRIGGER_2, value > kTriggerButtonThreshold);
}

// Only slots with a controller match, so scripted slots are never found by instance.
GamepadState* FindByInstance(InputState& input, SDL_JoystickID instance)
{
    for (GamepadState& pad : input.gamepads)
    {
        if (pad.controller != nullptr && pad.instance == instance) return &pad;
    }
    return nullptr;
}

// Clears everything a pad reported, so a pad unplugged mid-walk leaves nothing held.
void ReleaseAll(GamepadState& pad)
{
    // The scripted flag is left alone, so a slot that has had injected input stays present.
    ReleaseAll(pad.buttons);
    pad.axes.fill(0.0f);
}

// A pad may be plugged in with a stick already pushed or a button held; that counts from the first frame.
void ReadCurrentState(GamepadState& pad)
{
    // Casting raylib's axis numbers to SDL's works because the two orders match.
    for (int axis = 0; axis < kGamepadAxisCount; ++axis)
        SetAxis(pad, axis,
                AxisValueFromSdl(SDL_GameControllerGetAxis(pad.controller, static_cast<SDL_GameControllerAxis>(axis))));
    // Every SDL button is read; those ButtonFromSdl maps to UNKNOWN are dropped by SetButton.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
    {
        const auto sdlButton = static_cast<SDL_GameControllerButton>(button);
        SetButton(pad, ButtonFromSdl(static_cast<Uint8>(button)),
                  SDL_GameControllerGetButton(pad.controller, sdlButton) != 0);
    }
}

void OpenController(InputState& input, int deviceIndex)
{
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (FindByInstance(input, instance) != nullptr) return; // one pad never fills two slots
    // A free slot has no controller and no injected input, so injected input on a slot keeps real
    // pads out of it; with every slot taken the pad is not opened at all.
    const auto freeSlot = std::find_if(input.gamepads.begin(), input.gamepads.end(), [](const GamepadState& pad) {
        return pad.controller == nullptr && !pad.scripted;
    });
    if (freeSlot == input.gamepads.end()) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    *freeSlot = GamepadState{};
    freeSlot->controller = controller;
    freeSlot->instance = instance;
    ReadCurrentState(*freeSlot);
}

// A removed pad that never got a slot has no instance here, so nothing happens.
void CloseController(InputState& input, SDL_JoystickID instance)
{
    GamepadState* pad = FindByInstance(input, instance);
    if (pad == nullptr) return;
    SDL_GameControllerClose(pad->controller);
    pad->controller = nullptr;
    pad->instance = -1;
    ReleaseAll(*pad);
}

} // namespace

namespace platform_detail
{

void OpenGamepadSupport()
{
    // SDL drops pad events while no window has the focus; a headless window never has it.
    if (GetContext().headless) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Pads already plugged in arrive as device-added events at the first poll.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        SDL_LogDebug(SDL_LOG_CATEGORY_INPUT, "no gamepad support: %s", SDL_GetError());
}

// Closes each open controller and resets every slot, scripted flags included; the subsystem is
// quit only if its initialisation had succeeded.
void CloseGamepadSupport()
{
    for (GamepadState& pad : GetContext().input.gamepads)
    {
        if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
        pad = GamepadState{};
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void BeginGamepadPoll(InputState& input)
{
    for (GamepadState& pad : input.gamepads) BeginPoll(pad.buttons);
}

// An event for a slot out of range is dropped; otherwise the slot becomes scripted and present,
// and a real pad already in it gets the injected input mixed with its own. Axis events carry their
// value in value.x.
void ApplyQueuedGamepadEvent(InputState& input, const QueuedInput& event)
{
    if (!IsSlotInRange(event.gamepad)) return;
    GamepadState& pad = input.gamepads[static_cast<std::size_t>(event.gamepad)];
    pad.scripted = true;
    if (event.kind == QueuedInput::Kind::GamepadButton)
        SetButton(pad, event.code, event.down);
    else
        SetAxis(pad, event.code, event.value.x);
}

void ApplyGamepadEvent(InputState& input, const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_CONTROLLERDEVICEADDED:
        // For device-added events `which` is a device index, for every other case here an instance
        // ID, hence the different look-ups.
        OpenController(input, event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(input, event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Button and axis events from a pad that got no slot are ignored.
        if (GamepadState* pad = FindByInstance(input, event.cbutton.which))
            SetButton(*pad, ButtonFromSdl(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (GamepadState* pad = FindByInstance(input, event.caxis.which))
            SetAxis(*pad, event.caxis.axis, AxisValueFromSdl(event.caxis.value));
        break;
    default:
        break;
    }
}

} // namespace platform_detail

bool IsGamepadAvailable(int gamepad)
{
    return FindPresent(gamepad) != nullptr;
}

const char* GetGamepadName(int gamepad)
{
    const GamepadState* pad = FindPresent(gamepad);
    // An empty string, not null, for an empty slot or a number out of range.
    if (pad == nullptr) return "";
    if (pad->controller == nullptr) return kScriptedGamepadName;
    const char* name = SDL_GameControllerName(pad->controller);
    return name != nullptr ? name : "";
}

bool IsGamepadButtonPressed(int gamepad, int button)
{
    const GamepadState* pad = FindPresent(gamepad);
    return pad != nullptr && IsGamepadButtonInRange(button) && IsPressed(pad->buttons, static_cast<std::size_t>(button));
}

bool IsGamepadButtonDown(int gamepad, int button)
{
    const GamepadState* pad = FindPresent(gamepad);
    return pad != nullptr && IsGamepadButtonInRange(button) && IsDown(pad->buttons, static_cast<std::size_t>(button));
}

bool IsGamepadButtonReleased(int gamepad, int button)
{
    const GamepadState* pad = FindPresent(gamepad);
    return pad != nullptr && IsGamepadButtonInRange(button) &&
           IsReleased(pad->buttons, static_cast<std::size_t>(button));
}

bool IsGamepadButtonUp(int gamepad, int button)
{
    const GamepadState* pad = FindPresent(gamepad);
    // Like the other button queries it gives false for a missing pad or a button out of range, so
    // Up and Down are then both false.
    return pad != nullptr && IsGamepadButtonInRange(button) && !IsDown(pad->buttons, static_cast<std::size_t>(button));
}

float GetGamepadAxisMovement(int gamepad, int axis)
{
    const GamepadState* pad = FindPresent(gamepad);
    if (pad == nullptr || !IsAxisInRange(axis)) return 0.0f;
    return pad->axes[static_cast<std::size_t>(axis)];
}

int GetGamepadAxisCount(int gamepad)
{
    const GamepadState* pad = FindPresent(gamepad);
    if (pad == nullptr) return 0;
    // A scripted slot reports every axis; a real one counts only the axes its SDL mapping binds.
    if (pad->controller == nullptr) return kGamepadAxisCount;
    int count = 0;
    for (int axis = 0; axis < kGamepadAxisCount; ++axis)
        count += SDL_GameControllerHasAxis(pad->controller, static_cast<SDL_GameControllerAxis>(axis)) ? 1 : 0;
    return count;
}

void InjectGamepadButtonEvent(int gamepad, int button, bool down)
{
    // Only queued: the slot and button are checked when PollInputEvents applies the event, so an
    // out-of-range slot is dropped silently then.
    GetContext().input.queue.push_back({QueuedInput::Kind::GamepadButton, button, down, {}, gamepad});
}

void InjectGamepadAxisEvent(int gamepad, int axis, float value)
{
    // The value rides in value.x, where ApplyQueuedGamepadEvent reads it; `down` is unused for
    // axes.
    GetContext().input.queue.push_back({QueuedInput::Kind::GamepadAxis, axis, false, {value, 0.0f}, gamepad});
}
