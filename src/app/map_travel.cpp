// map_travel.cpp: spawn lookup in world units, the door's plan and its execution, and the map's music.
#include "app/map_travel.h"

#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "tiled/importer.h"
#include "tiled/map_markers.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/property_bag.h"

#include <box2d/b2_body.h>
#include <filesystem>
#include <stdexcept>

namespace
{

// Only the file's name goes into error messages, so a spawn error names the map without its
// folder.
std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

Vector2 PixelsToWorld(Vector2 pixels)
{
    return {pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
}

} // namespace

std::optional<Vector2> StartSpawn(const tiled::MapRuntime& map, Vector2 origin)
{
    const std::optional<Vector2> spawn = tiled::StartSpawnPosition(map);
    if (!spawn) return std::nullopt;
    // The spawn is measured from the map's top-left in pixels, so the map's world origin is added
    // after the conversion to units.
    return origin + PixelsToWorld(*spawn);
}

Vector2 ArrivalSpawn(const tiled::MapRuntime& map, const std::string& spawnName)
{
    const std::string file = FileName(map.Meta().mapPath);
    if (spawnName.empty())
    {
        const std::optional<Vector2> start = tiled::StartSpawnPosition(map);
        if (!start) throw std::runtime_error(file + ": no spawn point");
        return *start;
    }
    // FindSpawnPoint points into this local list, so the position is copied out before the list
    // goes away.
    const std::vector<tiled::SpawnPoint> spawns = tiled::FindSpawnPoints(map);
    const tiled::SpawnPoint* spawn = tiled::FindSpawnPoint(spawns, spawnName);
    if (spawn == nullptr) throw std::runtime_error(file + ": no spawn point named \"" + spawnName + "\"");
    return spawn->position;
}

DoorArrival PlanDoorArrival(const tiled::Importer& importer, const std::shared_ptr<tiled::MapRuntime>& current,
                            const DoorComponent& door)
{
    // Paths are compared as strings. With no current map and no target, sameMap holds and the null
    // map is caught just below.
    const bool sameMap = door.targetMap.empty() || (current && current->Meta().mapPath == door.targetMap);
    DoorArrival arrival;
    arrival.map = sameMap ? current : importer.LoadFromFile(door.targetMap);
    if (!arrival.map) throw std::runtime_error("no map is loaded");
    arrival.spawn = ArrivalSpawn(*arrival.map, door.targetSpawn);
    return arrival;
}

void EnterThroughDoor(const MapReloadTarget& target, ecs::Entity player, DoorArrival arrival)
{
    World& world = *target.world;
    // Pointers decide here, not paths: a planned arrival reuses the current map object only for a
    // door within the same map.
    if (arrival.map != *target.map) ReplaceMap(target, arrival.map);
    // This is read after any replacement, so the spawn lands relative to the map entity's position
    // as it stands now.
    const Vector2 origin = world.Registry().get<TransformComponent>(target.mapEntity).position;
    world.TeleportEntity(player, origin + PixelsToWorld(arrival.spawn), 0.0f);
    // Zeroing keeps the player from carrying pre-door motion out of the spawn. A player without a
    // physics body is only moved.
    if (const auto* body = world.Registry().try_get<Rigidbody2DComponent>(player); body && body->bodyId)
        body->bodyId->SetLinearVelocity({0.0f, 0.0f});
}

void PlayMapMusic(ecs::Registry& registry, ecs::Entity musicEntity, const tiled::MapRuntime& map,
                  float crossFadeSeconds)
{
    const std::string* music = tiled::FindStringProperty(map.Properties(), "music");
    auto* component = registry.try_get<AudioMusicComponent>(musicEntity);
    // A map with no usable music leaves the component untouched, so the track already playing goes
    // on.
    if (music == nullptr || music->empty() || component == nullptr) return;
    const std::string path = tiled::ResolvePath(tiled::ParentFolder(map.Meta().mapPath), *music);
    // When the resolved file is the same as now, nothing changes, so walking between maps that
    // share a track neither restarts nor re-fades it.
    if (component->path == path) return;
    component->trackId = "music:" + path;
    component->path = path;
    component->crossFadeSeconds = crossFadeSeconds;
}
