// page_hooks.cpp (web): what the page (web/index.html) calls in the game. Before the game starts, the page asks which
// keys the game reads, and fetches a map named in its address together with every file the map needs, asking the
// map reader which one is still missing; while the game runs, it writes the files dropped onto it into the file
// system and hands them over here.
#include "app/game_keys.h"
#include "app/play_files.h"
#include "platform/core.h"
#include "platform/dom_key_code.h"
#include "tiled/tmx_reader.h"

#include <emscripten.h>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Every file dropped so far, by file name, and the copies made of it where a dropped map looks for it.
struct DroppedFiles
{
    std::map<std::string, std::string> byName;
    std::map<std::string, std::vector<std::string>> copies;
    std::string lastMap;
};

DroppedFiles& Dropped()
{
    static DroppedFiles dropped;
    return dropped;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        if (end != 0) lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsMapFile(const fs::path& path)
{
    return path.extension() == ".tmx" || path.extension() == ".tmj" || path.extension() == ".world";
}

bool CopyDropped(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::create_directories(fs::path(to).parent_path(), error);
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

// Loose files dropped beside a map that names them in other folders ("tilesets/terrain.tsx", "../art/tiles.png")
// are copied to where the map looks, so its relative paths resolve among the dropped files. A file dropped again
// refreshes its copies. Returns the copies written.
std::vector<std::string> PlaceForDroppedMap(DroppedFiles& dropped, const std::vector<std::string>& files)
{
    std::vector<std::string> written;
    for (const std::string& file : files)
    {
        dropped.byName[fs::path(file).filename().string()] = file;
        for (const std::string& copy : dropped.copies[fs::path(file).filename().string()])
            if (CopyDropped(file, copy)) written.push_back(copy);
        if (IsMapFile(file)) dropped.lastMap = file;
    }
    if (dropped.lastMap.empty()) return written;
    // Each pass places one file, so a map names no more files than were dropped before this gives up.
    for (std::size_t pass = 0; pass <= dropped.byName.size(); ++pass)
    {
        const std::string missing = FindMissingPlayFile(dropped.lastMap);
        const auto found = dropped.byName.find(fs::path(missing).filename().string());
        if (missing.empty() || found == dropped.byName.end() || found->second == missing) break;
        if (!CopyDropped(found->second, missing)) break;
        dropped.copies[found->first].push_back(missing);
        written.push_back(missing);
    }
    return written;
}

} // namespace

extern "C"
{

    // The browser's codes of the keys the game reads (KeyboardEvent.code), one a line; the page leaves every other
    // key to the browser. The player's bindings are the defaults (main.cpp keeps them).
    EMSCRIPTEN_KEEPALIVE const char* GloamreachGameKeys()
    {
        static std::string codes;
        codes.clear();
        for (const KeyboardKey key : GameKeys(InputBindingsComponent{})) codes += std::string(DomKeyCode(key)) + "\n";
        return codes.c_str();
    }

    // The first file the map at path needs and lacks, or "" when it has them all. Valid until the next call.
    EMSCRIPTEN_KEEPALIVE const char* GloamreachMissingMapFile(const char* path)
    {
        static std::string missing;
        missing = FindMissingPlayFile(path != nullptr ? path : "");
        return missing.c_str();
    }

    // Files the page has written into the file system from one drop, one path a line.
    EMSCRIPTEN_KEEPALIVE void GloamreachFilesDropped(const char* paths)
    {
        const std::vector<std::string> files = SplitLines(paths != nullptr ? paths : "");
        const std::vector<std::string> copies = PlaceForDroppedMap(Dropped(), files);
        for (const std::string& file : files) InjectDroppedFile(file.c_str());
        for (const std::string& copy : copies) InjectDroppedFile(copy.c_str());
    }

} // extern "C"
