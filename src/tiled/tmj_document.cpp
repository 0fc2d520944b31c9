// tmj_document.cpp: parses a Tiled JSON document with nlohmann/json and writes the TMX elements and attributes
// its fields stand for. Types are checked here, with the JSON path in the message; what the values mean (sizes,
// ranges, gids, templates, tile budgets) is left to the TMX reader, so both formats obey the same rules; its messages
// name the elements made here by their JSON paths too.
//
// [SECTION] Parsing: nesting and size guards, tile data captured compactly
// [SECTION] Field access and attribute writing
// [SECTION] Properties
// [SECTION] Objects
// [SECTION] Tilesets
// [SECTION] Layers and tile data
// [SECTION] Documents and entry points
#include "tiled/tmj_document.h"

#include "platform/float_chars.h"
#include "tiled/base64.h"
#include "tiled/image_header.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/tmx_attributes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tiled
{
namespace
{

using Json = nlohmann::json;
using tmx_detail::ReadFailure;

// 64 nested groups take 128 levels (object, "layers" array); anything deeper is no map the editor writes.
constexpr std::size_t kMaxJsonDepth = 256;
// Every value of the parsed tree costs tens of bytes; tile data arrays are not counted here (see ParseGuard).
constexpr std::uint64_t kMaxJsonValues = std::uint64_t{1} << 23;
// A long string passes through the parser's buffer, the parsed tree and the XML tree, so a JSON file costs up to
// four times its size while it is read: a quarter of the 1 GiB that an XML file may take.
constexpr std::size_t kMaxJsonBytes = std::size_t{256} << 20;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Parsing: nesting and size guards, tile data captured compactly
// ---------------------------------------------------------------------------------------------------------------

std::string JsonPathText(const std::string& path)
{
    return path.empty() ? "(document)" : path;
}

// Watches the parse event by event. It refuses deep nesting and trees too large to hold, and stores the numbers
// of every array under a "data" key (tile layer and chunk cells) as 4 little-endian bytes each in a binary value,
// instead of a tree node of 16 bytes or more per cell.
class ParseGuard
{
  public:
    ParseGuard(const std::string& filePath, std::uint64_t maxTileBytes)
        : file(filePath), maxCells(maxTileBytes / sizeof(TileInstance)), budgetMiB(maxTileBytes >> 20)
    {
    }

    bool Handle(Json::parse_event_t event, Json& parsed)
    {
        switch (event)
        {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            Open(event == Json::parse_event_t::array_start);
            return true;
        case Json::parse_event_t::key:
            frames.back().key = parsed.get<std::string>();
            return true;
        case Json::parse_event_t::value:
            if (!frames.empty() && frames.back().tileData)
            {
                AppendGid(parsed);
                Advance();
                return false; // kept in the binary value instead
            }
            CountValue();
            Advance();
            return true;
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            if (frames.back().tileData)
            {
                parsed = Json::binary(std::move(gids));
                gids = {};
            }
            frames.pop_back();
            Advance();
            return true;
        }
        return true;
    }

  private:
    struct Frame
    {
        bool array = false;
        bool tileData = false;
        std::size_t index = 0; // arrays: the element being read
        std::string key;       // objects: the member being read
    };

    // The path of the value being read; a very deep one keeps its first and last steps.
    std::string Where() const
    {
        constexpr std::size_t kHead = 8;
        constexpr std::size_t kTail = 4;
        std::string path;
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            if (i == kHead && frames.size() > kHead + kTail + 1)
            {
                path += "...";
                i = frames.size() - kTail;
            }
            const Frame& frame = frames[i];
            if (frame.array)
                path += "[" + std::to_string(frame.index) + "]";
            else
                path += (path.empty() ? "" : ".") + frame.key;
        }
        return JsonPathText(path);
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ReadFailure(file + ": " + Where() + ": " + what);
    }

    void CountValue()
    {
        if (++values > kMaxJsonValues)
            Fail("the document holds more than " + std::to_string(kMaxJsonValues) + " JSON values");
    }

    void Open(bool array)
    {
        if (!frames.empty() && frames.back().tileData) Fail("expected a gid, found a nested array or object");
        if (frames.size() >= kMaxJsonDepth) Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        CountValue();
        const bool tileData = array && !frames.empty() && !frames.back().array && frames.back().key == "data";
        frames.push_back({array, tileData, 0, {}});
    }

    // The element of the innermost array is complete; the next one gets the next index.
    void Advance()
    {
        if (!frames.empty() && frames.back().array) ++frames.back().index;
    }

    void AppendGid(const Json& value)
    {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFu)
            Fail("expected a gid (a whole number from 0 to 4294967295)");
        if (++cells > maxCells) Fail("tile data would need more than " + std::to_string(budgetMiB) + " MiB");
        const auto gid = static_cast<std::uint32_t>(value.get<std::uint64_t>());
        for (int shift = 0; shift < 32; shift += 8) gids.push_back(static_cast<std::uint8_t>(gid >> shift));
    }

    const std::string& file;
    std::uint64_t maxCells;
    std::uint64_t budgetMiB;
    std::uint64_t cells = 0;
    std::uint64_t values = 0;
    std::vector<Frame> frames;
    std::vector<std::uint8_t> gids;
};

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string ParseMessage(const Json::exception& error)
{
    const std::string_view text = error.what();
    const std::size_t tagEnd = text.find("] ");
    return std::string(tagEnd == std::string_view::npos ? text : text.substr(tagEnd + 2));
}

