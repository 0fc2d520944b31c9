// input_script.cpp: reads scripted key events; a bad line stops the run with the file and line named.
#include "app/input_script.h"

#include "platform/types.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace
{

std::unordered_map<std::string, int> BuildKeyNames()
{
    std::unordered_map<std::string, int> names = {
        {"SPACE", KEY_SPACE},         {"ESCAPE", KEY_ESCAPE},         {"ENTER", KEY_ENTER},
        {"TAB", KEY_TAB},             {"BACKSPACE", KEY_BACKSPACE},   {"RIGHT", KEY_RIGHT},
        {"LEFT", KEY_LEFT},           {"DOWN", KEY_DOWN},             {"UP", KEY_UP},
        {"LEFT_SHIFT", KEY_LEFT_SHIFT}, {"LEFT_CONTROL", KEY_LEFT_CONTROL}, {"LEFT_ALT", KEY_LEFT_ALT},
        {"RIGHT_SHIFT", KEY_RIGHT_SHIFT}, {"RIGHT_CONTROL", KEY_RIGHT_CONTROL}, {"RIGHT_ALT", KEY_RIGHT_ALT},
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter) names[std::string(1, letter)] = letter;
    const char* digits[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    for (int digit = 0; digit < 10; ++digit) names[digits[digit]] = KEY_ZERO + digit;
    for (int function = 1; function <= 12; ++function)
    {
        std::string name = "F";
        name += std::to_string(function);
        names[name] = KEY_F1 + function - 1;
    }
    return names;
}

std::runtime_error LineError(const std::string& sourceName, int lineNumber, const std::string& what)
{
    return std::runtime_error(sourceName + ":" + std::to_string(lineNumber) + ": " + what);
}

}  // namespace

int KeyCodeFromName(const std::string& name)
{
    static const std::unordered_map<std::string, int> names = BuildKeyNames();
    const auto found = names.find(name);
    return found == names.end() ? 0 : found->second;
}

std::vector<ScriptedKeyEvent> ParseInputScript(const std::string& text, const std::string& sourceName)
{
    std::vector<ScriptedKeyEvent> events;
    // Some editors start a UTF-8 file with a byte-order mark; it is not part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber)
    {
        if (const std::size_t comment = line.find('#'); comment != std::string::npos) line.erase(comment);
        std::istringstream fields(line);
        std::string frameText, keyName, action, extra;
        if (!(fields >> frameText)) continue;  // blank or comment-only line
        if (!(fields >> keyName >> action) || (fields >> extra))
            throw LineError(sourceName, lineNumber, "expected \"FRAME KEY down|up\"");

        ScriptedKeyEvent event;
        std::size_t used = 0;
        try
        {
            event.frame = std::stoi(frameText, &used);
        }
        catch (const std::exception&)
        {
            used = 0;
        }
        if (used != frameText.size() || event.frame < 0)
            throw LineError(sourceName, lineNumber, "frame must be a whole number of at least 0: " + frameText);
        event.key = KeyCodeFromName(keyName);
        if (event.key == 0) throw LineError(sourceName, lineNumber, "unknown key: " + keyName);
        if (action != "down" && action != "up")
            throw LineError(sourceName, lineNumber, "action must be down or up: " + action);
        event.down = action == "down";
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedKeyEvent& a, const ScriptedKeyEvent& b) { return a.frame < b.frame; });
    return events;
}

std::vector<ScriptedKeyEvent> LoadInputScript(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw std::runtime_error("Cannot read input script: " + path + " is a folder, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot open input script: " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseInputScript(text.str(), path);
}
