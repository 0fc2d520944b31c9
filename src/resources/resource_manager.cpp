// resource_manager.cpp: the three id-keyed caches and their load, lookup and unload rules.
#include "resources/resource_manager.h"

#include "platform/core.h"

#include <stdexcept>

namespace
{

std::runtime_error MakeLoadError(std::string_view kind, std::string_view path)
{
    // The message names the kind and path, for example "Failed to load texture: a.png".
    return std::runtime_error("Failed to load " + std::string(kind) + ": " + std::string(path));
}

std::runtime_error MakeNotFoundError(std::string_view kind, std::string_view id)
{
    return std::runtime_error(std::string(kind) + " not found: " + std::string(id));
}

template <typename Map> auto* Find(Map& cache, std::string_view id)
{
    const auto it = cache.find(id);
    // Returns a pointer to the stored value or nullptr; the transparent hash and std::equal_to<>
    // let find take the string_view without building a std::string, and the pointer stays valid
    // until that entry is erased, since unordered_map keeps its elements in place on rehash.
    return it == cache.end() ? nullptr : &it->second;
}

template <typename Map> auto& Require(Map& cache, std::string_view id, std::string_view kind)
{
    auto* entry = Find(cache, id);
    // A missing id throws with the kind and id, for example "Texture not found: hero".
    if (entry == nullptr) throw MakeNotFoundError(kind, id);
    return *entry;
}

// Removes the entry after `release` has freed its handle; an id that is not cached is no error.
template <typename Map, typename Release> void Unload(Map& cache, std::string_view id, Release release)
{
    const auto it = cache.find(id);
    if (it == cache.end()) return;
    // The handle is released before the entry is erased; erasing alone would drop the struct
    // without unloading what it holds.
    release(it->second);
    cache.erase(it);
}

// The file with every pixel of colour `key` made fully transparent; an empty texture when it does not load.
Texture ReadKeyedTexture(const std::string& fileName, Color key)
{
    Image image = LoadImage(fileName.c_str());
    // Only pixels exactly equal to `key` become transparent black.
    ImageColorReplace(&image, key, Color{0, 0, 0, 0});
    const Texture texture = LoadTextureFromImage(image);
    // The CPU image is freed right after upload; the caller checks texture.id for failure.
    UnloadImage(image);
    return texture;
}

void ReleaseMusic(Music& music)
{
    // The stream stops before it is unloaded, so nothing is still playing from freed data.
    StopMusicStream(music);
    UnloadMusicStream(music);
}

void ReleaseSound(Sound& sound)
{
    UnloadSound(sound);
}
void ReleaseTexture(Texture& texture)
{
    UnloadTexture(texture);
}

} // namespace

ResourceManager& ResourceManager::Instance()
{
    // A constructor that throws leaves no instance behind, so the next call tries again.
    static ResourceManager instance;
    return instance;
}

ResourceManager::ResourceManager()
{
    // If the fallback file fails to load, LoadTexture throws out of the constructor and no manager
    // is built.
    LoadTexture(kMissingTextureId, kMissingTexturePath);
}

ResourceManager::~ResourceManager()
{
    // As a function-local static this runs at program exit, releasing whatever is still cached.
    UnloadAll();
}

//------------------------------------------------------------------------------------------------------------------
// Textures
//------------------------------------------------------------------------------------------------------------------

Texture& ResourceManager::LoadTexture(std::string_view id, std::string_view path)
{
    // A cached id wins: a second call with a different path returns the first texture and never
    // reads the new file.
    if (Texture* cached = GetTexture(id)) return *cached;
    const std::string fileName(path);
    const Texture texture = ::LoadTexture(fileName.c_str());
    // A texture id of 0 marks a failed load; throwing before emplace keeps failed files out of the
    // cache.
    if (texture.id == 0) throw MakeLoadError("texture", path);
    // The reference points at the stored element, which stays put through later inserts.
    return textures.emplace(std::string(id), texture).first->second;
}

Texture& ResourceManager::LoadTextureWithColorKey(std::string_view id, std::string_view path, Color key)
{
    if (Texture* cached = GetTexture(id)) return *cached;
    // This shares the texture cache with LoadTexture, so the keyed and plain versions of one file
    // need different ids, or the one loaded first is returned for both.
    const Texture texture = ReadKeyedTexture(std::string(path), key);
    if (texture.id == 0) throw MakeLoadError("texture", path);
    return textures.emplace(std::string(id), texture).first->second;
}

Texture* ResourceManager::GetTexture(std::string_view id)
{
    return Find(textures, id);
}
const Texture* ResourceManager::GetTexture(std::string_view id) const
{
    return Find(textures, id);
}
Texture& ResourceManager::RequireTexture(std::string_view id)
{
    return Require(textures, id, "Texture");
}
const Texture& ResourceManager::RequireTexture(std::string_view id) const
{
    return Require(textures, id, "Texture");
}
bool ResourceManager::HasTexture(std::string_view id) const
{
    return textures.contains(id);
}
void ResourceManager::UnloadTextureById(std::string_view id)
{
    Unload(textures, id, ReleaseTexture);
}

Texture& ResourceManager::ReloadTexture(std::string_view id, std::string_view path, std::optional<Color> key)
{
    const std::string fileName(path);
    // The new texture loads before the old one is touched, so a failed reload throws and leaves
    // the old texture cached.
    const Texture fresh = key ? ReadKeyedTexture(fileName, *key) : ::LoadTexture(fileName.c_str());
    if (fresh.id == 0) throw MakeLoadError("texture", path);
    Texture* cached = GetTexture(id);
    // An id not yet cached is simply inserted, as on a first load.
    if (cached == nullptr) return textures.emplace(std::string(id), fresh).first->second;
    // The old handle is freed and the struct overwritten in place, so pointers and references
    // handed out earlier now see the new texture.
    ReleaseTexture(*cached);
    *cached = fresh;
    return *cached;
}

