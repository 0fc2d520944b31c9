// state_dump.cpp: reads the components, the map and the audio state into the JSON of --dump-state.
#include "app/state_dump.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "tiled/map_runtime.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>

namespace
{

// Any value outside the listed states falls through to "Unknown", so the function still returns a
// name.
const char* StateName(CharacterState state)
{
    switch (state)
    {
    case CharacterState::Idle: return "Idle";
    case CharacterState::Walk: return "Walk";
    case CharacterState::Dash: return "Dash";
    }
    return "Unknown";
}

// This uses the same fallback as StateName for an unlisted direction.
const char* FacingName(CharacterFacingDirection facing)
{
    switch (facing)
    {
    case CharacterFacingDirection::Down: return "Down";
    case CharacterFacingDirection::Up: return "Up";
    case CharacterFacingDirection::Left: return "Left";
    case CharacterFacingDirection::Right: return "Right";
    }
    return "Unknown";
}

// The walk recurses into each layer's children: a group holding two tile layers adds 3 to
// layersTotal. A tile with gid 0 is an empty cell and is not counted, in plain tile lists and in
// chunks alike.
void CountLayers(const std::vector<tiled::LayerData>& layers, MapCounts& counts)
{
    for (const tiled::LayerData& layer : layers)
    {
        ++counts.layersTotal;
        for (const tiled::TileInstance& tile : layer.tileLayer.tiles) counts.tiles += tile.gid != 0;
        for (const tiled::ChunkData& chunk : layer.tileLayer.chunks)
            for (const tiled::TileInstance& tile : chunk.tiles) counts.tiles += tile.gid != 0;
        counts.objects += static_cast<long long>(layer.objectLayer.objects.size());
        CountLayers(layer.children, counts);
    }
}

// An entity that is no longer valid gives null. The transform and sprite are read with get, so the
// player must have both. Every other part is optional and shows as null when missing.
nlohmann::ordered_json PlayerJson(const ecs::Registry& registry, ecs::Entity player)
{
    if (!registry.valid(player)) return nullptr;
    nlohmann::ordered_json json;
    const auto& transform = registry.get<TransformComponent>(player);
    // Position is written in world units as the transform holds it, unlike the rounded pixel
    // values of colliders and entities.
    json["position"] = {transform.position.x, transform.position.y};

    const auto* body = registry.try_get<Rigidbody2DComponent>(player);
    if (body && body->bodyId)
    {
        const b2Vec2 velocity = body->bodyId->GetLinearVelocity();
        json["velocity"] = {velocity.x, velocity.y};
    }
    else json["velocity"] = nullptr;

    const auto* character = registry.try_get<CharacterStateComponent>(player);
    json["state"] = character ? nlohmann::ordered_json(StateName(character->state)) : nullptr;
    json["facing"] = character ? nlohmann::ordered_json(FacingName(character->facing)) : nullptr;
    json["flipX"] = registry.get<SpriteComponent>(player).flipX;

    const auto* animation = registry.try_get<AnimationComponent>(player);
    json["requestedClip"] = animation ? nlohmann::ordered_json(animation->requestedClip) : nullptr;
    json["activeClip"] = animation ? nlohmann::ordered_json(animation->activeClip) : nullptr;
    json["frameIndex"] = animation ? nlohmann::ordered_json(animation->frameIndex) : nullptr;

    const auto* health = registry.try_get<HealthComponent>(player);
    json["health"] = health ? nlohmann::ordered_json(health->current) : nullptr;
    json["deaths"] = health ? nlohmann::ordered_json(health->deaths) : nullptr;
    return json;
}

// A hundredth of a pixel: finer than any map places a collider, and coarse enough to hide the float noise of the
// unit conversion.
double RoundPixels(float worldUnits)
{
    // Units become pixels first, then are rounded to two decimals: 12.3456 pixels is written as
    // 12.35.
    return std::round(double(worldUnits) * kPixelsPerUnit * 100.0) / 100.0;
}

// The collider's corners as [[x, y], ...] in world pixels: its outline, or its box clockwise from the top left.
nlohmann::ordered_json ColliderCorners(const TransformComponent& transform, const ColliderPolygonComponent* outline,
                                       Rectangle box)
{
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    if (outline != nullptr && outline->count >= 2) // an edge lists its two ends
    {
        // Vertices are offsets from the transform's position. The loop stops at count or at the
        // end of the stored vertices, whichever comes first.
        for (std::size_t i = 0; i < outline->count && i < outline->vertices.size(); ++i)
        {
            const Vector2 corner = transform.position + outline->vertices[i];
            corners.push_back({RoundPixels(corner.x), RoundPixels(corner.y)});
        }
        return corners;
    }
    // The corners are given in the y-down screen frame: top-left, top-right, bottom-right,
    // bottom-left.
    corners.push_back({RoundPixels(box.x), RoundPixels(box.y)});
    corners.push_back({RoundPixels(box.x + box.width), RoundPixels(box.y)});
    corners.push_back({RoundPixels(box.x + box.width), RoundPixels(box.y + box.height)});
    corners.push_back({RoundPixels(box.x), RoundPixels(box.y + box.height)});
    return corners;
}

// Every tile collider as [x, y, width, height] in world pixels (top-left corner), its corners and its sensor flag,
// in creation order, so automation can check collision without a physics query.
void AddColliderBoxes(const ecs::Registry& registry, const TilemapComponent* tilemap, nlohmann::ordered_json& json)
{
    // The three arrays run in parallel, so entry i of each describes the same collider. They are
    // present and empty when there is no tilemap.
    json["colliderBoxes"] = nlohmann::ordered_json::array();
    json["colliderPolygons"] = nlohmann::ordered_json::array();
    json["colliderTriggers"] = nlohmann::ordered_json::array();
    if (tilemap == nullptr) return;
    for (const ecs::Entity collider : tilemap->colliderEntities)
    {
        if (!registry.valid(collider)) continue;
        const auto* transform = registry.try_get<TransformComponent>(collider);
        const auto* bounds = registry.try_get<BoundsComponent>(collider);
        const auto* box = registry.try_get<BoxColliderComponent>(collider);
        // A collider lacking any of the three components is left out of all three arrays, which
        // keeps them aligned.
        if (!transform || !bounds || !box) continue;
        // The world box is computed from the transform, bounds and box collider together, then
        // rounded field by field into pixels.
        const Rectangle r = SpatialUtils::ComputeColliderWorldBox(*transform, *bounds, *box);
        json["colliderBoxes"].push_back({RoundPixels(r.x), RoundPixels(r.y), RoundPixels(r.width), RoundPixels(r.height)});
        json["colliderPolygons"].push_back(
            ColliderCorners(*transform, registry.try_get<ColliderPolygonComponent>(collider), r));
        json["colliderTriggers"].push_back(box->isSensor);
    }
}

nlohmann::ordered_json MapJson(const GameStateSnapshot& snapshot)
{
    // With no map loaded, the whole map object is null.
    if (!snapshot.map) return nullptr;
    const MapCounts counts = CountMap(*snapshot.map);
    const auto* tilemap = snapshot.registry->try_get<TilemapComponent>(snapshot.mapEntity);
    nlohmann::ordered_json json;
    json["path"] = snapshot.map->Meta().mapPath;
    json["layers"] = counts.layers;
    json["layersTotal"] = counts.layersTotal;
    json["tilesets"] = counts.tilesets;
    json["tiles"] = counts.tiles;
    json["objects"] = counts.objects;
    // This counts every listed collider entity, including any that the arrays below leave out, so
    // it can exceed their length.
    json["colliders"] = tilemap ? tilemap->colliderEntities.size() : 0;
    json["brokenTiles"] = tilemap ? tilemap->brokenCells.size() : 0;
    AddColliderBoxes(*snapshot.registry, tilemap, json);
    return json;
}

nlohmann::ordered_json EventJson(const TriggerEvent& event)
{
    const SensorComponent& source = event.source;
    // Any event type other than Enter is written as "exit", and an object id of 0 is written as
    // null.
    return {{"frame", event.frame},
            {"type", event.type == TriggerEventType::Enter ? "enter" : "exit"},
            {"map", source.mapFile},
            {"object", source.objectName},
            {"id", source.objectId != 0 ? nlohmann::ordered_json(source.objectId) : nlohmann::ordered_json(nullptr)},
            {"class", source.className}};
}

nlohmann::ordered_json CameraJson(const Camera2D& camera)
{
    // Target, offset and zoom are written as the Camera2D holds them, with no conversion.
    return {{"target", {camera.target.x, camera.target.y}},
            {"offset", {camera.offset.x, camera.offset.y}},
            {"zoom", camera.zoom}};
}

// The map objects come alive, in the order they were made: where each stands (world pixels, its centre) and what
// it plays.
nlohmann::ordered_json EntitiesJson(const ecs::Registry& registry)
{
    nlohmann::ordered_json entities = nlohmann::ordered_json::array();
    // Only entities with a map object, transform and animation component are listed.
    std::vector<ecs::Entity> made =
        registry.view<const MapObjectComponent, const TransformComponent, const AnimationComponent>().entities();
    std::reverse(made.begin(), made.end()); // views walk their entities newest first
    for (const ecs::Entity entity : made)
    {
        const auto& object = registry.get<MapObjectComponent>(entity);
        const Vector2 position = registry.get<TransformComponent>(entity).position;
        const auto& animation = registry.get<AnimationComponent>(entity);
        // The clip is the one playing, or the MapObjectComponent's own clip while no clip is
        // active.
        entities.push_back({{"name", object.name},
                            {"class", object.className},
                            {"position", {RoundPixels(position.x), RoundPixels(position.y)}},
                            {"clip", animation.activeClip.empty() ? object.clip : animation.activeClip},
                            {"frameIndex", animation.frameIndex}});
    }
    return entities;
}

}  // namespace

