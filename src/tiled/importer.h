// importer.h: tiled::Importer loads a TMX or Tiled JSON map into a new MapRuntime: it runs the map reader, loads
// every image the map uses through the resource manager and derives the gameplay flags. The parsing itself is
// tmx_reader.h's.
#pragma once

#include "tiled/map_runtime.h"

#include <memory>
#include <string_view>

class ResourceManager;

namespace tiled
{

class Importer
{
  public:
    // Keeps a reference; the resource manager must outlive the importer.
    explicit Importer(ResourceManager& resources);

    // A new, fully built map from a path absolute or relative to the current directory. Throws
    // "Importer: empty map path", "Failed to load TMX map: <absolute path>" ("JSON map" for .tmj and .json) or the resource manager's load error.
    std::shared_ptr<MapRuntime> LoadFromFile(std::string_view path) const;

  private:
    ResourceManager& resources;
};

} // namespace tiled
