// input_script.h: scripted input for automated runs, one event a line (# starts a comment):
// "FRAME KEY down|up", "FRAME GAMEPAD_BUTTON_... down|up" or "FRAME GAMEPAD_AXIS_... VALUE" (VALUE in -1..1).
// Keys are named as raylib's KEY_... constants without the prefix (D, LEFT_SHIFT, F1, ZERO), pad buttons and axes
// by raylib's full names; pad events drive gamepad 0, which counts as plugged in from its first event.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class ScriptedInputKind
{
    Key,
    GamepadButton,
    GamepadAxis
};

struct ScriptedKeyEvent
{
    int frame = 0;  // the frame whose input reads this event; counts from 0
    int key = 0;    // raylib key code, gamepad button or gamepad axis, as `kind` says
    bool down = false;
    ScriptedInputKind kind = ScriptedInputKind::Key;
    float axisValue = 0.0f;
};

// Events sorted by frame (file order kept within a frame). Throws std::runtime_error naming the file and line.
std::vector<ScriptedKeyEvent> LoadInputScript(const std::string& path);
std::vector<ScriptedKeyEvent> ParseInputScript(const std::string& text, const std::string& sourceName);

// Key code for a name such as "LEFT_SHIFT"; 0 when the name is unknown.
int KeyCodeFromName(const std::string& name);

// Queues the event on the platform's input, to be applied at the next poll like a real one.
void InjectScriptedEvent(const ScriptedKeyEvent& event);
