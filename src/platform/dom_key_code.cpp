// dom_key_code.cpp: the table from raylib's key codes to the browser's KeyboardEvent.code names.
#include "platform/dom_key_code.h"

#include "platform/types.h"

namespace
{

// Pairs one key code with its browser name, for the keys whose names follow no numeric run.
struct NamedKey
{
    int key;
    // Points at a string literal with static storage, so callers may keep the pointer for as long
    // as they like.
    const char* code;
};

// Keys outside the letter, digit and function-key runs, whose names follow a pattern.
constexpr NamedKey kNamedKeys[] = {{KEY_APOSTROPHE, "Quote"},
                                   {KEY_COMMA, "Comma"},
                                   {KEY_MINUS, "Minus"},
                                   {KEY_PERIOD, "Period"},
                                   {KEY_SLASH, "Slash"},
                                   {KEY_SEMICOLON, "Semicolon"},
                                   {KEY_EQUAL, "Equal"},
                                   {KEY_LEFT_BRACKET, "BracketLeft"},
                                   {KEY_BACKSLASH, "Backslash"},
                                   {KEY_RIGHT_BRACKET, "BracketRight"},
                                   {KEY_GRAVE, "Backquote"},
                                   {KEY_SPACE, "Space"},
                                   {KEY_ESCAPE, "Escape"},
                                   {KEY_ENTER, "Enter"},
                                   {KEY_TAB, "Tab"},
                                   {KEY_BACKSPACE, "Backspace"},
                                   {KEY_INSERT, "Insert"},
                                   {KEY_DELETE, "Delete"},
                                   {KEY_RIGHT, "ArrowRight"},
                                   {KEY_LEFT, "ArrowLeft"},
                                   {KEY_DOWN, "ArrowDown"},
                                   {KEY_UP, "ArrowUp"},
                                   {KEY_PAGE_UP, "PageUp"},
                                   {KEY_PAGE_DOWN, "PageDown"},
                                   {KEY_HOME, "Home"},
                                   {KEY_END, "End"},
                                   {KEY_LEFT_SHIFT, "ShiftLeft"},
                                   {KEY_LEFT_CONTROL, "ControlLeft"},
                                   {KEY_LEFT_ALT, "AltLeft"},
                                   {KEY_LEFT_SUPER, "MetaLeft"},
                                   {KEY_RIGHT_SHIFT, "ShiftRight"},
                                   {KEY_RIGHT_CONTROL, "ControlRight"},
                                   {KEY_RIGHT_ALT, "AltRight"},
                                   {KEY_RIGHT_SUPER, "MetaRight"}};

// Indexed by key - KEY_A, so entry order must follow the key codes: KEY_C gives kLetters[2],
// "KeyC".
constexpr const char* kLetters[] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
                                    "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
                                    "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
// Indexed by key - KEY_ZERO: ten entries for the ten codes from KEY_ZERO to KEY_NINE.
constexpr const char* kDigits[] = {"Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
                                   "Digit5", "Digit6", "Digit7", "Digit8", "Digit9"};
// Indexed by key - KEY_F1, so these twelve entries cover KEY_F1 to KEY_F12 only; higher function
// keys get "".
constexpr const char* kFunctionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

} // namespace

// Checks the three numeric runs first, by subtraction, then scans the 34 named keys in order.
const char* DomKeyCode(int key)
{
    // Each range is inclusive at both ends, so every code inside it needs a table entry, or the
    // index would run past the array.
    if (key >= KEY_A && key <= KEY_Z) return kLetters[key - KEY_A];
    if (key >= KEY_ZERO && key <= KEY_NINE) return kDigits[key - KEY_ZERO];
    if (key >= KEY_F1 && key <= KEY_F12) return kFunctionKeys[key - KEY_F1];
    // A linear scan is enough for 34 entries, and order does not matter since each key appears
    // once.
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key) return named.code;
    // Returns an empty string rather than null, so callers can print or compare the result without
    // a check.
    return "";
}
