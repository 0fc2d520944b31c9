// map_entities.cpp: the walk over a map's object layers, each living object's entity and its sheet.
#include "systems/map_entities.h"

#include "animation/asperite_animation_loader.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "systems/animation_system.h"
#include "tiled/map_paths.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/object_area.h"
#include "tiled/property_bag.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace
{

// What one rebuild shares while it walks the layers.
struct EntityBuild
{
    // The world, resources and map are borrowed for the rebuild only.
    World& world;
    ResourceManager& resources;
    const tiled::MapRuntime& map;
    tiled::MapProjection projection;
    Vector2 origin; // world units: the map entity's position
    // Output: each entity made so far, which becomes the map's objectEntities list.
    std::vector<ecs::Entity>& made;
    // Output: one line for each object whose sheet failed to load.
    std::vector<std::string>& problems;
};

// The sheet's clips on the entity, every one looping, playing `clip` (the first when the sheet lacks it).
void PlaySheet(AsperiteAnimationLoader& loader, const std::string& sheetPath, SpriteComponent& sprite,
               AnimationComponent& animation, MapObjectComponent& object)
{
    loader.ApplyAnimation(sheetPath, sprite, animation);
    // Every clip is forced to loop, whatever the sheet says.
    for (AnimationClip& clip : animation.clips) clip.loop = true;
    // The object's clip is requested only if the sheet has that tag; otherwise the one
    // ApplyAnimation chose stays.
    if (!object.clip.empty() && loader.HasTag(object.clip)) loader.SetRequestedClip(object.clip, true);
    // The clip actually requested is written back, so a later reload replays that same clip.
    object.clip = animation.requestedClip;
    object.imagePath = loader.ImagePath();
}

// The box the sprite fills, map pixels: the object's area, or for an object without one (a point) the frame's own
// size standing on the object's place.
Rectangle SpriteBox(const EntityBuild& build, const tiled::ObjectData& object, Vector2 offset,
                    const AnimationComponent& animation)
{
    const Rectangle area = tiled::ObjectBounds(build.projection, object, offset);
    // An area of at least 1x1 pixel is used as it is.
    if (area.width >= 1.0f && area.height >= 1.0f) return area;
    const AnimationClip* clip = animation_system_detail::FindClip(animation, animation.requestedClip);
    const Rectangle frame = clip ? animation_system_detail::BuildFrameSource(*clip, 0) : Rectangle{0, 0, 1, 1};
    const float width = std::max(std::abs(frame.width), 1.0f);
    const float height = std::max(std::abs(frame.height), 1.0f);
    // For a point object, abs and the 1-pixel minimum give a usable size even from a flipped or
    // empty frame. A point at (100,200) with a 32x48 frame gives the box (84,152,32,48), with its
    // bottom-centre on the point.
    return {area.x - 0.5f * width, area.y - height, width, height};
}

void MakeObjectEntity(const EntityBuild& build, const tiled::ObjectData& object, Vector2 offset,
                      const std::string& sheet)
{
    // The sheet path is resolved against the map file's folder.
    const std::string sheetPath = tiled::ResolvePath(tiled::ParentFolder(build.map.Meta().mapPath), sheet);
    SpriteComponent sprite;
    AnimationComponent animation;
    MapObjectComponent living{object.name, object.className, sheetPath, {}, {}};
    if (const std::string* clip = tiled::FindStringProperty(object.properties, "animation")) living.clip = *clip;
    // Any loader exception is recorded and the object is skipped before an entity exists, so no
    // partly built entity is left.
    try
    {
        AsperiteAnimationLoader loader(build.resources);
        PlaySheet(loader, sheetPath, sprite, animation, living);
    }
    catch (const std::exception& error)
    {
        build.problems.push_back(sheetPath + ": " + error.what());
        return;
    }
    const Rectangle box = SpriteBox(build, object, offset, animation);
    sprite.visible = object.visible;
    ecs::Registry& registry = build.world.Registry();
    // The three get<> calls below rely on CreateEntity having attached those components; the
    // animation and object components are added with emplace.
    const ecs::Entity entity = build.world.CreateEntity();
    // The box centre in map pixels is converted to world units and added to the map's origin; the
    // box above gives (100,176) before dividing by kPixelsPerUnit.
    registry.get<TransformComponent>(entity).position =
        build.origin +
        Vector2{(box.x + 0.5f * box.width) / kPixelsPerUnit, (box.y + 0.5f * box.height) / kPixelsPerUnit};
    registry.get<BoundsComponent>(entity).size = {box.width / kPixelsPerUnit, box.height / kPixelsPerUnit};
    registry.get<SpriteComponent>(entity) = std::move(sprite);
    registry.emplace<AnimationComponent>(entity) = std::move(animation);
    registry.emplace<MapObjectComponent>(entity) = std::move(living);
    build.made.push_back(entity);
}

// Hidden layers take their objects with them, as they take their colliders.
void WalkLayer(const EntityBuild& build, const tiled::LayerData& layer, Vector2 offset)
{
    // A hidden layer skips its whole subtree, children included.
    if (!layer.visible) return;
    // Offsets add up along the path, so an object is placed by the sum of its layer's and every
    // parent group's offset.
    offset = offset + layer.offset;
    for (const tiled::LayerData& child : layer.children) WalkLayer(build, child, offset);
    if (layer.type != tiled::LayerType::Object) return;
    for (const tiled::ObjectData& object : layer.objectLayer.objects)
    {
        // Objects not flagged alive are skipped.
        if (!object.runtimeFlags.alive) continue;
        MakeObjectEntity(build, object, offset, *tiled::FindStringProperty(object.properties, "sheet"));
    }
}

bool Names(const std::vector<std::string>& files, const MapObjectComponent& object)
{
    // An object matches if the changed list names either its sheet or its image.
    return std::find(files.begin(), files.end(), object.sheetPath) != files.end() ||
           std::find(files.begin(), files.end(), object.imagePath) != files.end();
}

} // namespace

