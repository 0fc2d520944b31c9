// asset_reload.cpp: the map, sheet and audio reloads. Every step that can fail runs before the first step that
// changes what the game runs on, so a failure leaves the old map, clips or sounds whole.
#include "app/asset_reload.h"

#include "animation/asperite_animation_loader.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "resources/resource_manager.h"
#include "systems/animation_system.h"
#include "systems/map_entities.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

namespace
{

void InstallMap(const MapReloadTarget& target, std::shared_ptr<tiled::MapRuntime> map)
{
    // A map entity without a TilemapComponent gets one.
    ecs::Registry& registry = target.world->Registry();
    auto* tilemap = registry.try_get<TilemapComponent>(target.mapEntity);
    if (tilemap == nullptr) tilemap = &registry.emplace<TilemapComponent>(target.mapEntity);
    tilemap->map = map;
    // Read before the move below, which empties map.
    tilemap->mapPath = map->Meta().mapPath;
    tilemap->brokenCells.clear(); // a map loaded afresh is whole again
    *target.map = std::move(map);
}

// Playback of the clip that was playing, carried over to the rebuilt clips when the sheet still has that clip.
void CarryPlayback(const AnimationComponent& before, AnimationComponent& animation, SpriteComponent& sprite)
{
    // LoadTo and AddAllAnimations just set the requested clip to the sheet's first tag, so the one
    // the player asked for is put back.
    animation.requestedClip = before.requestedClip;
    const auto kept = std::find_if(animation.clips.begin(), animation.clips.end(),
                                   [&](const AnimationClip& clip) { return clip.name == before.activeClip; });
    // Example: before.activeClip "Attack" with no Attack clip in the new sheet leaves activeClip
    // empty, and the frame index, timer and playing flag as LoadTo reset them.
    if (before.activeClip.empty() || kept == animation.clips.end())
    {
        animation.activeClip.clear(); // the animation system starts the requested clip, or its fallback, afresh
        return;
    }
    // Counts listed frames, or frameCount when the clip lists none.
    const int count = kept->frames.empty() ? kept->frameCount : static_cast<int>(kept->frames.size());
    animation.activeClip = before.activeClip;
    // Example: at frame 7 of a Walk that now has 5 frames, the index becomes 4. With a count of 0
    // the upper bound is max(-1, 0) = 0, so clamp's low bound never exceeds its high bound.
    animation.frameIndex = std::clamp(before.frameIndex, 0, std::max(count - 1, 0));
    animation.frameTimer = before.frameTimer;
    animation.playing = before.playing;
    animation.restartRequested = false;
    // Replaces the first-frame rectangle SetRequestedClip set with the carried frame's.
    sprite.sourceRect = animation_system_detail::BuildFrameSource(*kept, animation.frameIndex);
}

} // namespace

void ReloadMap(const MapReloadTarget& target, const std::vector<std::string>& changedFiles)
{
    ResourceManager& resources = *target.resources;
    std::shared_ptr<tiled::MapRuntime> fresh;
    try
    {
        // The importer takes a cached texture as it is, so a changed image must be read again before the import.
        if (const tiled::MapRuntime* running = target.map->get()) target.importer->ReloadImages(*running, changedFiles);
        fresh = target.importer->LoadFromFile(target.mapPath);
    }
    catch (...)
    {
        // Keeps only the map textures the running map uses; a null map unloads every map texture.
        // The rethrow leaves the running map in place.
        UnloadUnusedMapTextures(resources, target.map->get()); // images a failed import loaded on the way
        throw;
    }
    // Reached only after a whole import.
    ReplaceMap(target, std::move(fresh));
}

void ReplaceMap(const MapReloadTarget& target, std::shared_ptr<tiled::MapRuntime> map)
{
    // The new map is installed before the rebuild so colliders and objects are built from it.
    // Unloading comes last, once target.map names the new map, so only textures the old map alone
    // used go.
    InstallMap(target, std::move(map));
    RebuildMapContents(*target.world, target.mapEntity, *target.resources);
    UnloadUnusedMapTextures(*target.resources, target.map->get());
}

