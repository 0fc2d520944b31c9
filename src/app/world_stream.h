// world_stream.h: the part of a Tiled world around the camera. Every map within one view of the camera is loaded,
// drawn and collides, each as a map entity at its world position; maps a little further out load ahead of need, one
// a frame, so walking on rarely waits; maps far away are unloaded, so memory follows the view, not the world.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"
#include "tiled/world_file.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResourceManager;
class World;

namespace tiled
{
class Importer;
class MapRuntime;
} // namespace tiled

// A map of the world in play. Its model is the entity's TilemapComponent::map, which a live reload may replace.
struct LoadedWorldMap
{
    std::size_t index = 0;          // into WorldFile::maps
    ecs::Entity entity = ecs::null; // a map entity: transform at the map's origin, TilemapComponent, colliders
    Rectangle bounds{};             // world pixels the map's picture covers
};

class WorldStream
{
  public:
    // Borrows the world, importer and resources, which must outlive it. Maps whose size the world file does not give
    // are read once here to learn it.
    WorldStream(World& world, const tiled::Importer& importer, ResourceManager& resources, tiled::WorldFile file);
    ~WorldStream(); // unloads every map it loaded, leaving their textures to what comes next
    WorldStream(const WorldStream&) = delete;
    WorldStream& operator=(const WorldStream&) = delete;

    // Brings the loaded maps in line with `view` (world pixels): loads every map within one view of it, then at most
    // one map within two views ahead of need, and unloads those beyond three views. A map that does not load is
    // named on standard output once and left out.
    void Update(Rectangle view);

    // Where the world starts the player (world units): the spawn named "start" of the first map in the file that
    // has one, else the first spawn of the first map that has any; none without spawn points.
    std::optional<Vector2> StartSpawn();

    // The loaded map whose picture holds `point` (world pixels); null when none does.
    const LoadedWorldMap* MapAt(Vector2 point) const;
    // The world map of that file, loaded now if it is not (for a door into it); null when it is not in the world
    // or does not load.
    const LoadedWorldMap* LoadByPath(const std::string& mapPath);

    const tiled::WorldFile& File() const
    {
        return file;
    }
    const std::vector<LoadedWorldMap>& Loaded() const
    {
        return loaded;
    }
    // The union of every map's bounds, world pixels.
    Rectangle Bounds() const;

  private:
    const LoadedWorldMap* Load(std::size_t index);
    void Unload(std::size_t slot);  // the map, and the textures no map left uses
    void Release(std::size_t slot); // the map's entity, its colliders and living objects
    bool IsLoaded(std::size_t index) const;

    World& world;
    const tiled::Importer& importer;
    ResourceManager& resources;
    tiled::WorldFile file;
    std::vector<Rectangle> placed; // each map's bounds in world pixels, parallel to file.maps
    std::vector<bool> failed;      // maps that did not load, named once
    std::vector<LoadedWorldMap> loaded;
};