Json ParseDocument(std::string_view contents, const std::string& file, std::uint64_t maxTileBytes)
{
    if (contents.size() > kMaxJsonBytes) throw ReadFailure(file + ": a JSON file may not be larger than 256 MiB");
    ParseGuard guard(file, maxTileBytes);
    try
    {
        return Json::parse(contents.begin(), contents.end(),
                           [&guard](int, Json::parse_event_t event, Json& parsed) { return guard.Handle(event, parsed); });
    }
    catch (const Json::exception& error)
    {
        throw ReadFailure(file + ": malformed JSON: " + ParseMessage(error));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Field access and attribute writing
// ---------------------------------------------------------------------------------------------------------------

enum class Kind
{
    String,
    Number,
    Whole, // a number without fraction or exponent
    Flag,
    Array,
    Object,
};

const char* KindName(Kind kind)
{
    switch (kind)
    {
    case Kind::String:
        return "a string";
    case Kind::Number:
        return "a number";
    case Kind::Whole:
        return "a whole number";
    case Kind::Flag:
        return "true or false";
    case Kind::Array:
        return "an array";
    case Kind::Object:
        return "an object";
    }
    return "";
}

const char* Found(const Json& value)
{
    if (value.is_number_integer()) return "a whole number";
    if (value.is_number()) return "a number with a fraction";
    if (value.is_binary()) return "an array";
    return value.type_name();
}

bool IsKind(const Json& value, Kind kind)
{
    switch (kind)
    {
    case Kind::String:
        return value.is_string();
    case Kind::Number:
        return value.is_number();
    case Kind::Whole:
        return value.is_number_integer();
    case Kind::Flag:
        return value.is_boolean();
    case Kind::Array:
        return value.is_array();
    case Kind::Object:
        return value.is_object();
    }
    return false;
}

// Numbers keep their exact text form: integers as written, fractions in the shortest form that reads back equal.
std::string NumberText(const Json& value)
{
    char buffer[64];
    std::to_chars_result result{};
    if (value.is_number_unsigned())
        result = std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>());
    else if (value.is_number_integer())
        result = std::to_chars(buffer, buffer + sizeof buffer, value.get<std::int64_t>());
    else
        result = DoubleToChars(buffer, buffer + sizeof buffer, value.get<double>());
    return std::string(buffer, result.ptr);
}

// One JSON value being translated and where it sits in its file.
struct View
{
    const std::string& file;
    const Json& value;
    std::string path;

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw ReadFailure(file + ": " + JsonPathText(path) + ": " + what);
    }

    std::string PathOf(std::string_view key) const
    {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    // The member, or null when absent; a member of another kind is an error.
    const Json* Field(const char* key, Kind kind) const
    {
        const auto found = value.find(key);
        if (found == value.end()) return nullptr;
        if (!IsKind(*found, kind))
            View{file, *found, PathOf(key)}.Fail(std::string("expected ") + KindName(kind) + ", found " + Found(*found));
        return &*found;
    }

    const Json& Required(const char* key, Kind kind) const
    {
        const Json* found = Field(key, kind);
        if (!found) Fail(std::string("missing \"") + key + "\"");
        return *found;
    }

    View Member(const char* key, const Json& member) const
    {
        return {file, member, PathOf(key)};
    }

    View Element(const char* key, const Json& array, std::size_t index) const
    {
        return {file, array[index], PathOf(key) + "[" + std::to_string(index) + "]"};
    }

    // Each element of the array under key, which must be an object.
    template <typename Visit> void ForEachObject(const char* key, Visit&& visit) const
    {
        const Json* array = Field(key, Kind::Array);
        if (!array) return;
        for (std::size_t i = 0; i < array->size(); ++i)
        {
            const View element = Element(key, *array, i);
            if (!element.value.is_object())
                element.Fail(std::string("expected an object, found ") + Found(element.value));
            visit(element);
        }
    }
};

void SetAttribute(pugi::xml_node node, const char* name, const std::string& text)
{
    node.append_attribute(name).set_value(text.c_str());
}

// A new element that failure messages name by the JSON path it was made from.
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name, const std::string& jsonPath)
{
    pugi::xml_node node = parent.append_child(name);
    SetAttribute(node, tmx_detail::kJsonPathAttribute, JsonPathText(jsonPath));
    return node;
}

