// map_travel.h: where the player enters a map (its start spawn when the game starts, a door's target spawn later)
// and what entering a map changes besides the map: the place, the velocity, the music. A door's target is loaded
// and checked before anything changes, so a door that leads nowhere leaves the game as it was.
#pragma once

#include "app/asset_reload.h"
#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

#include <memory>
#include <optional>
#include <string>

// The seconds a door's fade to black and back takes, and a change of music's cross-fade.
inline constexpr float kDoorFadeSeconds = 0.3f;
inline constexpr float kMapMusicCrossFadeSeconds = 0.5f;

// Where a map placed at `origin` (world units) starts the player, in world units: its spawn named "start", else its
// first spawn; none when it has no spawn point.
std::optional<Vector2> StartSpawn(const tiled::MapRuntime& map, Vector2 origin);

// The spawn named `spawnName` in the map (its start spawn when the name is empty), in map pixels. Throws
// std::runtime_error "<map file>: no spawn point named "<name>"" (or "...: no spawn point") when it is not there.
Vector2 ArrivalSpawn(const tiled::MapRuntime& map, const std::string& spawnName);

// A door's destination, loaded and checked.
struct DoorArrival
{
    std::shared_ptr<tiled::MapRuntime> map; // the current map itself for a door within it
    Vector2 spawn{0.0f, 0.0f};              // map pixels
};

// Loads the door's target map (the current one when the door names none or names it) and finds the spawn it names
// (its start spawn when it names none). Throws tiled::MapLoadError when the map does not load, std::runtime_error
// "<map file>: no spawn point named "<name>"" (or "...: no spawn point") when the spawn is not there.
DoorArrival PlanDoorArrival(const tiled::Importer& importer, const std::shared_ptr<tiled::MapRuntime>& current,
                            const DoorComponent& door);

// Puts the player at the arrival: the target map replaces the running one when it is another, the player's body
// moves to the spawn with its velocity zeroed; facing and state are kept.
void EnterThroughDoor(const MapReloadTarget& target, ecs::Entity player, DoorArrival arrival);

// Makes the map's string property "music" (a sound file relative to the map) the music entity's track, fading over
// crossFadeSeconds; a map without one keeps the music that plays.
void PlayMapMusic(ecs::Registry& registry, ecs::Entity musicEntity, const tiled::MapRuntime& map,
                  float crossFadeSeconds);
