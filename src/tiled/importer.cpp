// importer.cpp: after the reader has built the map, loads the images under "texture:" + their normalised path (so
// one file is one texture however it was referenced) and derives the runtime flags and the infinite flag.
#include "tiled/importer.h"

#include "resources/resource_manager.h"
#include "tiled/map_differences.h"
#include "tiled/map_paths.h"
#include "tiled/tmj_document.h"
#include "tiled/tmx_reader.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tiled
{
namespace
{

constexpr Color kNoColorKey{0, 0, 0, 0};
constexpr std::string_view kTextureIdPrefix = "texture:";

bool HasColorKey(Color key)
{
    return key.a != 0;
}

// A keyed image is a texture of its own: the same file drawn without its key elsewhere keeps its own pixels.
std::string MakeTextureId(const std::string& path, Color key)
{
    if (path.empty()) return {};
    if (!HasColorKey(key)) return std::string(kTextureIdPrefix) + path;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", key.r, key.g, key.b);
    return std::string(kTextureIdPrefix) + path + "#trans=" + hex;
}

// The editor draws the key colour of an opaque pixel as fully transparent, whatever alpha the file gave the key.
void LoadMapTexture(ResourceManager& resources, const MapImage& image, bool readAgain)
{
    const std::optional<Color> key =
        HasColorKey(image.key) ? std::optional<Color>(Color{image.key.r, image.key.g, image.key.b, 255}) : std::nullopt;
    if (readAgain)
        resources.ReloadTexture(image.textureId, image.path, key);
    else if (key)
        resources.LoadTextureWithColorKey(image.textureId, image.path, *key);
    else
        resources.LoadTexture(image.textureId, image.path);
}

void EnsureTextureLoaded(ResourceManager& resources, MapRuntime& map, const std::string& path, Color key,
                         std::string& textureId)
{
    textureId = MakeTextureId(path, key);
    if (textureId.empty()) return;
    map.AddSourceFile(path);
    LoadMapTexture(resources, {path, textureId, key}, false);
}

Color ImageLayerKey(const ImageLayerData& image)
{
    return image.hasTransparency ? image.transparentColor : kNoColorKey;
}

void ListLayerImages(const std::vector<LayerData>& layers, std::vector<MapImage>& images)
{
    for (const LayerData& layer : layers)
    {
        const ImageLayerData& image = layer.imageLayer;
        if (!image.textureId.empty()) images.push_back({image.imagePath, image.textureId, ImageLayerKey(image)});
        ListLayerImages(layer.children, images);
    }
}

void PopulateObjectRuntimeFlags(std::vector<ObjectData>& objects)
{
    for (ObjectData& object : objects) object.runtimeFlags = ReadObjectRuntimeFlags(object.properties);
}

void PrepareTileset(ResourceManager& resources, MapRuntime& map, TilesetData& tileset)
{
    EnsureTextureLoaded(resources, map, tileset.imagePath, tileset.transparentColor, tileset.textureId);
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
        if (ownImage) EnsureTextureLoaded(resources, map, tile.imagePath, tile.transparentColor, tile.textureId);
    }
}

void PrepareLayer(ResourceManager& resources, MapRuntime& map, LayerData& layer)
{
    layer.runtimeFlags = ReadLayerRuntimeFlags(layer.properties);
    PopulateObjectRuntimeFlags(layer.objectLayer.objects);
    EnsureTextureLoaded(resources, map, layer.imageLayer.imagePath, ImageLayerKey(layer.imageLayer),
                        layer.imageLayer.textureId);
    for (LayerData& child : layer.children) PrepareLayer(resources, map, child);
}

} // namespace

std::vector<MapImage> ListMapImages(const MapRuntime& map)
{
    std::vector<MapImage> images;
    for (const TilesetData& tileset : map.Tilesets())
    {
        if (!tileset.textureId.empty())
            images.push_back({tileset.imagePath, tileset.textureId, tileset.transparentColor});
        for (const auto& [gid, tile] : tileset.tiles)
            if (!tile.textureId.empty()) images.push_back({tile.imagePath, tile.textureId, tile.transparentColor});
    }
    ListLayerImages(map.Layers(), images);
    return images;
}

bool IsMapTextureId(std::string_view id)
{
    return id.starts_with(kTextureIdPrefix);
}

Importer::Importer(ResourceManager& resourceManager) : resources(resourceManager)
{
}

std::shared_ptr<MapRuntime> Importer::LoadFromFile(std::string_view path) const
{
    const std::string resolved = ResolvePath({}, std::string(path));
    if (resolved.empty()) throw std::runtime_error("Importer: empty map path");
    std::string readerReason;
    std::vector<std::string> openedFiles;
    std::shared_ptr<MapRuntime> map = ReadTmxMap(resolved, {}, &readerReason, &openedFiles);
    if (!map)
        throw MapLoadError(std::string("Failed to load ") + (IsJsonDocument(resolved, {}) ? "JSON" : "TMX") +
                               " map: " + resolved,
                           std::move(readerReason), std::move(openedFiles));
    map->AddSourceFile(resolved);
    try
    {
        for (TilesetData& tileset : map->Tilesets()) PrepareTileset(resources, *map, tileset);
        for (LayerData& layer : map->Layers())
        {
            PrepareLayer(resources, *map, layer);
            // Only top-level chunked layers mark the map infinite; chunks inside groups do not.
            if (!layer.tileLayer.chunks.empty()) map->Meta().infinite = true;
        }
    }
    catch (const std::runtime_error& error)
    {
        // The image that failed is among the files read so far: watched with them, fixing it brings the map in.
        throw MapLoadError(error.what(), resolved + ": " + error.what(), map->SourceFiles());
    }
    // Whatever the game will not draw as the editor does is said once, at load, never left to be found.
    if (const std::string differences = DescribeDrawingDifferences(*map); !differences.empty())
        std::fprintf(stderr, "%s\n", differences.c_str());
    return map;
}

void Importer::ReloadImages(const MapRuntime& map, const std::vector<std::string>& files) const
{
    for (const MapImage& image : ListMapImages(map))
        if (std::find(files.begin(), files.end(), image.path) != files.end()) LoadMapTexture(resources, image, true);
}

} // namespace tiled
