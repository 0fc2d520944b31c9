// play_files.cpp: a breadth-first walk from the map or world through the doors, asking the reader what each map lacks
// and looking for the sheets of its living objects with their images, and then for the maps' music.
#include "app/play_files.h"

#include "animation/asperite_animation_loader.h"
#include "tiled/map_markers.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/property_bag.h"
#include "tiled/tmx_reader.h"
#include "tiled/world_file.h"

#include <deque>
#include <exception>
#include <filesystem>
#include <unordered_set>
#include <vector>

namespace
{

void AddDoorTargets(const std::string& mapPath, const std::vector<tiled::LayerData>& layers,
                    std::deque<std::string>& queue)
{
    for (const tiled::LayerData& layer : layers)
    {
        AddDoorTargets(mapPath, layer.children, queue);
        for (const tiled::ObjectData& object : layer.objectLayer.objects)
        {
            const std::string* target = tiled::FindStringProperty(object.properties, "target_map");
            if (tiled::IsDoor(object) && target != nullptr && !target->empty())
                queue.push_back(tiled::ResolvePath(tiled::ParentFolder(mapPath), *target));
        }
    }
}

bool IsFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The first sheet of a living object (one on a shown layer, as the game makes them) that is missing, or the first
// sheet's image that is; a sheet that is there but broken adds nothing (loading the map reports it).
std::string FindMissingSheetFile(const std::string& mapPath, const std::vector<tiled::LayerData>& layers)
{
    for (const tiled::LayerData& layer : layers)
    {
        if (!layer.visible) continue;
        std::string missing = FindMissingSheetFile(mapPath, layer.children);
        if (!missing.empty()) return missing;
        for (const tiled::ObjectData& object : layer.objectLayer.objects)
        {
            const std::string* name = tiled::FindStringProperty(object.properties, "sheet");
            if (name == nullptr || name->empty()) continue;
            const std::string sheet = tiled::ResolvePath(tiled::ParentFolder(mapPath), *name);
            if (!IsFile(sheet)) return sheet;
            try
            {
                const std::string image = tiled::ResolvePath(tiled::ParentFolder(sheet), ReadSheetImageName(sheet));
                if (!IsFile(image)) return image;
            }
            catch (const std::exception&)
            {
            }
        }
    }
    return {};
}

// The maps to start from: the world's, or the map itself. A world file that is there but broken starts nothing.
std::deque<std::string> StartingMaps(const std::string& path, std::string& missing)
{
    const std::string normalised = tiled::NormalizePath(path);
    if (!IsFile(normalised))
    {
        missing = normalised;
        return {};
    }
    if (!tiled::IsWorldFilePath(normalised)) return {normalised};
    std::deque<std::string> maps;
    try
    {
        for (const tiled::WorldMap& map : tiled::ReadWorldFile(normalised).maps) maps.push_back(map.path);
    }
    catch (const tiled::WorldFileError&)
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
    std::vector<std::string> music;
    while (missing.empty() && !queue.empty() && seen.size() < kMaxFollowedMaps)
    {
        const std::string map = std::move(queue.front());
        queue.pop_front();
        if (!seen.insert(map).second) continue;
        missing = tiled::FindMissingMapFile(map);
        if (!missing.empty()) break;
        const std::shared_ptr<tiled::MapRuntime> read = tiled::ReadTmxMap(map);
        if (!read) continue;
        missing = FindMissingSheetFile(map, read->Layers());
        AddDoorTargets(map, read->Layers(), queue);
        const std::string* track = tiled::FindStringProperty(read->Properties(), "music");
        if (track != nullptr && !track->empty()) music.push_back(tiled::ResolvePath(tiled::ParentFolder(map), *track));
    }
    // Music last: the game plays on without it, so a track that cannot be had holds back no map.
    for (const std::string& track : music)
        if (missing.empty() && !IsFile(track)) missing = track;
    return missing;
}