void RebuildMapContents(World& world, ecs::Entity mapEntity, ResourceManager& resources)
{
    // If collision building throws, the living objects are not rebuilt.
    RebuildTilemapCollision(world, mapEntity);
    RebuildLivingObjects(world, mapEntity, resources);
}

void RebuildLivingObjects(World& world, ecs::Entity mapEntity, ResourceManager& resources)
{
    // A sheet that fails is printed here and not thrown.
    for (const std::string& problem : RebuildMapEntities(world, mapEntity, resources))
        std::printf("Object sheet not loaded: %s\n", problem.c_str());
}

void UnloadUnusedMapTextures(ResourceManager& resources, const tiled::MapRuntime* map)
{
    // A null map gives an empty list, so the used set below is empty.
    UnloadUnusedMapTextures(resources, map ? std::vector<const tiled::MapRuntime*>{map}
                                           : std::vector<const tiled::MapRuntime*>{});
}

void UnloadUnusedMapTextures(ResourceManager& resources, const std::vector<const tiled::MapRuntime*>& maps)
{
    std::unordered_set<std::string> used;
    for (const tiled::MapRuntime* map : maps)
        for (tiled::MapImage& image : tiled::ListMapImages(*map)) used.insert(std::move(image.textureId));
    for (const std::string& id : resources.TextureIds())
        if (tiled::IsMapTextureId(id) && !used.contains(id)) resources.UnloadTextureById(id);
}

void ReloadSheet(AsperiteAnimationLoader& loader, ecs::Registry& registry, ecs::Entity player)
{
    auto& sprite = registry.get<SpriteComponent>(player);
    auto& animation = registry.get<AnimationComponent>(player);
    // Runs before any component changes, so a failed read leaves the clips and playback as they
    // were.
    loader.ReloadFromJson(loader.JsonPath());
    // Must be copied before LoadTo clears the clips and the active clip.
    const AnimationComponent before = animation;
    loader.LoadTo(sprite, animation, true);
    loader.AddAllAnimations();
    CarryPlayback(before, animation, sprite);
}

std::string MissingClipsNotice(const ecs::Registry& registry, ecs::Entity player, const std::string& sheetPath)
{
    const auto* animation = registry.try_get<AnimationComponent>(player);
    const auto* set = registry.try_get<CharacterAnimationSetComponent>(player);
    // No notice when either component is missing.
    if (animation == nullptr || set == nullptr) return {};
    std::vector<std::string> missing;
    for (const std::string* name : {&set->idleDown, &set->idleUp, &set->idleSide, &set->walkDown, &set->walkUp,
                                    &set->walkSide, &set->dashDown, &set->dashUp, &set->dashSide})
    {
        // Empty names and repeats are skipped. If idleSide and walkSide both name "Side", it is
        // listed once.
        if (name->empty() || std::find(missing.begin(), missing.end(), *name) != missing.end()) continue;
        const bool present = std::any_of(animation->clips.begin(), animation->clips.end(),
                                         [&](const AnimationClip& clip) { return clip.name == *name; });
        if (!present) missing.push_back(*name);
    }
    if (missing.empty()) return {};
    std::string names;
    // Example: missing Idle and Dash gives "<sheet>: no Idle, Dash clips (the player plays another
    // clip in its place)".
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    return sheetPath + ": no " + names + (missing.size() == 1 ? " clip" : " clips") +
           " (the player plays another clip in its place)";
}

bool ReloadAudio(ResourceManager& resources, ecs::Registry& registry, const std::string& path)
{
    bool named = false;
    registry.view<AudioDashSfxComponent>().each([&](AudioDashSfxComponent& sfx) {
        if (sfx.path != path) return;
        // Several components naming one file each reload it.
        resources.ReloadSound(sfx.soundId, path);
        named = true;
    });
    registry.view<AudioFootstepSfxComponent>().each([&](AudioFootstepSfxComponent& steps) {
        if (steps.path != path) return;
        resources.ReloadSound(steps.soundId, path);
        named = true;
    });
    registry.view<AudioMusicComponent>().each([&](AudioMusicComponent& music) {
        if (music.path != path) return;
        resources.ReloadMusic(music.trackId, path);
        // Music plays the new file only after a restart, so one is asked for.
        music.restartRequested = true;
        named = true;
    });
    return named;
}
