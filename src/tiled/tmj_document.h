// tmj_document.h: Tiled's JSON format (maps .tmj/.json, tilesets .tsj, templates .tj) read in one streaming pass
// into the XML tree of its TMX twin, so one reader applies one set of rules and limits to both formats and to maps
// that mix them. Tile data and polygon points skip the tree: they arrive as the cells and points the model keeps.
#pragma once

#include "platform/types.h"
#include "tiled/map_runtime.h"

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tiled
{

// The large arrays of a JSON document, kept out of its XML tree: an element made from one carries its index under
// tmx_detail::kJsonCellsAttribute or kJsonTextAttribute (a tile layer's <data> or a <chunk>) or
// kJsonPointsAttribute (<polygon>, <polyline>).
struct JsonArrays
{
    std::vector<std::vector<TileInstance>> cells; // decoded gids, row by row
    std::vector<std::string> texts;               // base64 tile data, its escapes decoded (the editor writes "\/")
    std::vector<std::vector<Vector2>> points;     // relative to their object
};

// By extension: .tmj, .json, .tsj and .tj are JSON, .tmx, .tsx and .tx are XML; any other file is JSON when its
// first non-blank character after any byte-order mark is '{'.
bool IsJsonDocument(const std::string& path, std::string_view contents);

// Parses contents (the file at path) and fills out with the equivalent <map>, <tileset> or <template> tree, the
// root element named rootName, and arrays with its tile data and points; neither keeps a view into contents. Tile data
// never holds more than maxTileBytes worth of cells. Throws tmx_detail::ReadFailure "path: json.path: what is wrong".
void TranslateJsonDocument(std::string_view contents, const std::string& path, const char* rootName,
                           std::uint64_t maxTileBytes, pugi::xml_document& out, JsonArrays& arrays);

} // namespace tiled
