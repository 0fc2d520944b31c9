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
#include <unordered_set>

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
        if (placed[i].width <= 0.0f || placed[i].height <= 0.0f) Load(i); // learns its size
}

// The textures stay: what replaces the world (a map a door leads out to) may use them, and it unloads the rest.
WorldStream::~WorldStream()
{
    while (!loaded.empty()) Release(loaded.size() - 1);
}

void WorldStream::Update(Rectangle view)
{
    const Rectangle need = Grown(view, 1.0f, 1.0f);
    const Rectangle ahead = Grown(view, 2.0f, 2.0f);
    const Rectangle keep = Grown(view, 3.0f, 3.0f);
    for (std::size_t slot = loaded.size(); slot-- > 0;)
        if (!Overlaps(loaded[slot].bounds, keep)) Unload(slot);
    const Vector2 centre{view.x + 0.5f * view.width, view.y + 0.5f * view.height};
    std::size_t nearest = file.maps.size();
    float nearestDistance = 0.0f;
    for (std::size_t i = 0; i < file.maps.size(); ++i)
    {
        if (failed[i] || !Overlaps(placed[i], ahead) || IsLoaded(i)) continue;
        if (Overlaps(placed[i], need))
        {
            Load(i);
            continue;
        }
        const float distance = DistanceSquared(placed[i], centre);
        if (nearest == file.maps.size() || distance < nearestDistance) nearest = i, nearestDistance = distance;
    }
    if (nearest != file.maps.size()) Load(nearest);
}

std::optional<Vector2> WorldStream::StartSpawn()
{
    std::optional<Vector2> first;
    for (std::size_t i = 0; i < file.maps.size(); ++i)
    {
        const LoadedWorldMap* map = LoadByPath(file.maps[i].path);
        if (map == nullptr) continue;
        const std::vector<tiled::SpawnPoint> spawns =
            tiled::FindSpawnPoints(*world.Registry().get<TilemapComponent>(map->entity).map);
        const Vector2 origin = world.Registry().get<TransformComponent>(map->entity).position;
        const auto toWorld = [&](Vector2 pixels) {
            return origin + Vector2{pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
        };
        if (const tiled::SpawnPoint* start = tiled::FindSpawnPoint(spawns, "start")) return toWorld(start->position);
        if (!first && !spawns.empty()) first = toWorld(spawns.front().position);
    }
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

const LoadedWorldMap* WorldStream::Load(std::size_t index)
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
        return nullptr;
    }
    placed[index] = Placed(file.maps[index], map.get());
    const Rectangle own = tiled::MapBounds(*map);
    const ecs::Entity entity = world.CreateEntity();
    ecs::Registry& registry = world.Registry();
    registry.get<SpriteComponent>(entity).visible = false;
    // The map's picture starts at its world place: an isometric map's origin lies right of its picture's left edge.
    registry.get<TransformComponent>(entity).position = {(placed[index].x - own.x) / kPixelsPerUnit,
                                                         (placed[index].y - own.y) / kPixelsPerUnit};
    auto& tilemap = registry.emplace<TilemapComponent>(entity);
    tilemap.map = map;
    tilemap.mapPath = map->Meta().mapPath;
    try
    {
        RebuildMapContents(world, entity, resources);
    }
    catch (const std::exception& error)
    {
        world.DestroyEntity(entity);
        failed[index] = true;
        std::printf("World map not loaded: %s: %s\n", file.maps[index].path.c_str(), error.what());
        return nullptr;
    }
    loaded.push_back({index, entity, placed[index]});
    return &loaded.back();
}

void WorldStream::Unload(std::size_t slot)
{
    Release(slot);
    std::vector<const tiled::MapRuntime*> still;
    for (const LoadedWorldMap& map : loaded)
        if (const auto* tilemap = world.Registry().try_get<TilemapComponent>(map.entity); tilemap && tilemap->map)
            still.push_back(tilemap->map.get());
    UnloadUnusedMapTextures(resources, still);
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
