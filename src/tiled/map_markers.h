// map_markers.h: what an author marks on a map with objects: spawn points (class "spawn" or a true bool property
// "spawn") and doors (class "door", or a string property "target_map" or "target_spawn"). Read from the map model
// alone; the game decides what to do with them. Classes compare without regard to case.
#pragma once

#include "platform/types.h"
#include "tiled/map_runtime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiled
{

struct SpawnPoint
{
    std::string name;
    Vector2 position{0.0f, 0.0f}; // map pixels: a point's position, a shape's centre, on the map's picture
};

// The object's class ("class" attribute, or "type" in older maps) equals `className`, ignoring case.
bool HasClass(const ObjectData& object, std::string_view className);

bool IsSpawnPoint(const ObjectData& object);
bool IsDoor(const ObjectData& object);

// Every spawn point of the map in file order (layers top to bottom of the file, groups included, hidden or not:
// marker layers are often hidden), placed with the layers' offsets.
std::vector<SpawnPoint> FindSpawnPoints(const MapRuntime& map);

// The spawn named `name` (exact), or null.
const SpawnPoint* FindSpawnPoint(const std::vector<SpawnPoint>& spawns, std::string_view name);

// Where a map loaded at start-up puts the player: the spawn named "start", else the first; none without spawns.
std::optional<Vector2> StartSpawnPosition(const MapRuntime& map);

} // namespace tiled
