// world_file.cpp: the JSON members of a world file, its patterns matched against the names in its folder.
#include "tiled/world_file.h"

#include "tiled/map_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <unordered_set>

namespace tiled
{
namespace
{

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Every failure in the reader ends here, so each WorldFileError message starts with the world
// file's path; being [[noreturn]], it can stand in for a return in the helpers below.
[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw WorldFileError(path + ": " + reason);
}

// Size and file type are checked before the file is opened, so a folder or an oversized file is
// refused without reading a byte of it.
Json ParseWorld(const std::string& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || !fs::is_regular_file(path, error)) Refuse(path, "file not found or not a file");
    if (size > kMaxWorldFileBytes) Refuse(path, "larger than " + std::to_string(kMaxWorldFileBytes >> 20) + " MiB");
    std::ifstream file(path, std::ios::binary);
    if (!file) Refuse(path, "cannot be read");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The third argument turns parse exceptions off: bad JSON comes back as a discarded value,
    // turned into a WorldFileError just below instead of a library exception.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) Refuse(path, "not valid JSON");
    if (!json.is_object()) Refuse(path, "a world file holds one JSON object");
    return json;
}

// A number member (0 when absent); anything else named so is refused.
float Number(const std::string& path, const Json& object, const char* name)
{
    const auto member = object.find(name);
    if (member == object.end()) return 0.0f;
    if (!member->is_number()) Refuse(path, std::string("\"") + name + "\" must be a number");
    const double value = member->get<double>();
    // Written negated so that NaN and infinities fail as well; anything at or beyond 1e9 either
    // way (say 2e9) is refused, which keeps the float conversion finite.
    if (!(std::fabs(value) < 1e9)) Refuse(path, std::string("\"") + name + "\" is out of range");
    return float(value);
}

// An absent member is allowed and gives null; a present one of another type is refused. The
// pointer points into `world` and lives as long as it does.
const Json* Array(const std::string& path, const Json& world, const char* name)
{
    const auto member = world.find(name);
    if (member == world.end()) return nullptr;
    if (!member->is_array()) Refuse(path, std::string("\"") + name + "\" must be a list");
    return &*member;
}

void AddListedMaps(const std::string& path, const Json& world, std::vector<WorldMap>& maps)
{
    const Json* listed = Array(path, world, "maps");
    if (listed == nullptr) return;
    // Counted before any entry is pushed, so an oversized list is refused before its entries are
    // read.
    if (listed->size() > kMaxWorldMaps) Refuse(path, "more than " + std::to_string(kMaxWorldMaps) + " maps");
    const std::string folder = ParentFolder(path);
    for (const Json& entry : *listed)
    {
        if (!entry.is_object()) Refuse(path, "each of \"maps\" must be an object");
        const auto name = entry.find("fileName");
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty())
            Refuse(path, "a map has no \"fileName\"");
        // The fileName is resolved against the world file's folder; each of x, y, width and height
        // is 0 when the entry leaves it out.
        maps.push_back({ResolvePath(folder, name->get<std::string>()),
                        {Number(path, entry, "x"), Number(path, entry, "y"), Number(path, entry, "width"),
                         Number(path, entry, "height")}});
    }
}

// A folder that cannot be listed, or an error partway through, silently yields fewer or no names
// rather than a refusal. Sorting puts pattern matches in file-name order.
std::vector<std::string> FolderFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder is listed once and every pattern runs over that same listing, so a file matched by
// two patterns is added twice; ReadWorldFile keeps the first.
void AddPatternMaps(const std::string& path, const Json& world, std::vector<WorldMap>& maps)
{
    const Json* patterns = Array(path, world, "patterns");
    if (patterns == nullptr || patterns->empty()) return;
    const std::string folder = ParentFolder(path);
    const std::vector<std::string> names = FolderFileNames(folder);
    for (const Json& pattern : *patterns)
    {
        if (!pattern.is_object()) Refuse(path, "each of \"patterns\" must be an object");
        const auto expression = pattern.find("regexp");
        if (expression == pattern.end() || !expression->is_string()) Refuse(path, "a pattern has no \"regexp\"");
        std::regex regex;
        try
        {
            regex = std::regex(expression->get<std::string>(), std::regex::ECMAScript);
        }
        catch (const std::regex_error& error)
        {
            Refuse(path, "bad \"regexp\" " + expression->dump() + ": " + error.what());
        }
        const float mx = Number(path, pattern, "multiplierX"), my = Number(path, pattern, "multiplierY");
        const float ox = Number(path, pattern, "offsetX"), oy = Number(path, pattern, "offsetY");
        // Without mapWidth/mapHeight the multiplier doubles as the map's size, so matched maps
        // tile the world edge to edge.
        const float w = pattern.contains("mapWidth") ? Number(path, pattern, "mapWidth") : mx;
        const float h = pattern.contains("mapHeight") ? Number(path, pattern, "mapHeight") : my;
        for (const std::string& name : names)
        {
            std::smatch match;
            // regex_match must cover the whole name, and a pattern with fewer than two capture
            // groups matches nothing. Example: "m_(\d+)_(\d+)\.tmx" with multiplierX 320 and
            // offsetX 0 puts "m_2_3.tmx" at x = 2 * 320 = 640.
            if (!std::regex_match(name, match, regex) || match.size() < 3) continue;
            // strtof reads a leading number, sign included; a group whose text does not start with
            // one gives 0.
            const float column = std::strtof(match[1].str().c_str(), nullptr);
            const float row = std::strtof(match[2].str().c_str(), nullptr);
            maps.push_back({NormalizePath(folder + "/" + name), {column * mx + ox, row * my + oy, w, h}});
            // The count includes listed maps and not-yet-removed duplicates, so the limit can be
            // hit before duplicates are dropped.
            if (maps.size() > kMaxWorldMaps) Refuse(path, "more than " + std::to_string(kMaxWorldMaps) + " maps");
        }
    }
}

} // namespace

// An exact, case-sensitive extension comparison: "a.WORLD" does not count.
bool IsWorldFilePath(const std::string& path)
{
    return fs::path(path).extension() == ".world";
}

WorldFile ReadWorldFile(const std::string& path)
{
    WorldFile world;
    // Normalised first, so error messages, the folder used for relative names and the pattern
    // listing all come from the same path.
    world.path = NormalizePath(path);
    const Json json = ParseWorld(world.path);
    std::vector<WorldMap> maps;
    AddListedMaps(world.path, json, maps);
    AddPatternMaps(world.path, json, maps);
    std::unordered_set<std::string> seen;
    for (WorldMap& map : maps)
        if (seen.insert(map.path).second) world.maps.push_back(std::move(map));
    return world;
}

} // namespace tiled
