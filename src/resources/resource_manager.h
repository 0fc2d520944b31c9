// resource_manager.h: the process-wide owner of every texture, sound and music stream, filed under string ids.
// Callers borrow pointers and references into the caches; only this manager loads and unloads.
#pragma once

#include "platform/audio.h"
#include "platform/types.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ResourceManager
{
  public:
    // The fallback texture under kMissingTextureId, loaded by the constructor from kMissingTexturePath.
    static constexpr std::string_view kMissingTextureId = "missing_texture";
    static constexpr std::string_view kMissingTexturePath = "../assets/missing_texture.png";

    // The one instance, built on first use; the first call needs an open window for the fallback texture.
    static ResourceManager& Instance();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Returns the texture cached under `id`, or loads `path` under it; throws when the file cannot be loaded.
    Texture& LoadTexture(std::string_view id, std::string_view path);
    // The same, with every pixel of colour `key` made fully transparent; cache it under an id of its own, apart
    // from the unkeyed file.
    Texture& LoadTextureWithColorKey(std::string_view id, std::string_view path, Color key);
    Texture* GetTexture(std::string_view id);
    const Texture* GetTexture(std::string_view id) const;
    Texture& RequireTexture(std::string_view id); // throws "Texture not found: <id>"
    const Texture& RequireTexture(std::string_view id) const;
    bool HasTexture(std::string_view id) const;
    void UnloadTextureById(std::string_view id);
    // Reads the file again under `id` (with `key` made transparent when given), keeping the cached entry and every
    // reference to it in place; throws the load error and keeps the old texture when the new file does not load.
    Texture& ReloadTexture(std::string_view id, std::string_view path, std::optional<Color> key = std::nullopt);
    std::vector<std::string> TextureIds() const;

    // Returns the sound cached under `id`, or loads `path` under it; a file that fails caches an empty sound.
    Sound& LoadSound(std::string_view id, std::string_view path);
    Sound* GetSound(std::string_view id);
    const Sound* GetSound(std::string_view id) const;
    Sound& RequireSound(std::string_view id); // throws "Sound not found: <id>"
    const Sound& RequireSound(std::string_view id) const;
    bool HasSound(std::string_view id) const;
    void UnloadSoundById(std::string_view id);
    // Replaces a cached sound with the file read again. When the file does not decode whole, keeps the old one and
    // throws std::runtime_error with the reason alone (SoundFileProblem): the caller names the file.
    // An id not cached yet is only checked: its first play loads it.
    void ReloadSound(std::string_view id, std::string_view path);

    // Returns the music cached under `id`, or opens `path` under it; a file that fails caches an empty stream.
    Music& LoadMusic(std::string_view id, std::string_view path);
    Music* GetMusic(std::string_view id);
    const Music* GetMusic(std::string_view id) const;
    Music& RequireMusic(std::string_view id); // throws "Music not found: <id>"
    const Music& RequireMusic(std::string_view id) const;
    bool HasMusic(std::string_view id) const;
    void UnloadMusicById(std::string_view id);
    // Like ReloadSound; the replaced stream stops, so whoever plays the track starts it again.
    void ReloadMusic(std::string_view id, std::string_view path);

    // How many entries each cache holds (the fallback texture counts).
    struct Counts
    {
        std::size_t textures = 0;
        std::size_t sounds = 0;
        std::size_t music = 0;
    };
    Counts CachedCounts() const;

    // Refills every cached stream's buffers, playing or not; call once per frame.
    void UpdateMusicStreams();
    // Releases music, then sounds, then textures (the fallback too); the manager stays usable afterwards.
    void UnloadAll();

  private:
    ResourceManager();
    ~ResourceManager();

    // Transparent hashing lets string_view ids look up without building a std::string.
    struct IdHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const noexcept
        {
            return std::hash<std::string_view>{}(id);
        }
    };
    template <typename T> using Cache = std::unordered_map<std::string, T, IdHash, std::equal_to<>>;

    Cache<Texture> textures;
    Cache<Sound> sounds;
    Cache<Music> musicTracks;
};
