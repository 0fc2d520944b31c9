// asperite_animation_loader.cpp: the file and texture side of sprite-sheet loading; the JSON itself is read by
// aseprite_sheet.
#include "animation/asperite_animation_loader.h"

#include "resources/resource_manager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
// A sheet is a few kilobytes; anything this large is no export.
constexpr std::uintmax_t kMaxSheetBytes = std::uintmax_t{64} << 20;

// Only a regular file is read, and no more of it than its size: a pipe would block the game and a device such as
// /dev/zero would never end.
nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& path)
{
    // The error_code overloads keep filesystem failures from throwing their own exception type, so
    // each failure leaves as the runtime_error below. is_regular_file is false for a missing path,
    // a folder, a pipe or a device.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("Failed to open Aseprite JSON: " + path.string());
    // Without this check a failed size lookup would size the buffer from a bad value.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw std::runtime_error("Failed to open Aseprite JSON: " + path.string());
    if (size > kMaxSheetBytes)
        throw std::runtime_error("Failed to open Aseprite JSON: " + path.string() + ": larger than 64 MiB");
    std::ifstream stream(path, std::ios::binary);
    // The buffer is sized from the size checked above. If the file shrank before the read, read()
    // reads fewer bytes and fails, and the throw below fires instead of parsing a half-filled
    // buffer.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!stream.read(text.data(), static_cast<std::streamsize>(size)))
        throw std::runtime_error("Failed to open Aseprite JSON: " + path.string());
    return aseprite::ParseSheet(text, path.string());
}
} // namespace

// Parses the whole sheet only to return meta.image, not joined to any folder, and touches no
// loader state.
std::string ReadSheetImageName(std::string_view jsonPath)
{
    return aseprite::ReadImage(ReadJsonFile(std::filesystem::path(jsonPath)));
}

AsperiteAnimationLoader::AsperiteAnimationLoader(ResourceManager& resources) : resources(resources)
{
}

void AsperiteAnimationLoader::ApplyAnimation(std::string_view path, SpriteComponent& sprite,
                                             AnimationComponent& animation)
{
    // This order is required. LoadTo needs a read sheet (EnsurePrepared), and AddAllAnimations
    // needs the components LoadTo binds (EnsureSetup).
    LoadFromJson(path);
    LoadTo(sprite, animation, true);
    AddAllAnimations();
}

void AsperiteAnimationLoader::LoadFromJson(std::string_view path)
{
    ReadSheet(path, false);
}

void AsperiteAnimationLoader::ReloadFromJson(std::string_view path)
{
    ReadSheet(path, true);
}

void AsperiteAnimationLoader::ReadSheet(std::string_view path, bool readImageAgain)
{
    const std::filesystem::path file(path);
    // Everything that can throw is read first, and no member changes until the texture loads.
    const nlohmann::ordered_json root = ReadJsonFile(file);
    aseprite::SheetFrames sheet = aseprite::ReadFrames(root);
    // The image path is joined to the JSON's folder. For "assets/player.json" naming "player.png",
    // image is "assets/player.png" and the texture id below is "player".
    std::string image = (file.parent_path() / aseprite::ReadImage(root)).string();
    std::string stem = file.stem().string();
    std::vector<PreparedTag> tags = aseprite::ReadTags(root, static_cast<int>(sheet.rects.size()), stem);
    // The image last: a reload replaces the cached texture in place, so only a sheet that read whole may do so.
    if (readImageAgain) resources.ReloadTexture(stem, image);
    else resources.LoadTexture(stem, image);

    // Everything was read: only now replace the previous sheet, so a failure above leaves it whole.
    jsonPath = path;
    imagePath = std::move(image);
    textureId = std::move(stem);
    frames = std::move(sheet.rects);
    frameDurations = std::move(sheet.durations);
    preparedTags = std::move(tags);
    tagIndex.clear();
    // try_emplace keeps the first index for a repeated name. With tags Idle, Run, Idle, "Idle"
    // maps to 0 and the third tag cannot be reached by name.
    for (std::size_t i = 0; i < preparedTags.size(); ++i) tagIndex.try_emplace(preparedTags[i].name, i);
}

