// input_script.cpp: reads scripted key and gamepad events; a bad line stops the run with the file and line named.
#include "app/input_script.h"

#include "platform/core.h"
#include "platform/float_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{

// Room for some 800,000 scripted events; no hand-written or recorded script comes near.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{16} << 20;

std::unordered_map<std::string, int> BuildKeyNames()
{
    std::unordered_map<std::string, int> names = {
        {"SPACE", KEY_SPACE},         {"ESCAPE", KEY_ESCAPE},         {"ENTER", KEY_ENTER},
        {"TAB", KEY_TAB},             {"BACKSPACE", KEY_BACKSPACE},   {"RIGHT", KEY_RIGHT},
        {"LEFT", KEY_LEFT},           {"DOWN", KEY_DOWN},             {"UP", KEY_UP},
        {"LEFT_SHIFT", KEY_LEFT_SHIFT}, {"LEFT_CONTROL", KEY_LEFT_CONTROL}, {"LEFT_ALT", KEY_LEFT_ALT},
        {"RIGHT_SHIFT", KEY_RIGHT_SHIFT}, {"RIGHT_CONTROL", KEY_RIGHT_CONTROL}, {"RIGHT_ALT", KEY_RIGHT_ALT},
    };
    // raylib's letter keys equal their upper-case ASCII codes, so 'A' is its own code.
    for (char letter = 'A'; letter <= 'Z'; ++letter) names[std::string(1, letter)] = letter;
    const char* digits[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    // These rely on raylib's KEY_ZERO to KEY_NINE and KEY_F1 to KEY_F12 being consecutive codes.
    for (int digit = 0; digit < 10; ++digit) names[digits[digit]] = KEY_ZERO + digit;
    for (int function = 1; function <= 12; ++function)
    {
        std::string name = "F";
        name += std::to_string(function);
        names[name] = KEY_F1 + function - 1;
    }
    return names;
}

const std::unordered_map<std::string, int>& GamepadButtonNames()
{
    // Built once, on the first call, and shared by every parse after it.
    static const std::unordered_map<std::string, int> names = {
        {"GAMEPAD_BUTTON_LEFT_FACE_UP", GAMEPAD_BUTTON_LEFT_FACE_UP},
        {"GAMEPAD_BUTTON_LEFT_FACE_RIGHT", GAMEPAD_BUTTON_LEFT_FACE_RIGHT},
        {"GAMEPAD_BUTTON_LEFT_FACE_DOWN", GAMEPAD_BUTTON_LEFT_FACE_DOWN},
        {"GAMEPAD_BUTTON_LEFT_FACE_LEFT", GAMEPAD_BUTTON_LEFT_FACE_LEFT},
        {"GAMEPAD_BUTTON_RIGHT_FACE_UP", GAMEPAD_BUTTON_RIGHT_FACE_UP},
        {"GAMEPAD_BUTTON_RIGHT_FACE_RIGHT", GAMEPAD_BUTTON_RIGHT_FACE_RIGHT},
        {"GAMEPAD_BUTTON_RIGHT_FACE_DOWN", GAMEPAD_BUTTON_RIGHT_FACE_DOWN},
        {"GAMEPAD_BUTTON_RIGHT_FACE_LEFT", GAMEPAD_BUTTON_RIGHT_FACE_LEFT},
        {"GAMEPAD_BUTTON_LEFT_TRIGGER_1", GAMEPAD_BUTTON_LEFT_TRIGGER_1},
        {"GAMEPAD_BUTTON_LEFT_TRIGGER_2", GAMEPAD_BUTTON_LEFT_TRIGGER_2},
        {"GAMEPAD_BUTTON_RIGHT_TRIGGER_1", GAMEPAD_BUTTON_RIGHT_TRIGGER_1},
        {"GAMEPAD_BUTTON_RIGHT_TRIGGER_2", GAMEPAD_BUTTON_RIGHT_TRIGGER_2},
        {"GAMEPAD_BUTTON_MIDDLE_LEFT", GAMEPAD_BUTTON_MIDDLE_LEFT},
        {"GAMEPAD_BUTTON_MIDDLE", GAMEPAD_BUTTON_MIDDLE},
        {"GAMEPAD_BUTTON_MIDDLE_RIGHT", GAMEPAD_BUTTON_MIDDLE_RIGHT},
        {"GAMEPAD_BUTTON_LEFT_THUMB", GAMEPAD_BUTTON_LEFT_THUMB},
        {"GAMEPAD_BUTTON_RIGHT_THUMB", GAMEPAD_BUTTON_RIGHT_THUMB},
    };
    return names;
}

const std::unordered_map<std::string, int>& GamepadAxisNames()
{
    static const std::unordered_map<std::string, int> names = {
        {"GAMEPAD_AXIS_LEFT_X", GAMEPAD_AXIS_LEFT_X},
        {"GAMEPAD_AXIS_LEFT_Y", GAMEPAD_AXIS_LEFT_Y},
        {"GAMEPAD_AXIS_RIGHT_X", GAMEPAD_AXIS_RIGHT_X},
        {"GAMEPAD_AXIS_RIGHT_Y", GAMEPAD_AXIS_RIGHT_Y},
        {"GAMEPAD_AXIS_LEFT_TRIGGER", GAMEPAD_AXIS_LEFT_TRIGGER},
        {"GAMEPAD_AXIS_RIGHT_TRIGGER", GAMEPAD_AXIS_RIGHT_TRIGGER},
    };
    return names;
}

// A script that is not text (a binary file given by mistake) must not send its control bytes to the terminal, where
// they could clear the screen or change its colours: they are written as \xNN instead.
std::string Printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 file names stay readable.
        if (byte >= 0x20 && byte != 0x7F)
        {
            printable += c;
            continue;
        }
        // A tab (0x09) becomes the four characters \x09.
        printable += "\\x";
        printable += kHex[byte >> 4];
        printable += kHex[byte & 0xF];
    }
    return printable;
}

