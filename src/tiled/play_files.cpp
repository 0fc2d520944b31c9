// play_files.cpp: a breadth-first walk from the map or world through the doors, asking the reader what each map lacks.
#include "tiled/play_files.h"

#include "tiled/map_markers.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/property_bag.h"
#include "tiled/tmx_reader.h"
#include "tiled/world_file.h"

#include <deque>
#include <filesystem>
#include <unordered_set>
#include <vector>

namespace tiled
{
namespace
{

void AddDoorTargets(const std::string& mapPath, const std::vector<LayerData>& layers, std::deque<std::string>& queue)
{
    for (const LayerData& layer : layers)
    {
        AddDoorTargets(mapPath, layer.children, queue);
        for (const ObjectData& object : layer.objectLayer.objects)
        {
            const std::string* target = FindStringProperty(object.properties, "target_map");
            if (IsDoor(object) && target != nullptr && !target->empty())
                queue.push_back(ResolvePath(ParentFolder(mapPath), *target));
        }
    }
}

// The maps to start from: the world's, or the map itself. A world file that is there but broken starts nothing.
std::deque<std::string> StartingMaps(const std::string& path, std::string& missing)
{
    const std::string normalised = NormalizePath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(normalised, error))
    {
        missing = normalised;
        return {};
    }
    if (!IsWorldFilePath(normalised)) return {normalised};
    std::deque<std::string> maps;
    try
    {
        for (const WorldMap& map : ReadWorldFile(normalised).maps) maps.push_back(map.path);
    }
    catch (const WorldFileError&)
    {
    }
    return maps;
}

} // namespace

std::string FindMissingPlayFile(const std::string& path)
{
    std::string missing;
    std::deque<std::string> queue = StartingMaps(path, missing);
    std::unordered_set<std::string> seen;
    while (missing.empty() && !queue.empty() && seen.size() < kMaxFollowedMaps)
    {
        const std::string map = std::move(queue.front());
        queue.pop_front();
        if (!seen.insert(map).second) continue;
        missing = FindMissingMapFile(map);
        if (!missing.empty()) break;
        const std::shared_ptr<MapRuntime> read = ReadTmxMap(map);
        if (read) AddDoorTargets(map, read->Layers(), queue);
    }
    return missing;
}

} // namespace tiled
