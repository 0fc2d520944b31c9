// world_stream.h: the part of a Tiled world around the camera. Every map within one view of the camera is loaded,
// drawn and collides, each as a map entity at its world position; maps a little further out load ahead of need, one
// at a time in slices spread over frames, so walking on neither waits nor stalls a frame; maps far away are
// unloaded, so memory follows the view, not the world.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"
#include "tiled/tile_collision_builder.h"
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

// Colliders a frame makes for a map coming ahead of need: a batch costs about what reading a 256 x 256 map does.
inline constexpr std::size_t kCollidersPerSlice = 4096;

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
    // are read once here to learn it, and let go.
    WorldStream(World& world, const tiled::Importer& importer, ResourceManager& resources, tiled::WorldFile file);
    ~WorldStream(); // unloads every map it loaded, leaving their textures to what comes next
    WorldStream(const WorldStream&) = delete;
    WorldStream& operator=(const WorldStream&) = delete;

    // Brings the loaded maps in line with `view` (world pixels): unloads those beyond three views, loads every map
    // within one view of it at once, then spends one slice on the nearest map within two views ahead of need: reading
    // it, or making up to kCollidersPerSlice of its colliders. That map joins Loaded() (drawn, colliding) with its
    // last collider, or at once when the view comes to need it first. A map that does not load is named on standard
    // output once and left out.
    void Update(Rectangle view);

    // Where the world starts the player (world units): the spawn named "start" of the first map in the file that
    // has one, else the first spawn of the first map that has any; none without spawn points. Maps not loaded are
    // read to look and let go, so memory stays that of the view however many are read.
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
    // Whether a map is on its way in ahead of need: read, and not all of its colliders made.
    bool Arriving() const
    {
        return ahead.has_value();
    }
    // The union of every map's bounds, world pixels.
    Rectangle Bounds() const;

  private:
    // A map read and on its way in. Its colliders are made before it draws, while it lies beyond one view of the
    // camera where the player cannot reach them; it is in no list the game reads until complete.
    struct Arrival
    {
        std::size_t index = 0;
        std::shared_ptr<tiled::MapRuntime> map;
        std::optional<TileColliderPlan> colliders; // planned on the slice after the read
    };
    enum class Progress
    {
        More,
        Done,
        Failed,
    };

    std::optional<Arrival> Read(std::size_t index);
    std::shared_ptr<tiled::MapRuntime> Model(std::size_t index);
    Progress Advance(Arrival& arrival, std::size_t colliders);
    const LoadedWorldMap* Install(Arrival arrival);
    void LoadAhead(std::size_t index);
    void GiveUpAhead();
    const LoadedWorldMap* Load(std::size_t index);
    void Unload(std::size_t slot);  // the map, and the textures no map left uses
    void Release(std::size_t slot); // the map's entity, its colliders and living objects
    bool IsLoaded(std::size_t index) const;
    Vector2 Origin(std::size_t index, const tiled::MapRuntime& map) const; // world units
    std::vector<const tiled::MapRuntime*> MapsInUse() const;

    World& world;
    const tiled::Importer& importer;
    ResourceManager& resources;
    tiled::WorldFile file;
    std::vector<Rectangle> placed; // each map's bounds in world pixels, parallel to file.maps
    std::vector<bool> failed;      // maps that did not load, named once
    std::vector<LoadedWorldMap> loaded;
    std::optional<Arrival> ahead; // the map loading ahead of need, if any
};
