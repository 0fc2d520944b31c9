// tmx_reader.h: parses a .tmx map, its external .tsx tilesets and its .tx templates into a tiled::MapRuntime.
// Tiled's JSON twins (.tmj/.json maps, .tsj tilesets, .tj templates) are read too, mixed freely with the XML files:
// each file's format follows from its extension or, failing that, its contents (tmj_document.h).
// Pure parsing: it loads no image and draws nothing; tiled::Importer does both and derives the runtime flags.
#pragma once

#include "tiled/map_runtime.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tiled
{

struct TmxReadLimits
{
    // Tile cells of all layers and chunks together may take at most this much memory; larger maps are refused
    // before anything is allocated for them.
    std::size_t maxTileBytes = std::size_t{1} << 30;
};

// Reads the map at path (absolute and normalised). Image paths in the result are absolute and normalised, gids
// global and without flip bits. On failure prints the reason (file, element, what is wrong) to standard error
// and returns null; `failure`, when given, receives that reason too.
std::shared_ptr<MapRuntime> ReadTmxMap(const std::string& path, const TmxReadLimits& limits = {},
                                       std::string* failure = nullptr);

// The same for a map document already in memory; path names it and anchors its relative references.
std::shared_ptr<MapRuntime> ReadTmxMapFromMemory(std::string_view contents, const std::string& path,
                                                 const TmxReadLimits& limits = {});

// The first file that the map at path needs and that is not there: the map itself, an external tileset or template
// (in the order the reader opens them), or an image. Empty when all are there, or when the map fails for another
// reason (loading it reports that). Prints nothing. The browser page fetches a map's files one by one with it.
std::string FindMissingMapFile(const std::string& path);

} // namespace tiled
