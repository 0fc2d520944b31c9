// asset_reload.h: replaces a loaded map, the player's sheet or a sound with what is on disk now, in place.
// Each throws the load's own error and then leaves the running game exactly as it was; live_reload.h decides when.
#pragma once

#include "ecs/registry.h"

#include <memory>
#include <string>
#include <vector>

class AsperiteAnimationLoader;
class ResourceManager;
class World;

namespace tiled
{
class Importer;
class MapRuntime;
} // namespace tiled

// What a map reload replaces: the map entity's TilemapComponent, the entry point's map pointer, the tile colliders
// and the map's textures. All borrowed from the entry point.
struct MapReloadTarget
{
    World* world = nullptr;
    ecs::Entity mapEntity = ecs::null;
    std::shared_ptr<tiled::MapRuntime>* map = nullptr; // the entry point's map pointer
    const tiled::Importer* importer = nullptr;
    ResourceManager* resources = nullptr;
    std::string mapPath; // as the game first loaded it
};

// Reads the changed images again, imports the map anew through the importer and swaps it in, rebuilds the tile
// colliders and unloads the map textures no longer used. changedFiles are paths from the map's SourceFiles().
void ReloadMap(const MapReloadTarget& target, const std::vector<std::string>& changedFiles);

// Puts a loaded map in place of the running one: the map entity's TilemapComponent, the entry point's pointer and
// the tile colliders, then unloads the textures only the old map used.
void ReplaceMap(const MapReloadTarget& target, std::shared_ptr<tiled::MapRuntime> map);

// Builds the map entity's colliders (RebuildTilemapCollision, whose errors it throws) and then its living objects
// (RebuildMapEntities) from its map, as it stands; without a map, both go. A sheet that does not load is printed
// and its object left out.
void RebuildMapContents(World& world, ecs::Entity mapEntity, ResourceManager& resources);

// The living objects alone, as RebuildMapContents builds them, for a map whose colliders came another way.
void RebuildLivingObjects(World& world, ecs::Entity mapEntity, ResourceManager& resources);

// The map textures that `map` does not use, unloaded; all of them when map is null.
void UnloadUnusedMapTextures(ResourceManager& resources, const tiled::MapRuntime* map);
// The map textures that none of `maps` uses, unloaded.
void UnloadUnusedMapTextures(ResourceManager& resources, const std::vector<const tiled::MapRuntime*>& maps);

// Reads the sheet and its image again and rebuilds the player's clips. The clip playing keeps playing, its frame
// index kept inside its new length; when the sheet no longer has it, playback restarts from the usual fallback.
void ReloadSheet(AsperiteAnimationLoader& loader, ecs::Registry& registry, ecs::Entity player);

// "<sheet>: no Idle clip (another plays in its place)" naming every clip the player's animation set asks for that
// the loaded sheet lacks; empty when it has them all. The player still plays, on the set's fallbacks.
std::string MissingClipsNotice(const ecs::Registry& registry, ecs::Entity player, const std::string& sheetPath);

// Reads one audio file again for every sound or music component that names it: sounds play the new file from
// their next play, music restarts. Returns false when no component names the file.
bool ReloadAudio(ResourceManager& resources, ecs::Registry& registry, const std::string& path);
