// map_markers.cpp: finds spawn points and doors among a map's objects.
#include "tiled/map_markers.h"

#include "tiled/map_projection.h"
#include "tiled/object_area.h"
#include "tiled/property_bag.h"

#include <algorithm>
#include <cctype>

namespace tiled
{
namespace
{

// Offsets add up down the group chain. A group's children are collected before the layer's own
// objects.
void CollectSpawns(const MapProjection& projection, const std::vector<LayerData>& layers, Vector2 parentOffset,
                   std::vector<SpawnPoint>& spawns)
{
    for (const LayerData& layer : layers)
    {
        // Example: a group at (10, 0) holding a layer at (0, 5) places that layer's objects at
        // (10, 5).
        const Vector2 offset = parentOffset + layer.offset;
        CollectSpawns(projection, layer.children, offset, spawns);
        for (const ObjectData& object : layer.objectLayer.objects)
            if (IsSpawnPoint(object)) spawns.push_back({object.name, ObjectCentre(projection, object, offset)});
    }
}

} // namespace

bool HasClass(const ObjectData& object, std::string_view className)
{
    // The four-iterator std::equal also compares lengths, so "Spawn" matches "spawn" but "spawns"
    // does not. Casting to unsigned char keeps std::tolower defined for bytes above 127.
    return std::equal(object.className.begin(), object.className.end(), className.begin(), className.end(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

bool IsSpawnPoint(const ObjectData& object)
{
    // Either mark alone is enough.
    return HasClass(object, "spawn") || object.runtimeFlags.spawn;
}

bool IsDoor(const ObjectData& object)
{
    // A door needs no class when it names a target map or spawn, and either property alone makes
    // it one.
    return HasClass(object, "door") || FindStringProperty(object.properties, "target_map") != nullptr ||
           FindStringProperty(object.properties, "target_spawn") != nullptr;
}

std::vector<SpawnPoint> FindSpawnPoints(const MapRuntime& map)
{
    std::vector<SpawnPoint> spawns;
    // The top-level layers start from a zero offset.
    CollectSpawns(MakeMapProjection(map.Meta()), map.Layers(), {0.0f, 0.0f}, spawns);
    return spawns;
}

const SpawnPoint* FindSpawnPoint(const std::vector<SpawnPoint>& spawns, std::string_view name)
{
    // With duplicate names, the first in file order wins. The comparison is exact and
    // case-sensitive, unlike HasClass.
    const auto found = std::find_if(spawns.begin(), spawns.end(), [&](const SpawnPoint& s) { return s.name == name; });
    // The pointer points into the caller's vector and is valid only while that vector lives
    // unchanged.
    return found == spawns.end() ? nullptr : &*found;
}

std::optional<Vector2> StartSpawnPosition(const MapRuntime& map)
{
    const std::vector<SpawnPoint> spawns = FindSpawnPoints(map);
    if (spawns.empty()) return std::nullopt;
    const SpawnPoint* start = FindSpawnPoint(spawns, "start");
    // "start" is preferred wherever it sits; otherwise the first spawn in file order is used.
    return (start ? *start : spawns.front()).position;
}

} // namespace tiled
