// world_stream.cpp: which maps the view needs, loading and placing them, and letting them go.
#include "app/world_stream.h"

#include "app/asset_reload.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_bounds.h"
#include "tiled/map_markers.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>

namespace
{

Rectangle Grown(Rectangle r, float byWidths, float byHeights)
{
    const float dx = r.width * byWidths, dy = r.height * byHeights;
    return {r.x - dx, r.y - dy, r.width + 2.0f * dx, r.height + 2.0f * dy};
}

bool Overlaps(Rectangle a, Rectangle b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

float DistanceSquared(Rectangle r, Vector2 p)
{
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.width)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.height)});
    return dx * dx + dy * dy;
}

// Where a map lies: at its world place, as large as the world says or, where it says nothing, as the map is.
Rectangle Placed(const tiled::WorldMap& entry, const tiled::MapRuntime* map)
{
    Rectangle r = entry.bounds;
    if ((r.width <= 0.0f || r.height <= 0.0f) && map != nullptr)
    {
        const Rectangle own = tiled::MapBounds(*map);
        r.width = own.width;
        r.height = own.height;
    }
    return r;
}

} // namespace

WorldStream::WorldStream(World& ecsWorld, const tiled::Importer& mapImporter, ResourceManager& resourceManager,
                         tiled::WorldFile worldFile)
    : world(ecsWorld), importer(mapImporter), resources(resourceManager), file(std::move(worldFile)),
      failed(file.maps.size(), false)
{
    placed.reserve(file.maps.size());
    for (const tiled::WorldMap& entry : file.maps) placed.push_back(Placed(entry, nullptr));
    for (std::size_t i = 0; i < file.maps.size(); ++i)
        if (placed[i].width <= 0.0f || placed[i].height <= 0.0f) Read(i); // learns its size
}

// The textures stay: what replaces the world (a map a door leads out to) may use them, and it unloads the rest.
WorldStream::~WorldStream()
{
    GiveUpAhead();
    while (!loaded.empty()) Release(loaded.size() - 1);
}

void WorldStream::Update(Rectangle view)
{
    const Rectangle need = Grown(view, 1.0f, 1.0f);
    const Rectangle aheadOfNeed = Grown(view, 2.0f, 2.0f);
    const Rectangle keep = Grown(view, 3.0f, 3.0f);
    for (std::size_t slot = loaded.size(); slot-- > 0;)
        if (!Overlaps(loaded[slot].bounds, keep)) Unload(slot);
    if (ahead && !Overlaps(placed[ahead->index], keep)) GiveUpAhead();
    const Vector2 centre{view.x + 0.5f * view.width, view.y + 0.5f * view.height};
    std::size_t nearest = file.maps.size();
    float nearestDistance = 0.0f;
    for (std::size_t i = 0; i < file.maps.size(); ++i)
    {
        if (failed[i] || !Overlaps(placed[i], aheadOfNeed) || IsLoaded(i)) continue;
        if (Overlaps(placed[i], need))
        {
            Load(i);
            continue;
        }
        const float distance = DistanceSquared(placed[i], centre);
        if (nearest == file.maps.size() || distance < nearestDistance) nearest = i, nearestDistance = distance;
    }
    LoadAhead(nearest);
}