std::vector<std::string> ResourceManager::TextureIds() const
{
    std::vector<std::string> ids;
    ids.reserve(textures.size());
    // The order follows the map's iteration, neither insertion order nor name order.
    for (const auto& [id, texture] : textures) ids.push_back(id);
    return ids;
}

//------------------------------------------------------------------------------------------------------------------
// Sounds
//------------------------------------------------------------------------------------------------------------------

// An unreadable file caches the empty sound the platform returns: playing it is silent, never an error.
Sound& ResourceManager::LoadSound(std::string_view id, std::string_view path)
{
    // A cached sound is returned without looking at `path`.
    if (Sound* cached = GetSound(id)) return *cached;
    const std::string fileName(path);
    // There is no failure check here: whatever the platform returns is cached.
    return sounds.emplace(std::string(id), ::LoadSound(fileName.c_str())).first->second;
}

Sound* ResourceManager::GetSound(std::string_view id)
{
    return Find(sounds, id);
}
const Sound* ResourceManager::GetSound(std::string_view id) const
{
    return Find(sounds, id);
}
Sound& ResourceManager::RequireSound(std::string_view id)
{
    return Require(sounds, id, "Sound");
}
const Sound& ResourceManager::RequireSound(std::string_view id) const
{
    return Require(sounds, id, "Sound");
}
bool ResourceManager::HasSound(std::string_view id) const
{
    return sounds.contains(id);
}
void ResourceManager::UnloadSoundById(std::string_view id)
{
    Unload(sounds, id, ReleaseSound);
}

void ResourceManager::ReloadSound(std::string_view id, std::string_view path)
{
    const std::string fileName(path);
    // Any problem found is thrown before the cached sound is touched, so a bad file leaves the old
    // sound in place.
    if (const std::string problem = SoundFileProblem(fileName.c_str()); !problem.empty())
        throw std::runtime_error(problem);
    Sound* cached = GetSound(id);
    // An uncached id stops after the check; nothing is loaded.
    if (cached == nullptr) return;
    // The sound is released and overwritten in place, so Sound pointers held elsewhere, such as
    // AudioManager's lookups, reach the new data.
    ReleaseSound(*cached);
    *cached = ::LoadSound(fileName.c_str());
}

//------------------------------------------------------------------------------------------------------------------
// Music
//------------------------------------------------------------------------------------------------------------------

// Like sounds, an unreadable file caches the empty stream, which updates and plays as silence.
Music& ResourceManager::LoadMusic(std::string_view id, std::string_view path)
{
    // As with sounds, a cached id is returned and `path` is ignored.
    if (Music* cached = GetMusic(id)) return *cached;
    const std::string fileName(path);
    return musicTracks.emplace(std::string(id), LoadMusicStream(fileName.c_str())).first->second;
}

Music* ResourceManager::GetMusic(std::string_view id)
{
    return Find(musicTracks, id);
}
const Music* ResourceManager::GetMusic(std::string_view id) const
{
    return Find(musicTracks, id);
}
Music& ResourceManager::RequireMusic(std::string_view id)
{
    return Require(musicTracks, id, "Music");
}
const Music& ResourceManager::RequireMusic(std::string_view id) const
{
    return Require(musicTracks, id, "Music");
}
bool ResourceManager::HasMusic(std::string_view id) const
{
    return musicTracks.contains(id);
}
void ResourceManager::UnloadMusicById(std::string_view id)
{
    Unload(musicTracks, id, ReleaseMusic);
}

void ResourceManager::ReloadMusic(std::string_view id, std::string_view path)
{
    const std::string fileName(path);
    if (const std::string problem = SoundFileProblem(fileName.c_str()); !problem.empty())
        throw std::runtime_error(problem);
    Music* cached = GetMusic(id);
    // An uncached id is only checked, as in ReloadSound.
    if (cached == nullptr) return;
    // ReleaseMusic stops the old stream and the new one is never started here, so the track stays
    // silent until it is played again.
    ReleaseMusic(*cached);
    *cached = LoadMusicStream(fileName.c_str());
}

void ResourceManager::UpdateMusicStreams()
{
    // Every cached stream is updated, including ones that are not playing.
    for (auto& [id, music] : musicTracks) UpdateMusicStream(music);
}

ResourceManager::Counts ResourceManager::CachedCounts() const
{
    // The order matches the Counts fields: textures, sounds, music.
    return {textures.size(), sounds.size(), musicTracks.size()};
}

//------------------------------------------------------------------------------------------------------------------
// Shutdown
//------------------------------------------------------------------------------------------------------------------

// Streams first, then sounds, then textures: audio stops before anything it might still read is freed.
void ResourceManager::UnloadAll()
{
    // Each handle is released before its map is cleared, because clear alone would destroy the
    // structs without unloading them.
    for (auto& [id, music] : musicTracks) ReleaseMusic(music);
    musicTracks.clear();
    for (auto& [id, sound] : sounds) ReleaseSound(sound);
    sounds.clear();
    for (auto& [id, texture] : textures) ReleaseTexture(texture);
    // The fallback texture goes too, and only the constructor loads it, so
    // RequireTexture(kMissingTextureId) throws until something loads that id again.
    textures.clear();
}