std::vector<std::string> RebuildMapEntities(World& world, ecs::Entity mapEntity, ResourceManager& resources)
{
    // Returns no problem lines if the entity is invalid or has no TilemapComponent.
    if (!world.IsValid(mapEntity)) return {};
    auto* tilemap = world.Registry().try_get<TilemapComponent>(mapEntity);
    if (tilemap == nullptr) return {};
    // The list is emptied before the destroys, so the component never keeps handles to destroyed
    // entities.
    const std::vector<ecs::Entity> old = std::exchange(tilemap->objectEntities, {});
    const std::shared_ptr<tiled::MapRuntime> map = tilemap->map; // held: destroying and making entities may move
                                                                 // the component in its storage
    for (const ecs::Entity entity : old) world.DestroyEntity(entity);
    if (!map) return {};

    const Vector2 origin = world.Registry().get<TransformComponent>(mapEntity).position;
    std::vector<ecs::Entity> made;
    std::vector<std::string> problems;
    const EntityBuild build{world, resources, *map, tiled::MakeMapProjection(map->Meta()), origin, made, problems};
    for (const tiled::LayerData& layer : map->Layers()) WalkLayer(build, layer, {0.0f, 0.0f});
    // The component is looked up again because creating entities may have moved it.
    world.Registry().get<TilemapComponent>(mapEntity).objectEntities = std::move(made);
    return problems;
}

bool ReloadObjectSheets(ecs::Registry& registry, ResourceManager& resources,
                        const std::vector<std::string>& changedFiles)
{
    bool named = false;
    registry.view<MapObjectComponent, SpriteComponent, AnimationComponent>().each(
        [&](MapObjectComponent& object, SpriteComponent& sprite, AnimationComponent& animation) {
            if (!Names(changedFiles, object)) return;
            named = true;
            AsperiteAnimationLoader loader(resources);
            loader.ReloadFromJson(object.sheetPath); // reads the image again too, before anything changes
            // The sprite and object are copies of the current state, so the copy keeps fields such
            // as visibility. If PlaySheet throws, this entity's components are left untouched.
            SpriteComponent freshSprite = sprite;
            // A fresh AnimationComponent drops the old clips, so playback restarts from the first
            // frame.
            AnimationComponent freshAnimation;
            MapObjectComponent freshObject = object;
            PlaySheet(loader, object.sheetPath, freshSprite, freshAnimation, freshObject);
            sprite = std::move(freshSprite);
            animation = std::move(freshAnimation);
            object = std::move(freshObject);
        });
    return named;
}

std::vector<std::string> ObjectSheetFiles(const ecs::Registry& registry)
{
    std::vector<std::string> files;
    registry.view<const MapObjectComponent>().each([&](const MapObjectComponent& object) {
        // Each path is added only once: two objects that share a sheet add it a single time.
        for (const std::string* file : {&object.sheetPath, &object.imagePath})
            if (std::find(files.begin(), files.end(), *file) == files.end()) files.push_back(*file);
    });
    return files;
}