std::optional<Vector2> WorldStream::StartSpawn()
{
    std::optional<Vector2> first;
    for (std::size_t i = 0; i < file.maps.size(); ++i)
    {
        const std::shared_ptr<tiled::MapRuntime> map = Model(i);
        if (!map) continue;
        const std::vector<tiled::SpawnPoint> spawns = tiled::FindSpawnPoints(*map);
        const Vector2 origin = Origin(i, *map);
        const auto toWorld = [&](Vector2 pixels) {
            return origin + Vector2{pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
        };
        if (const tiled::SpawnPoint* start = tiled::FindSpawnPoint(spawns, "start"))
        {
            first = toWorld(start->position);
            break;
        }
        if (!first && !spawns.empty()) first = toWorld(spawns.front().position);
    }
    UnloadUnusedMapTextures(resources, MapsInUse()); // those of the maps only read to look
    return first;
}

const LoadedWorldMap* WorldStream::MapAt(Vector2 point) const
{
    for (const LoadedWorldMap& map : loaded)
        if (point.x >= map.bounds.x && point.x < map.bounds.x + map.bounds.width && point.y >= map.bounds.y &&
            point.y < map.bounds.y + map.bounds.height)
            return &map;
    return nullptr;
}

const LoadedWorldMap* WorldStream::LoadByPath(const std::string& mapPath)
{
    for (const LoadedWorldMap& map : loaded)
        if (file.maps[map.index].path == mapPath) return &map;
    for (std::size_t i = 0; i < file.maps.size(); ++i)
        if (file.maps[i].path == mapPath) return failed[i] ? nullptr : Load(i);
    return nullptr;
}

Rectangle WorldStream::Bounds() const
{
    if (placed.empty()) return {};
    float left = placed[0].x, top = placed[0].y, right = left + placed[0].width, bottom = top + placed[0].height;
    for (const Rectangle& r : placed)
    {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    return {left, top, right - left, bottom - top};
}

std::optional<WorldStream::Arrival> WorldStream::Read(std::size_t index)
{
    std::shared_ptr<tiled::MapRuntime> map;
    try
    {
        map = importer.LoadFromFile(file.maps[index].path);
    }
    catch (const std::exception& error)
    {
        failed[index] = true;
        std::printf("World map not loaded: %s\n", error.what());
        return std::nullopt;
    }
    placed[index] = Placed(file.maps[index], map.get());
    return Arrival{index, std::move(map), std::nullopt};
}

// Plans the colliders on the first slice, then makes up to `colliders` of them a slice.
WorldStream::Progress WorldStream::Advance(Arrival& arrival, std::size_t colliders)
{
    try
    {
        if (!arrival.colliders)
            arrival.colliders = PlanTileColliders(world.Registry(), arrival.map, Origin(arrival.index, *arrival.map));
        return MakeTileColliders(world, *arrival.colliders, colliders) ? Progress::Done : Progress::More;
    }
    catch (const std::exception& error)
    {
        failed[arrival.index] = true;
        std::printf("World map not loaded: %s: %s\n", file.maps[arrival.index].path.c_str(), error.what());
        return Progress::Failed;
    }
}

const LoadedWorldMap* WorldStream::Install(Arrival arrival)
{
    const ecs::Entity entity = world.CreateEntity();
    ecs::Registry& registry = world.Registry();
    registry.get<SpriteComponent>(entity).visible = false;
    registry.get<TransformComponent>(entity).position = Origin(arrival.index, *arrival.map);
    auto& tilemap = registry.emplace<TilemapComponent>(entity);
    tilemap.mapPath = arrival.map->Meta().mapPath;
    tilemap.map = std::move(arrival.map);
    InstallTileColliders(registry, std::move(*arrival.colliders), entity);
    RebuildLivingObjects(world, entity, resources);
    loaded.push_back({arrival.index, entity, placed[arrival.index]});
    return &loaded.back();
}

// The map's model as this stream holds it, else read now and held by the caller alone; null when it does not load.
std::shared_ptr<tiled::MapRuntime> WorldStream::Model(std::size_t index)
{
    if (failed[index]) return nullptr;
    for (const LoadedWorldMap& map : loaded)
        if (map.index == index) return world.Registry().get<TilemapComponent>(map.entity).map;
    if (ahead && ahead->index == index) return ahead->map;
    std::optional<Arrival> read = Read(index);
    return read ? std::move(read->map) : nullptr;
}

// One slice a frame for the map ahead of need: reading it starts a map, its collider batches follow.
void WorldStream::LoadAhead(std::size_t index)
{
    if (!ahead)
    {
        if (index < file.maps.size()) ahead = Read(index);
        return;
    }
    const Progress progress = Advance(*ahead, kCollidersPerSlice);
    if (progress == Progress::More) return;
    if (progress == Progress::Done) Install(std::move(*ahead));
    ahead.reset();
}

void WorldStream::GiveUpAhead()
{
    if (ahead && ahead->colliders) DestroyTileColliders(world, *ahead->colliders);
    ahead.reset();
}

// At once: the map ahead of need is finished, any other read and finished in one go.
const LoadedWorldMap* WorldStream::Load(std::size_t index)
{
    std::optional<Arrival> arrival = ahead && ahead->index == index ? std::exchange(ahead, std::nullopt) : Read(index);
    if (!arrival || Advance(*arrival, std::numeric_limits<std::size_t>::max()) != Progress::Done) return nullptr;
    return Install(std::move(*arrival));
}

void WorldStream::Unload(std::size_t slot)
{
    Release(slot);
    UnloadUnusedMapTextures(resources, MapsInUse());
}

void WorldStream::Release(std::size_t slot)
{
    const ecs::Entity entity = loaded[slot].entity;
    if (auto* tilemap = world.Registry().try_get<TilemapComponent>(entity))
    {
        tilemap->map.reset();
        RebuildMapContents(world, entity, resources); // without a map: its colliders and living objects go
    }
    world.DestroyEntity(entity);
    loaded.erase(loaded.begin() + std::ptrdiff_t(slot));
}

bool WorldStream::IsLoaded(std::size_t index) const
{
    return std::any_of(loaded.begin(), loaded.end(), [&](const LoadedWorldMap& map) { return map.index == index; });
}

// The map's picture starts at its world place: an isometric map's origin lies right of its picture's left edge.
Vector2 WorldStream::Origin(std::size_t index, const tiled::MapRuntime& map) const
{
    const Rectangle own = tiled::MapBounds(map);
    return {(placed[index].x - own.x) / kPixelsPerUnit, (placed[index].y - own.y) / kPixelsPerUnit};
}

// Every map this stream holds, loaded or on its way in: their textures stay.
std::vector<const tiled::MapRuntime*> WorldStream::MapsInUse() const
{
    std::vector<const tiled::MapRuntime*> maps;
    for (const LoadedWorldMap& map : loaded)
        if (const auto* tilemap = world.Registry().try_get<TilemapComponent>(map.entity); tilemap && tilemap->map)
            maps.push_back(tilemap->map.get());
    if (ahead) maps.push_back(ahead->map.get());
    return maps;
}
