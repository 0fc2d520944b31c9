// asperite_animation_loader.h: loads an Aseprite JSON sprite sheet, files its image with the resource manager and
// gives an entity's animation component one looping clip per animation tag.
#pragma once

#include "animation/aseprite_sheet.h"
#include "ecs/components.h"
#include "platform/types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ResourceManager;

// The image a sheet names (its meta.image), as written: relative to the sheet's folder. Throws, as loading the sheet
// does, when the file is missing, too large or not a sheet's JSON.
std::string ReadSheetImageName(std::string_view jsonPath);

class AsperiteAnimationLoader
{
  public:
    // A tag of the loaded sheet: its name and the sheet frames it plays, in order.
    using PreparedTag = aseprite::SheetTag;

    explicit AsperiteAnimationLoader(ResourceManager& resources);

    // LoadFromJson, then LoadTo(sprite, animation, true), then AddAllAnimations.
    void ApplyAnimation(std::string_view jsonPath, SpriteComponent& sprite, AnimationComponent& animation);

    // Reads the sheet and loads its image under the JSON file's stem. On failure the previous sheet stays.
    void LoadFromJson(std::string_view jsonPath);
    // Like LoadFromJson, but reads the image from disk again even when its id is cached (live reload).
    void ReloadFromJson(std::string_view jsonPath);
    // The files of the loaded sheet, as LoadFromJson named them; empty before the first load.
    const std::string& JsonPath() const
    {
        return jsonPath;
    }
    const std::string& ImagePath() const
    {
        return imagePath;
    }

    // Binds the components (kept as pointers: they must outlive their use here) and resets playback.
    void LoadTo(SpriteComponent& sprite, AnimationComponent& animation, bool resetClips);

    // Adds the tag's clip to the bound animation, replacing a clip of the same name in place.
    void AddAnimationByTag(std::string_view tagName, bool makeRequested);
    void AddAllAnimations();

    // Makes the tag the requested clip and shows its first frame at once.
    void SetRequestedClip(std::string_view tagName, bool restart);

    bool HasTag(std::string_view tagName) const;
    std::vector<std::string> GetAvailableTags() const;
    AnimationClip BuildClipFromTag(std::string_view tagName) const;

  private:
    void ReadSheet(std::string_view jsonPath, bool readImageAgain);
    void EnsurePrepared() const;
    void EnsureSetup() const;
    const PreparedTag& FindTag(std::string_view tagName) const;

    ResourceManager& resources;
    SpriteComponent* boundSprite = nullptr;
    AnimationComponent* boundAnimation = nullptr;
    std::string jsonPath;
    std::string imagePath;
    std::string textureId;
    std::vector<Rectangle> frames;
    std::vector<float> frameDurations;
    std::vector<PreparedTag> preparedTags;
    std::unordered_map<std::string, std::size_t> tagIndex; // the first tag of a name wins
};
