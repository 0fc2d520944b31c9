// tmj_document.h: Tiled's JSON format (maps .tmj/.json, tilesets .tsj, templates .tj) turned into the XML tree of
// its TMX twin, so one reader applies one set of rules and limits to both formats and to maps that mix them.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tiled
{

// By extension: .tmj, .json, .tsj and .tj are JSON, .tmx, .tsx and .tx are XML; any other file is JSON when its
// first non-blank character is '{'.
bool IsJsonDocument(const std::string& path, std::string_view contents);

// Parses contents (the file at path) and fills out with the equivalent <map>, <tileset> or <template> tree, the
// root element named rootName. Tile layer data arrays are captured compactly while parsing and never hold more
// than maxTileBytes worth of cells. Throws tmx_detail::ReadFailure "path: json.path: what is wrong".
void TranslateJsonDocument(std::string_view contents, const std::string& path, const char* rootName,
                           std::uint64_t maxTileBytes, pugi::xml_document& out);

} // namespace tiled