MapCounts CountMap(const tiled::MapRuntime& map)
{
    MapCounts counts;
    // layers counts only top-level layers, while CountLayers adds nested ones into layersTotal and
    // fills the tile and object counts.
    counts.layers = static_cast<int>(map.Layers().size());
    counts.tilesets = static_cast<int>(map.Tilesets().size());
    CountLayers(map.Layers(), counts);
    return counts;
}

nlohmann::ordered_json BuildStateDump(const GameStateSnapshot& snapshot)
{
    // ordered_json keeps keys in insertion order, so the dump's fields appear in the order written
    // here.
    nlohmann::ordered_json state;
    state["frames"] = snapshot.frames;
    // The snapshot's registry is dereferenced without a check, so it must be set.
    state["player"] = PlayerJson(*snapshot.registry, snapshot.player);
    state["map"] = MapJson(snapshot);
    state["audio"] = {{"initialized", snapshot.audioInitialized}, {"currentTrack", snapshot.currentTrack}};
    state["ui"] = {{"guiFontLoaded", snapshot.guiFontLoaded}};
    state["reloads"] = {
        {"map", snapshot.reloads.map}, {"sheet", snapshot.reloads.sheet}, {"audio", snapshot.reloads.audio}};
    // Empty strings become null, so a reader can tell "no notice" and "no world" by type.
    state["notice"] =
        snapshot.notice.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(snapshot.notice);
    state["camera"] = CameraJson(snapshot.camera);
    state["world"] =
        snapshot.worldPath.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(snapshot.worldPath);
    state["loadedMaps"] = snapshot.loadedMaps;
    state["entities"] = EntitiesJson(*snapshot.registry);
    state["events"] = nlohmann::ordered_json::array();
    // Without an event list, the array stays empty rather than null.
    if (snapshot.events != nullptr)
        for (const TriggerEvent& event : *snapshot.events) state["events"].push_back(EventJson(event));
    return state;
}