void CopyText(const View& from, const char* key, pugi::xml_node to, const char* attribute = nullptr)
{
    if (const Json* value = from.Field(key, Kind::String))
        SetAttribute(to, attribute ? attribute : key, value->get_ref<const std::string&>());
}

void CopyNumber(const View& from, const char* key, pugi::xml_node to, Kind kind = Kind::Number,
                const char* attribute = nullptr)
{
    if (const Json* value = from.Field(key, kind)) SetAttribute(to, attribute ? attribute : key, NumberText(*value));
}

void CopyRequiredNumber(const View& from, const char* key, pugi::xml_node to, Kind kind)
{
    SetAttribute(to, key, NumberText(from.Required(key, kind)));
}

void CopyFlag(const View& from, const char* key, pugi::xml_node to)
{
    if (const Json* value = from.Field(key, Kind::Flag)) SetAttribute(to, key, value->get<bool>() ? "1" : "0");
}

// "type" names what a document holds; when present it must agree with the use the file is put to.
void ExpectType(const View& root, const char* type)
{
    const Json* stated = root.Field("type", Kind::String);
    if (stated && *stated != type)
        root.Member("type", *stated).Fail("expected \"" + std::string(type) + "\", found \"" +
                                          stated->get<std::string>() + "\"");
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Properties
// ---------------------------------------------------------------------------------------------------------------

void WriteClassMembers(const View& members, pugi::xml_node property);

// A class value stores its members without their types, so each takes the type its JSON value has.
void WriteMember(const View& member, const std::string& name, pugi::xml_node properties)
{
    pugi::xml_node node = properties.append_child("property");
    SetAttribute(node, "name", name);
    const Json& value = member.value;
    if (value.is_boolean())
        SetAttribute(node, "type", "bool"), SetAttribute(node, "value", value.get<bool>() ? "true" : "false");
    else if (value.is_number_integer())
        SetAttribute(node, "type", "int"), SetAttribute(node, "value", NumberText(value));
    else if (value.is_number())
        SetAttribute(node, "type", "float"), SetAttribute(node, "value", NumberText(value));
    else if (value.is_string())
        SetAttribute(node, "value", value.get_ref<const std::string&>());
    else if (value.is_object())
        SetAttribute(node, "type", "class"), WriteClassMembers(member, node);
    else
        member.Fail(std::string("expected true or false, a number, a string or an object, found ") + Found(value));
}

void WriteClassMembers(const View& members, pugi::xml_node property)
{
    pugi::xml_node properties = property.append_child("properties");
    for (const auto& [name, value] : members.value.items()) WriteMember(members.Member(name.c_str(), value), name, properties);
}

// The kind of JSON value each declared property type holds.
Kind ValueKind(std::string_view type)
{
    if (type == "bool") return Kind::Flag;
    if (type == "int" || type == "object") return Kind::Whole;
    if (type == "float") return Kind::Number;
    if (type == "class") return Kind::Object;
    return Kind::String; // string, file, color; unknown types keep a string too
}

void WriteProperty(const View& from, pugi::xml_node properties)
{
    pugi::xml_node node = properties.append_child("property");
    SetAttribute(node, "name", from.Required("name", Kind::String).get<std::string>());
    const Json* declared = from.Field("type", Kind::String);
    const std::string type = declared ? declared->get<std::string>() : "string";
    SetAttribute(node, "type", type);
    CopyText(from, "propertytype", node);
    const Json& value = from.Required("value", ValueKind(type));
    if (type == "class") return WriteClassMembers(from.Member("value", value), node);
    if (value.is_boolean()) return SetAttribute(node, "value", value.get<bool>() ? "true" : "false");
    SetAttribute(node, "value", value.is_string() ? value.get<std::string>() : NumberText(value));
}

void WriteProperties(const View& owner, pugi::xml_node to)
{
    if (!owner.Field("properties", Kind::Array)) return;
    pugi::xml_node properties = to.append_child("properties");
    owner.ForEachObject("properties", [&](const View& property) { WriteProperty(property, properties); });
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Objects
// ---------------------------------------------------------------------------------------------------------------

void WritePoints(const View& object, const char* key, pugi::xml_node to)
{
    if (!object.Field(key, Kind::Array)) return;
    std::string points;
    object.ForEachObject(key, [&](const View& point) {
        if (!points.empty()) points += ' ';
        points += NumberText(point.Required("x", Kind::Number)) + "," + NumberText(point.Required("y", Kind::Number));
    });
    SetAttribute(to.append_child(key), "points", points);
}

void WriteText(const View& text, pugi::xml_node object)
{
    pugi::xml_node node = object.append_child("text");
    for (const char* key : {"fontfamily", "color", "halign", "valign"}) CopyText(text, key, node);
    CopyNumber(text, "pixelsize", node, Kind::Whole);
    for (const char* key : {"wrap", "bold", "italic", "underline", "strikeout", "kerning"}) CopyFlag(text, key, node);
    if (const Json* body = text.Field("text", Kind::String))
        node.append_child(pugi::node_pcdata).set_value(body->get_ref<const std::string&>().c_str());
}

void WriteObject(const View& from, pugi::xml_node to)
{
    pugi::xml_node node = AppendElement(to, "object", from.path);
    for (const char* key : {"name", "class", "type", "template"}) CopyText(from, key, node);
    for (const char* key : {"id", "gid"}) CopyNumber(from, key, node, Kind::Whole);
    for (const char* key : {"x", "y", "width", "height", "rotation"}) CopyNumber(from, key, node);
    CopyFlag(from, "visible", node);
    for (const char* shape : {"ellipse", "point"})
    {
        if (const Json* flag = from.Field(shape, Kind::Flag); flag && flag->get<bool>()) node.append_child(shape);
    }
    WritePoints(from, "polygon", node);
    WritePoints(from, "polyline", node);
    if (const Json* text = from.Field("text", Kind::Object)) WriteText(from.Member("text", *text), node);
    WriteProperties(from, node);
}

void WriteObjects(const View& group, pugi::xml_node to)
{
    group.ForEachObject("objects", [&](const View& object) { WriteObject(object, to); });
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Tilesets
// ---------------------------------------------------------------------------------------------------------------

// "image" with its size and colour key becomes an <image> element.
void WriteImage(const View& from, pugi::xml_node to)
{
    const Json* source = from.Field("image", Kind::String);
    if (!source) return;
    pugi::xml_node image = to.append_child("image");
    SetAttribute(image, "source", source->get<std::string>());
    CopyNumber(from, "imagewidth", image, Kind::Whole, "width");
    CopyNumber(from, "imageheight", image, Kind::Whole, "height");
    CopyText(from, "transparentcolor", image, "trans");
}

// Four corner indices, -1 for none, as the TMX attribute "a,b,c,d".
void WriteTerrain(const View& tile, pugi::xml_node to)
{
    const Json* corners = tile.Field("terrain", Kind::Array);
    if (!corners) return;
    std::string text;
    for (std::size_t i = 0; i < corners->size(); ++i)
    {
        const Json& corner = (*corners)[i];
        if (!corner.is_number_integer()) tile.Element("terrain", *corners, i).Fail("expected a whole number");
        if (i > 0) text += ',';
        text += NumberText(corner);
    }
    SetAttribute(to, "terrain", text);
}

void WriteTile(const View& from, pugi::xml_node to)
{
    pugi::xml_node node = AppendElement(to, "tile", from.path);
    CopyRequiredNumber(from, "id", node, Kind::Whole);
    for (const char* key : {"class", "type"}) CopyText(from, key, node);
    for (const char* key : {"probability", "x", "y", "width", "height"}) CopyNumber(from, key, node);
    WriteTerrain(from, node);
    WriteImage(from, node);
    WriteProperties(from, node);
    if (const Json* group = from.Field("objectgroup", Kind::Object))
        WriteObjects(from.Member("objectgroup", *group), node.append_child("objectgroup"));
    if (!from.Field("animation", Kind::Array)) return;
    pugi::xml_node animation = node.append_child("animation");
    from.ForEachObject("animation", [&](const View& frame) {
        pugi::xml_node frameNode = AppendElement(animation, "frame", frame.path);
        CopyRequiredNumber(frame, "tileid", frameNode, Kind::Whole);
        CopyRequiredNumber(frame, "duration", frameNode, Kind::Whole);
    });
}

void WriteTileset(const View& from, pugi::xml_node node)
{
    for (const char* key : {"name", "class", "objectalignment", "tilerendersize", "fillmode"})
        CopyText(from, key, node);
    for (const char* key : {"tilewidth", "tileheight", "spacing", "margin", "tilecount", "columns"})
        CopyNumber(from, key, node, Kind::Whole);
    if (const Json* offset = from.Field("tileoffset", Kind::Object))
    {
        const View offsetView = from.Member("tileoffset", *offset);
        pugi::xml_node offsetNode = node.append_child("tileoffset");
        CopyNumber(offsetView, "x", offsetNode, Kind::Whole);
        CopyNumber(offsetView, "y", offsetNode, Kind::Whole);
    }
    WriteProperties(from, node);
    WriteImage(from, node);
    from.ForEachObject("tiles", [&](const View& tile) { WriteTile(tile, node); });
}

// A map's tileset entry: a reference to a tileset file, or the tileset itself.
void WriteMapTileset(const View& from, pugi::xml_node map)
{
    pugi::xml_node node = AppendElement(map, "tileset", from.path);
    CopyRequiredNumber(from, "firstgid", node, Kind::Whole);
    if (const Json* source = from.Field("source", Kind::String))
        return SetAttribute(node, "source", source->get<std::string>());
    WriteTileset(from, node);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Layers and tile data
// ---------------------------------------------------------------------------------------------------------------

// The cells of a layer or chunk: a gid array (captured as bytes while parsing) or a base64 string. Arrays go on
// as uncompressed base64, the cheapest form for the TMX side to decode.
void WriteCells(const View& from, bool base64, pugi::xml_node to)
{
    const auto found = from.value.find("data");
    if (found == from.value.end()) from.Fail("missing \"data\"");
    const View cells = from.Member("data", *found);
    if (found->is_string())
    {
        if (!base64) cells.Fail("a base64 string needs \"encoding\": \"base64\"");
        to.append_child(pugi::node_pcdata).set_value(found->get_ref<const std::string&>().c_str());
        return;
    }
    if (!found->is_binary()) cells.Fail(std::string("expected an array of gids or a base64 string, found ") + Found(*found));
    if (base64) cells.Fail("base64 data must be a string");
    const std::vector<std::uint8_t>& bytes = found->get_binary();
    // Sizes out of range are the TMX side's to refuse; within range, the array must fill the layer or chunk.
    const auto size = [&](const char* key) {
        const Json* value = from.Field(key, Kind::Whole);
        return value && value->is_number_unsigned() ? value->get<std::uint64_t>() : std::uint64_t{1} << 32;
    };
    const std::uint64_t width = size("width");
    const std::uint64_t height = size("height");
    const std::uint64_t held = bytes.size() / 4;
    if (width <= 0x7FFFFFFF && height <= 0x7FFFFFFF && held != width * height)
        cells.Fail("holds " + std::to_string(held) + " cells, expected " + std::to_string(width * height));
    to.append_child(pugi::node_pcdata).set_value(EncodeBase64(bytes).c_str());
}

void WriteTileData(const View& from, pugi::xml_node layer)
{
    const Json* encoding = from.Field("encoding", Kind::String);
    const Json* compression = from.Field("compression", Kind::String);
    const std::string encodingName = encoding ? encoding->get<std::string>() : "csv";
    const std::string compressionName = compression ? compression->get<std::string>() : "";
    if (encodingName != "csv" && encodingName != "base64")
        from.Member("encoding", *encoding).Fail("unknown encoding \"" + encodingName + "\"");
    const bool base64 = encodingName == "base64";
    if (!compressionName.empty() && compressionName != "zlib" && compressionName != "gzip" && compressionName != "zstd")
        from.Member("compression", *compression).Fail("unknown compression \"" + compressionName + "\"");
    if (!compressionName.empty() && !base64)
        from.Member("compression", *compression).Fail("compression needs base64 encoding");
    const Json* chunks = from.Field("chunks", Kind::Array);
    if (!chunks && from.value.find("data") == from.value.end()) return;
    pugi::xml_node data = AppendElement(layer, "data", from.PathOf("data"));
    SetAttribute(data, "encoding", "base64");
    if (!compressionName.empty()) SetAttribute(data, "compression", compressionName);
    from.ForEachObject("chunks", [&](const View& chunk) {
        pugi::xml_node node = AppendElement(data, "chunk", chunk.path);
        for (const char* key : {"x", "y", "width", "height"}) CopyRequiredNumber(chunk, key, node, Kind::Whole);
        WriteCells(chunk, base64, node);
    });
    if (!chunks) WriteCells(from, base64, data);
}

const char* LayerElement(const View& layer)
{
    const Json& type = layer.Required("type", Kind::String);
    static constexpr std::pair<std::string_view, const char*> kElements[] = {
        {"tilelayer", "layer"}, {"objectgroup", "objectgroup"}, {"imagelayer", "imagelayer"}, {"group", "group"}};
    for (const auto& [name, element] : kElements)
    {
        if (type == name) return element;
    }
    layer.Member("type", type).Fail("unknown layer type \"" + type.get<std::string>() + "\"");
}

void WriteLayers(const View& parent, pugi::xml_node to);

// The editor saves an image layer's image size in TMX but not in JSON; the image's header gives the same numbers.
void SizeLayerImage(const View& layer, pugi::xml_node image)
{
    if (!image || layer.value.contains("imagewidth") || layer.value.contains("imageheight")) return;
    const std::string path = ResolvePath(ParentFolder(layer.file), image.attribute("source").value());
    const std::optional<ImageExtent> extent = path.empty() ? std::nullopt : ReadImageExtent(path);
    if (!extent) return;
    SetAttribute(image, "width", std::to_string(extent->width));
    SetAttribute(image, "height", std::to_string(extent->height));
}

// JSON gives a tile layer of an infinite map the size of its chunks' bounds, TMX the size of the map: the model
// keeps the TMX meaning.
void SizeInfiniteLayers(pugi::xml_node map)
{
    if (!map.attribute("infinite").as_bool()) return;
    for (const pugi::xpath_node& found : map.select_nodes(".//layer"))
    {
        pugi::xml_node layer = found.node();
        for (const char* key : {"width", "height"})
        {
            layer.remove_attribute(key);
            if (const pugi::xml_attribute size = map.attribute(key)) SetAttribute(layer, key, size.value());
        }
    }
}

void WriteLayer(const View& from, pugi::xml_node to)
{
    const std::string_view element = LayerElement(from);
    pugi::xml_node node = AppendElement(to, element.data(), from.path);
    for (const char* key : {"name", "class", "tintcolor"}) CopyText(from, key, node);
    for (const char* key : {"opacity", "offsetx", "offsety", "parallaxx", "parallaxy", "x", "y"})
        CopyNumber(from, key, node);
    for (const char* key : {"width", "height"}) CopyNumber(from, key, node, Kind::Whole);
    for (const char* key : {"visible", "locked"}) CopyFlag(from, key, node);
    WriteProperties(from, node);
    if (element == "layer") WriteTileData(from, node);
    if (element == "objectgroup")
    {
        for (const char* key : {"color", "draworder"}) CopyText(from, key, node);
        WriteObjects(from, node);
    }
    if (element == "imagelayer")
    {
        for (const char* key : {"repeatx", "repeaty"}) CopyFlag(from, key, node);
        WriteImage(from, node);
        SizeLayerImage(from, node.child("image"));
    }
    if (element == "group") WriteLayers(from, node);
}

void WriteLayers(const View& parent, pugi::xml_node to)
{
    parent.ForEachObject("layers", [&](const View& layer) { WriteLayer(layer, to); });
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Documents and entry points
// ---------------------------------------------------------------------------------------------------------------

void WriteMap(const View& root, pugi::xml_node map)
{
    ExpectType(root, "map");
    for (const char* key : {"class", "orientation", "renderorder", "staggeraxis", "staggerindex", "backgroundcolor"})
        CopyText(root, key, map);
    for (const char* key : {"width", "height", "tilewidth", "tileheight"}) CopyRequiredNumber(root, key, map, Kind::Whole);
    CopyNumber(root, "hexsidelength", map, Kind::Whole);
    for (const char* key : {"parallaxoriginx", "parallaxoriginy"}) CopyNumber(root, key, map);
    CopyFlag(root, "infinite", map);
    WriteProperties(root, map);
    root.ForEachObject("tilesets", [&](const View& tileset) { WriteMapTileset(tileset, map); });
    WriteLayers(root, map);
    SizeInfiniteLayers(map);
}

void WriteTemplate(const View& root, pugi::xml_node node)
{
    ExpectType(root, "template");
    if (const Json* tileset = root.Field("tileset", Kind::Object))
    {
        const View tilesetView = root.Member("tileset", *tileset);
        pugi::xml_node tilesetNode = node.append_child("tileset");
        CopyRequiredNumber(tilesetView, "firstgid", tilesetNode, Kind::Whole);
        SetAttribute(tilesetNode, "source", tilesetView.Required("source", Kind::String).get<std::string>());
    }
    WriteObject(root.Member("object", root.Required("object", Kind::Object)), node);
}

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

bool IsJsonDocument(const std::string& path, std::string_view contents)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".tmj" || extension == ".json" || extension == ".tsj" || extension == ".tj") return true;
    if (extension == ".tmx" || extension == ".tsx" || extension == ".tx") return false;
    const std::size_t first = contents.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && contents[first] == '{';
}

void TranslateJsonDocument(std::string_view contents, const std::string& path, const char* rootName,
                           std::uint64_t maxTileBytes, pugi::xml_document& out)
{
    const Json document = ParseDocument(contents, path, maxTileBytes);
    const View root{path, document, ""};
    if (!document.is_object()) root.Fail(std::string("expected an object, found ") + Found(document));
    pugi::xml_node node = AppendElement(out, rootName, "");
    const std::string_view kind = rootName;
    if (kind == "map") return WriteMap(root, node);
    if (kind == "template") return WriteTemplate(root, node);
    ExpectType(root, "tileset");
    WriteTileset(root, node);
}

} // namespace tiled
