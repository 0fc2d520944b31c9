// importer.h: tiled::Importer loads a TMX or Tiled JSON map into a new MapRuntime: it runs the map reader, loads
// every image the map uses through the resource manager and derives the gameplay flags. The parsing itself is
// tmx_reader.h's.
#pragma once

#include "tiled/map_runtime.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ResourceManager;

namespace tiled
{

// One image a loaded map draws: its file, the texture id it is cached under and the colour key the importer made
// transparent (alpha 0: none).
struct MapImage
{
    std::string path;
    std::string textureId;
    Color key{0, 0, 0, 0};
};

// Every image a loaded map draws (tileset images, tiles' own images, image layers), as the importer loaded it.
std::vector<MapImage> ListMapImages(const MapRuntime& map);
// True for the ids the importer files map images under.
bool IsMapTextureId(std::string_view id);

// The importer's error when the map reader refused the map: what() is the importer's message, Reason() what the
// reader printed (the file at fault, where in it and what is wrong), Files() every file the failed read opened or
// tried to open, so that a fix to any of them can be noticed.
class MapLoadError : public std::runtime_error
{
  public:
    MapLoadError(const std::string& message, std::string readerReason, std::vector<std::string> openedFiles = {})
        : std::runtime_error(message), reason(std::move(readerReason)), files(std::move(openedFiles))
    {
    }
    const std::string& Reason() const
    {
        return reason;
    }
    const std::vector<std::string>& Files() const
    {
        return files;
    }

  private:
    std::string reason;
    std::vector<std::string> files;
};

class Importer
{
  public:
    // Keeps a reference; the resource manager must outlive the importer.
    explicit Importer(ResourceManager& resources);

    // A new, fully built map from a path absolute or relative to the current directory. Throws
    // "Importer: empty map path", MapLoadError "Failed to load TMX map: <absolute path>" ("JSON map" for .tmj and
    // .json), or for an image that does not load a MapLoadError with the resource manager's message, whose reason
    // starts with the map's path and whose files are those read so far, the image's included.
    std::shared_ptr<MapRuntime> LoadFromFile(std::string_view path) const;

    // Reads the images of `map` whose files are listed again, in place under the ids and with the keys the map
    // uses them by (a later LoadFromFile takes cached images as they are). Throws the resource manager's load error;
    // images read before the failing one stay replaced.
    void ReloadImages(const MapRuntime& map, const std::vector<std::string>& files) const;

  private:
    ResourceManager& resources;
};

} // namespace tiled