std::runtime_error LineError(const std::string& sourceName, int lineNumber, const std::string& what)
{
    // The whole message is made printable, file name and offending text included, since both come
    // from outside the program.
    return std::runtime_error(Printable(sourceName + ":" + std::to_string(lineNumber) + ": " + what));
}

int ParseFrame(const std::string& text, const std::string& sourceName, int lineNumber)
{
    int frame = -1;
    std::size_t used = 0;
    try
    {
        // stoi throws on no digits or on overflow; either way `used` stays 0 and the check below
        // reports the line.
        frame = std::stoi(text, &used);
    }
    catch (const std::exception&)
    {
        used = 0;
    }
    // "7x" stops after one character, so used 1 differs from size 2 and fails; "-3" parses whole
    // but fails the sign test.
    if (used != text.size() || frame < 0)
        throw LineError(sourceName, lineNumber, "frame must be a whole number of at least 0: " + text);
    return frame;
}

bool ParseAction(const std::string& action, const std::string& sourceName, int lineNumber)
{
    // Only lower-case "down" and "up" are accepted.
    if (action != "down" && action != "up")
        throw LineError(sourceName, lineNumber, "action must be down or up: " + action);
    return action == "down";
}

// Stick and trigger positions only: anything outside -1..1 is a typo, not a position.
float ParseAxisValue(const std::string& text, const std::string& sourceName, int lineNumber)
{
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = FloatFromChars(text.data(), end, value);
    // NaN must fail isfinite here, because every comparison with NaN is false and it would pass
    // the range test. "0.5x" fails because ptr stops before end.
    if (ec != std::errc{} || ptr != end || !std::isfinite(value) || value < -1.0f || value > 1.0f)
        throw LineError(sourceName, lineNumber, "axis value must be a number from -1 to 1: " + text);
    return value;
}

// -1 when the name is unknown (0 is a valid axis).
int FindName(const std::unordered_map<std::string, int>& names, const std::string& name)
{
    const auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
}

