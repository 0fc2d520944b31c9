// tmj_document.h: Tiled's JSON format (maps .tmj/.json, tilesets .tsj, templates .tj) read in one streaming pass
// into the XML tree of its TMX twin, so one reader applies one set of rules and limits to both formats and to maps
// that mix them. Tile data, objects and properties skip the tree: cells and points arrive as the model keeps them,
// objects as the fields the reader's object rules take, properties already made by the rules both formats share.
#pragma once

#include "platform/types.h"
#include "tiled/element_fields.h"
#include "tiled/map_runtime.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tiled
{

// Short texts copied end to end into large blocks, each followed by a zero byte: the many values of a document's
// objects without an allocation each. A text kept stays where it is as long as the store.
class TextStore
{
  public:
    const char* Keep(std::string_view text);

  private:
    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    std::size_t left = 0;
};

// An object of a JSON object layer, a tile's collision shapes or a template, as its file states it: the same
// fields a TMX <object> gives, its shape's points and its text by index (none when past the end of their arrays).
struct JsonObject
{
    static constexpr std::size_t kNone = SIZE_MAX;
    ObjectFields fields;          // texts in JsonArrays::strings
    std::size_t polygon = kNone;  // in JsonArrays::points
    std::size_t polyline = kNone; // in JsonArrays::points
    std::size_t text = kNone;     // in JsonArrays::objectTexts
    std::vector<Property> properties;
};

// The large and many parts of a JSON document, kept out of its XML tree: an element made from one carries its index
// under one of tmx_detail's kJson*Attribute names.
struct JsonArrays
{
    std::vector<std::vector<TileInstance>> cells; // decoded gids, row by row
    std::vector<std::string> texts;               // base64 tile data, its escapes decoded (the editor writes "\/")
    std::vector<std::vector<Vector2>> points;     // relative to their object
    std::vector<std::vector<JsonObject>> objects; // of one object group, or a template's one object
    std::vector<TextData> objectTexts;
    std::deque<std::vector<Property>> properties; // of one owner, in the file's order; a list never moves
    TextStore strings;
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
