// importer.cpp: after the reader has built the map, loads the images under "texture:" + their normalised path (so
// one file is one texture however it was referenced) and derives the runtime flags and the infinite flag.
#include "tiled/importer.h"

#include "resources/resource_manager.h"
#include "tiled/map_paths.h"
#include "tiled/tmj_document.h"
#include "tiled/tmx_reader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace tiled
{
namespace
{

constexpr Color kNoColorKey{0, 0, 0, 0};

bool HasColorKey(Color key)
{
    return key.a != 0;
}

// A keyed image is a texture of its own: the same file drawn without its key elsewhere keeps its own pixels.
std::string MakeTextureId(const std::string& path, Color key)
{
    if (path.empty()) return {};
    if (!HasColorKey(key)) return "texture:" + path;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", key.r, key.g, key.b);
    return "texture:" + path + "#trans=" + hex;
}

// The editor draws the key colour of an opaque pixel as fully transparent, whatever alpha the file gave the key.
void EnsureTextureLoaded(ResourceManager& resources, const std::string& path, Color key, std::string& textureId)
{
    textureId = MakeTextureId(path, key);
    if (textureId.empty()) return;
    if (!HasColorKey(key))
    {
        resources.LoadTexture(textureId, path);
        return;
    }
    resources.LoadTextureWithColorKey(textureId, path, Color{key.r, key.g, key.b, 255});
}

void PopulateObjectRuntimeFlags(std::vector<ObjectData>& objects)
{
    for (ObjectData& object : objects) object.runtimeFlags = ReadObjectRuntimeFlags(object.properties);
}

void PrepareTileset(ResourceManager& resources, TilesetData& tileset)
{
    EnsureTextureLoaded(resources, tileset.imagePath, tileset.transparentColor, tileset.textureId);
    // In id order, the order the editor writes tiles in, rather than the hash map's: which image fails first, and
    // so which error is reported, must not depend on hashing.
    std::vector<TileData*> tiles;
    tiles.reserve(tileset.tiles.size());
    for (auto& [gid, tile] : tileset.tiles) tiles.push_back(&tile);
    std::sort(tiles.begin(), tiles.end(), [](const TileData* a, const TileData* b) { return a->id < b->id; });
    for (TileData* described : tiles)
    {
        TileData& tile = *described;
        PopulateObjectRuntimeFlags(tile.collisionObjects);
        tile.runtimeFlags = ReadTileRuntimeFlags(tile.properties, !tile.collisionObjects.empty());
        // A tile cut from its tileset's own image draws from the tileset's texture.
        const bool ownImage = !tile.imagePath.empty() && tile.imagePath != tileset.imagePath;
        if (ownImage) EnsureTextureLoaded(resources, tile.imagePath, tile.transparentColor, tile.textureId);
    }
}

void PrepareLayer(ResourceManager& resources, LayerData& layer)
{
    layer.runtimeFlags = ReadLayerRuntimeFlags(layer.properties);
    PopulateObjectRuntimeFlags(layer.objectLayer.objects);
    const ImageLayerData& image = layer.imageLayer;
    EnsureTextureLoaded(resources, image.imagePath, image.hasTransparency ? image.transparentColor : kNoColorKey,
                        layer.imageLayer.textureId);
    for (LayerData& child : layer.children) PrepareLayer(resources, child);
}

} // namespace

Importer::Importer(ResourceManager& resourceManager) : resources(resourceManager)
{
}

std::shared_ptr<MapRuntime> Importer::LoadFromFile(std::string_view path) const
{
    const std::string resolved = ResolvePath({}, std::string(path));
    if (resolved.empty()) throw std::runtime_error("Importer: empty map path");
    std::shared_ptr<MapRuntime> map = ReadTmxMap(resolved);
    if (!map)
        throw std::runtime_error(std::string("Failed to load ") + (IsJsonDocument(resolved, {}) ? "JSON" : "TMX") +
                                 " map: " + resolved);
    for (TilesetData& tileset : map->Tilesets()) PrepareTileset(resources, tileset);
    for (LayerData& layer : map->Layers())
    {
        PrepareLayer(resources, layer);
        // Only top-level chunked layers mark the map infinite; chunks inside groups do not.
        if (!layer.tileLayer.chunks.empty()) map->Meta().infinite = true;
    }
    return map;
}

} // namespace tiled