void AsperiteAnimationLoader::LoadTo(SpriteComponent& sprite, AnimationComponent& animation, bool resetClips)
{
    // Throws before binding when no sheet is loaded, so the old pointers stay.
    EnsurePrepared();
    boundSprite = &sprite;
    boundAnimation = &animation;
    sprite.textureId = textureId;
    // With resetClips false, the existing clips and the requested clip stay. In both cases the
    // active clip is dropped and playback restarts from frame 0.
    if (resetClips)
    {
        animation.clips.clear();
        animation.requestedClip.clear();
    }
    animation.activeClip.clear();
    animation.frameIndex = 0;
    animation.frameTimer = 0.0f;
    animation.restartRequested = false;
    animation.playing = true;
}

void AsperiteAnimationLoader::AddAnimationByTag(std::string_view tagName, bool makeRequested)
{
    EnsureSetup();
    // The clip is built before clips is touched, so an unknown tag throws from FindTag and leaves
    // clips as they were.
    AnimationClip clip = BuildClipFromTag(tagName);
    std::vector<AnimationClip>& clips = boundAnimation->clips;
    const auto existing =
        std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& held) { return held.name == tagName; });
    if (existing != clips.end())
        *existing = std::move(clip);
    else
        clips.push_back(std::move(clip));
    // When this leaves exactly one clip (the first added, or the only one replaced), it becomes
    // the requested clip with a restart, even with makeRequested false.
    if (makeRequested || clips.size() == 1) SetRequestedClip(tagName, true);
}

void AsperiteAnimationLoader::AddAllAnimations()
{
    EnsureSetup();
    // Only tag 0, the first in sheet order, is requested with a restart; the rest only add clips.
    for (std::size_t i = 0; i < preparedTags.size(); ++i) AddAnimationByTag(preparedTags[i].name, i == 0);
}

void AsperiteAnimationLoader::SetRequestedClip(std::string_view tagName, bool restart)
{
    EnsureSetup();
    // Checked before any field changes, so an unknown tag leaves the animation and sprite
    // untouched.
    if (!HasTag(tagName)) throw std::runtime_error("Aseprite tag not found: " + std::string(tagName));
    AnimationClip clip = BuildClipFromTag(tagName);
    boundAnimation->requestedClip = tagName;
    boundAnimation->playing = true;
    if (restart)
    {
        boundAnimation->restartRequested = true;
        boundAnimation->frameIndex = 0;
        boundAnimation->frameTimer = 0.0f;
    }
    // An empty clip leaves sourceRect as it was.
    if (!clip.frames.empty()) boundSprite->sourceRect = clip.frames.front();
}

bool AsperiteAnimationLoader::HasTag(std::string_view tagName) const
{
    // A std::string is built because the map's keys are std::string and it declares no transparent
    // hash for string_view lookup.
    return tagIndex.contains(std::string(tagName));
}

std::vector<std::string> AsperiteAnimationLoader::GetAvailableTags() const
{
    // Before any load this throws rather than returning an empty list.
    EnsurePrepared();
    std::vector<std::string> names;
    names.reserve(preparedTags.size());
    for (const PreparedTag& tag : preparedTags) names.push_back(tag.name);
    return names;
}

AnimationClip AsperiteAnimationLoader::BuildClipFromTag(std::string_view tagName) const
{
    EnsurePrepared();
    return aseprite::BuildClip(frames, frameDurations, FindTag(tagName));
}

void AsperiteAnimationLoader::EnsurePrepared() const
{
    // A loaded sheet with no frames also fails this check.
    if (frames.empty() || textureId.empty())
        throw std::runtime_error("AsperiteAnimationLoader is not prepared. Call LoadFromJson() first.");
}

void AsperiteAnimationLoader::EnsureSetup() const
{
    EnsurePrepared();
    // Only LoadTo sets these pointers.
    if (!boundSprite || !boundAnimation)
        throw std::runtime_error("AsperiteAnimationLoader is not bound. Call Setup() first.");
}

const AsperiteAnimationLoader::PreparedTag& AsperiteAnimationLoader::FindTag(std::string_view tagName) const
{
    const auto found = tagIndex.find(std::string(tagName));
    if (found == tagIndex.end()) throw std::runtime_error("Aseprite tag not found: " + std::string(tagName));
    // The index stays valid because ReadSheet replaces preparedTags and tagIndex together.
    return preparedTags[found->second];
}
