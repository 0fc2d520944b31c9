// input.cpp: the keyboard and mouse state table, fed by SDL events and by scripted events, read by the game.
// The table changes only in PollInputEvents (called at the end of EndDrawing), so all queries in a frame agree.
// Gamepads keep their own part of the table in gamepad.cpp.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <cmath>

using namespace platform_detail;

namespace
{

// Zero, negative codes and codes at or past kKeyCount are refused, so every index this passes is
// valid for keys and previousKeys.
bool IsKeyInRange(int key)
{
    return key > 0 && key < kKeyCount;
}

// Buttons count from 0. The -1 that ButtonFromSdl gives for buttons the game has no number for
// fails this check, so SetButton drops them.
bool IsButtonInRange(int button)
{
    return button >= 0 && button < kMouseButtonCount;
}

// One entry of kNamedKeys, which KeyFromScancode searches in order after the three numeric runs.
struct NamedKey
{
    SDL_Scancode scancode;
    int key;
};

// Keys outside the letter, digit and function-key runs.
constexpr NamedKey kNamedKeys[] = {{SDL_SCANCODE_0, KEY_ZERO},
                                   {SDL_SCANCODE_SPACE, KEY_SPACE},
                                   {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE},
                                   {SDL_SCANCODE_COMMA, KEY_COMMA},
                                   {SDL_SCANCODE_MINUS, KEY_MINUS},
                                   {SDL_SCANCODE_PERIOD, KEY_PERIOD},
                                   {SDL_SCANCODE_SLASH, KEY_SLASH},
                                   {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
                                   {SDL_SCANCODE_EQUALS, KEY_EQUAL},
                                   {SDL_SCANCODE_LEFTBRACKET, KEY_LEFT_BRACKET},
                                   {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
                                   {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHT_BRACKET},
                                   {SDL_SCANCODE_GRAVE, KEY_GRAVE},
                                   {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
                                   {SDL_SCANCODE_RETURN, KEY_ENTER},
                                   {SDL_SCANCODE_TAB, KEY_TAB},
                                   {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
                                   {SDL_SCANCODE_INSERT, KEY_INSERT},
                                   {SDL_SCANCODE_DELETE, KEY_DELETE},
                                   {SDL_SCANCODE_RIGHT, KEY_RIGHT},
                                   {SDL_SCANCODE_LEFT, KEY_LEFT},
                                   {SDL_SCANCODE_DOWN, KEY_DOWN},
                                   {SDL_SCANCODE_UP, KEY_UP},
                                   {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP},
                                   {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN},
                                   {SDL_SCANCODE_HOME, KEY_HOME},
                                   {SDL_SCANCODE_END, KEY_END},
                                   {SDL_SCANCODE_LSHIFT, KEY_LEFT_SHIFT},
                                   {SDL_SCANCODE_LCTRL, KEY_LEFT_CONTROL},
                                   {SDL_SCANCODE_LALT, KEY_LEFT_ALT},
                                   {SDL_SCANCODE_LGUI, KEY_LEFT_SUPER},
                                   {SDL_SCANCODE_RSHIFT, KEY_RIGHT_SHIFT},
                                   {SDL_SCANCODE_RCTRL, KEY_RIGHT_CONTROL},
                                   {SDL_SCANCODE_RALT, KEY_RIGHT_ALT},
                                   {SDL_SCANCODE_RGUI, KEY_RIGHT_SUPER}};

// Key codes name physical positions on a US layout, so they come from scancodes, not from the keyboard layout.
int KeyFromScancode(SDL_Scancode scancode)
{
    // Each run takes the offset from the first scancode of the run and adds it to the game's first
    // code, so both sets must be consecutive in the same order. For example, SDL_SCANCODE_C is
    // SDL_SCANCODE_A + 2 and becomes KEY_A + 2. SDL places 0 after 9, which is why KEY_ZERO sits
    // in kNamedKeys rather than in this run.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return KEY_A + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return KEY_ONE + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return KEY_F1 + (scancode - SDL_SCANCODE_F1);
    for (const NamedKey& named : kNamedKeys)
    {
        if (named.scancode == scancode) return named.key;
    }
    // A scancode with no game key, such as a keypad key, yields KEY_NULL.
    return KEY_NULL;
}

// SDL numbers the buttons 1 left, 2 middle, 3 right; the game's numbering is 0 left, 1 right, 2 middle.
int ButtonFromSdl(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MOUSE_BUTTON_LEFT;
    case SDL_BUTTON_RIGHT:
        return MOUSE_BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return MOUSE_BUTTON_MIDDLE;
    // Other buttons, such as SDL's extra side buttons, give -1 and never reach the table.
    default:
        return -1;
    }
}

// Codes outside the table are dropped without notice, so an unmapped key or a bad injected code
// changes nothing.
void SetKey(InputState& input, int key, bool down)
{
    if (IsKeyInRange(key)) input.keys[static_cast<std::size_t>(key)] = down;
}

void SetButton(InputState& input, int button, bool down)
{
    if (IsButtonInRange(button)) input.buttons[static_cast<std::size_t>(button)] = down;
}

// Every wheel event of a poll overwrites the last one, as the game's input model expects.
void SetWheel(InputState& input, float x, float y)
{
    // The axis with the larger magnitude wins, and a tie goes to y. For example, (0.5, -2) stores
    // -2 and (3, 1) stores 3.
    input.wheel = std::fabs(x) > std::fabs(y) ? x : y;
}

// Scripted events pass through the same setters as SDL events, so the same range checks apply. The
// wheel is given x = 0, so fabs(0) > fabs(y) is always false and the injected amount is stored
// unchanged.
void ApplyQueued(InputState& input, const QueuedInput& event)
{
    switch (event.kind)
    {
    case QueuedInput::Kind::Key:
        SetKey(input, event.code, event.down);
        break;
    case QueuedInput::Kind::MouseButton:
        SetButton(input, event.code, event.down);
        break;
    case QueuedInput::Kind::MouseMove:
        input.mouse = event.value;
        break;
    case QueuedInput::Kind::MouseWheel:
        SetWheel(input, 0.0f, event.value.y);
        break;
    case QueuedInput::Kind::GamepadButton:
    case QueuedInput::Kind::GamepadAxis:
        ApplyQueuedGamepadEvent(input, event);
        break;
    }
}

// Only window, key, mouse, drop and quit events are handled here; every other type goes to the
// gamepad code.
void ApplySdlEvent(InputState& input, const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        input.closeRequested = true;
        break;
    case SDL_WINDOWEVENT:
        ApplyWindowEvent(event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.repeat != 0) break; // auto-repeat never counts as a new press
        SetKey(input, KeyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        SetButton(input, ButtonFromSdl(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEMOTION:
        input.mouse = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        break;
    case SDL_MOUSEWHEEL:
        SetWheel(input, event.wheel.preciseX, event.wheel.preciseY);
        break;
    case SDL_DROPFILE:
        // The path string belongs to SDL and is freed once AddDroppedFile returns, so nothing may
        // keep that pointer past this call.
        AddDroppedFile(input, event.drop.file);
        SDL_free(event.drop.file);
        break;
    default:
        ApplyGamepadEvent(input, event);
        break;
    }
}

// An injected event waits in the queue until the next PollInputEvents, so no query sees it before
// then.
void Enqueue(const QueuedInput& event)
{
    GetContext().input.queue.push_back(event);
}

} // namespace

// True only in the first poll the key is down. keys holds the current poll and previousKeys the
// one before, so a held key reports true once.
bool IsKeyPressed(int key)
{
    if (!IsKeyInRange(key)) return false;
    const InputState& input = GetContext().input;
    const auto index = static_cast<std::size_t>(key);
    return input.keys[index] && !input.previousKeys[index];
}

bool IsKeyDown(int key)
{
    return IsKeyInRange(key) && GetContext().input.keys[static_cast<std::size_t>(key)];
}

// The mirror of IsKeyPressed: true only in the first poll after the key goes up.
bool IsKeyReleased(int key)
{
    if (!IsKeyInRange(key)) return false;
    const InputState& input = GetContext().input;
    const auto index = static_cast<std::size_t>(key);
    return !input.keys[index] && input.previousKeys[index];
}

// Out-of-range codes give false here as well as in IsKeyDown, so IsKeyUp is not the negation of
// IsKeyDown for them.
bool IsKeyUp(int key)
{
    return IsKeyInRange(key) && !GetContext().input.keys[static_cast<std::size_t>(key)];
}

bool IsMouseButtonPressed(int button)
{
    if (!IsButtonInRange(button)) return false;
    const InputState& input = GetContext().input;
    const auto index = static_cast<std::size_t>(button);
    return input.buttons[index] && !input.previousButtons[index];
}

bool IsMouseButtonDown(int button)
{
    return IsButtonInRange(button) && GetContext().input.buttons[static_cast<std::size_t>(button)];
}

bool IsMouseButtonReleased(int button)
{
    if (!IsButtonInRange(button)) return false;
    const InputState& input = GetContext().input;
    const auto index = static_cast<std::size_t>(button);
    return !input.buttons[index] && input.previousButtons[index];
}

Vector2 GetMousePosition()
{
    return GetContext().input.mouse;
}

// The movement during the last poll. For example, a move from (10, 20) to (15, 18) gives (5, -2).
// Injected moves count the same as real ones.
Vector2 GetMouseDelta()
{
    const InputState& input = GetContext().input;
    return input.mouse - input.previousMouse;
}

// Only the last poll's wheel movement; it is reset to 0 at the start of each poll.
float GetMouseWheelMove()
{
    return GetContext().input.wheel;
}

void InjectKeyEvent(int key, bool down)
{
    Enqueue({QueuedInput::Kind::Key, key, down, {}});
}

void InjectMouseButtonEvent(int button, bool down)
{
    Enqueue({QueuedInput::Kind::MouseButton, button, down, {}});
}

void InjectMouseMove(Vector2 position)
{
    Enqueue({QueuedInput::Kind::MouseMove, 0, false, position});
}

void InjectMouseWheel(float amount)
{
    Enqueue({QueuedInput::Kind::MouseWheel, 0, false, {0.0f, amount}});
}

// The path is copied into a string, so the caller's buffer may go away at once. A null path is
// ignored.
void InjectDroppedFile(const char* path)
{
    if (path != nullptr) GetContext().input.queuedDrops.emplace_back(path);
}

// The order matters. The snapshots come first, so pressed and released compare against the
// previous poll. Queued scripted events are applied before SDL's, so in the same poll a real event
// overwrites an injected one for the same key or button.
void PollInputEvents()
{
    // Cleared before any event is applied, so the flag reflects at most this poll's events.
    GetContext().resized = false;
    InputState& input = GetContext().input;
    input.previousKeys = input.keys;
    input.previousButtons = input.buttons;
    input.previousMouse = input.mouse;
    // Reset here because SetWheel overwrites rather than adds; a poll without wheel events must
    // read 0.
    input.wheel = 0.0f;
    // Called before any event is applied, in step with the key, button and mouse snapshots above.
    BeginGamepadPoll(input);
    for (const QueuedInput& event : input.queue) ApplyQueued(input, event);
    input.queue.clear();
    for (const std::string& path : input.queuedDrops) AddDroppedFile(input, path.c_str());
    input.queuedDrops.clear();
    // Without SDL's event subsystem, only scripted input and injected drops ever reach the table.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) ApplySdlEvent(input, event);
}
