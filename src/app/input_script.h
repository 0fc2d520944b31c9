// input_script.h: scripted key events for automated runs ("FRAME KEY down|up" a line, # starts a comment).
// Keys are named as raylib's KEY_... constants without the prefix: D, LEFT_SHIFT, F1, ZERO.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ScriptedKeyEvent
{
    int frame = 0;  // the frame whose input reads this event; counts from 0
    int key = 0;    // raylib key code
    bool down = false;
};

// Events sorted by frame (file order kept within a frame). Throws std::runtime_error naming the file and line.
std::vector<ScriptedKeyEvent> LoadInputScript(const std::string& path);
std::vector<ScriptedKeyEvent> ParseInputScript(const std::string& text, const std::string& sourceName);

// Key code for a name such as "LEFT_SHIFT"; 0 when the name is unknown.
int KeyCodeFromName(const std::string& name);