ScriptedKeyEvent ParseEvent(const std::string& name, const std::string& action, const std::string& sourceName,
                            int lineNumber)
{
    ScriptedKeyEvent event;
    // Axis lines are tested first because their third field is a value, not down or up, so they
    // return before ParseAction.
    if (name.starts_with("GAMEPAD_AXIS_"))
    {
        event.kind = ScriptedInputKind::GamepadAxis;
        event.key = FindName(GamepadAxisNames(), name);
        if (event.key < 0) throw LineError(sourceName, lineNumber, "unknown gamepad axis: " + name);
        event.axisValue = ParseAxisValue(action, sourceName, lineNumber);
        return event;
    }
    if (name.starts_with("GAMEPAD_BUTTON_"))
    {
        event.kind = ScriptedInputKind::GamepadButton;
        event.key = FindName(GamepadButtonNames(), name);
        // The prefix alone picks the table, so a misspelt GAMEPAD_BUTTON_ name is an error rather
        // than being tried as a key.
        if (event.key < 0) throw LineError(sourceName, lineNumber, "unknown gamepad button: " + name);
    }
    else
    {
        event.key = KeyCodeFromName(name);
        // KeyCodeFromName returns 0 for any name it does not know.
        if (event.key == 0) throw LineError(sourceName, lineNumber, "unknown key: " + name);
    }
    event.down = ParseAction(action, sourceName, lineNumber);
    return event;
}

}  // namespace

void InjectScriptedEvent(const ScriptedKeyEvent& event)
{
    switch (event.kind)
    {
    case ScriptedInputKind::Key: InjectKeyEvent(event.key, event.down); break;
    // Pad buttons and axes always go to gamepad 0.
    case ScriptedInputKind::GamepadButton: InjectGamepadButtonEvent(0, event.key, event.down); break;
    case ScriptedInputKind::GamepadAxis: InjectGamepadAxisEvent(0, event.key, event.axisValue); break;
    }
}

int KeyCodeFromName(const std::string& name)
{
    // Built once, on the first call.
    static const std::unordered_map<std::string, int> names = BuildKeyNames();
    const auto found = names.find(name);
    return found == names.end() ? 0 : found->second;
}

std::vector<ScriptedKeyEvent> ParseInputScript(const std::string& text, const std::string& sourceName)
{
    std::vector<ScriptedKeyEvent> events;
    // Some editors start a UTF-8 file with a byte-order mark; it is not part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The mark is stripped only at the very start; line numbers still count from 1.
    std::istringstream lines(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber)
    {
        // A '#' anywhere ends the line's content, so "5 D down # dash" keeps three fields.
        if (const std::size_t comment = line.find('#'); comment != std::string::npos) line.erase(comment);
        std::istringstream fields(line);
        std::string frameText, keyName, action, extra;
        // Skipped lines still advance lineNumber, so later errors name the right line.
        if (!(fields >> frameText)) continue;  // blank or comment-only line
        // Exactly three fields: "10 D down now" fails on its fourth, "10 D" on its missing third.
        // A CRLF line's trailing '\r' is whitespace to these reads.
        if (!(fields >> keyName >> action) || (fields >> extra))
            throw LineError(sourceName, lineNumber, "expected \"FRAME KEY down|up\"");

        const int frame = ParseFrame(frameText, sourceName, lineNumber);
        ScriptedKeyEvent event = ParseEvent(keyName, action, sourceName, lineNumber);
        event.frame = frame;
        events.push_back(event);
    }
    // stable_sort keeps file order within a frame, so "5 D down" then "5 D up" stay in that order,
    // while lines for different frames may appear in any order in the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedKeyEvent& a, const ScriptedKeyEvent& b) { return a.frame < b.frame; });
    return events;
}

std::vector<ScriptedKeyEvent> LoadInputScript(const std::string& path)
{
    std::error_code error;
    // The error_code overloads do not throw, so a missing path passes these checks and fails at
    // the open below.
    if (std::filesystem::is_directory(path, error))
        throw std::runtime_error("Cannot read input script: " + path + " is a folder, not a file");
    // A pipe would block the game before its first frame, and a device such as /dev/zero never ends.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("Cannot read input script: " + path + " is a device or pipe, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot open input script: " + path);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw std::runtime_error("Cannot open input script: " + path);
    // 16 << 20 bytes is 16 MiB, the figure the message names.
    if (size > kMaxScriptBytes)
        throw std::runtime_error("Cannot read input script: " + path + " is larger than 16 MiB");
    // The file is read whole in binary mode, so line endings reach the parser unchanged.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!file.read(text.data(), static_cast<std::streamsize>(size)))
        throw std::runtime_error("Cannot read input script: " + path);
    // The path becomes the source name in every line error.
    return ParseInputScript(text, path);
}
