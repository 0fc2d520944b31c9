// tmx_reader.cpp: the XML walk from a TMX document to a MapRuntime. Attribute syntax and failure messages live in
// tmx_attributes.cpp, tile data decoding in tile_data_decoder.cpp, image headers in platform/image_header.cpp; JSON
// files arrive here already turned into the same XML tree by tmj_document.cpp, with their cells, points, objects and
// properties beside it; objects and properties of both formats meet the same rules through element_fields.h.
//
// [SECTION] Reader state: files, documents, the tile budget
// [SECTION] Properties
// [SECTION] Objects and templates
// [SECTION] Tilesets
// [SECTION] Layers and tile data
// [SECTION] Map and entry points
#include "tiled/tmx_reader.h"

#include "platform/float_chars.h"
#include "platform/image_header.h"
#include "tiled/element_fields.h"
#include "tiled/map_paths.h"
#include "tiled/tile_data_decoder.h"
#include "tiled/tileset_grid.h"
#include "tiled/tmj_document.h"
#include "tiled/tmx_attributes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tiled
{
namespace
{

using namespace tmx_detail;

constexpr int kMaxGroupDepth = 64;
constexpr int kMaxPropertyDepth = 64;
constexpr std::uint32_t kMaxGid = 0x0FFFFFFFu; // the top four bits of a stored gid are flags
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 30;
// Chunk cells must stay within this many cells of the origin: the model holds positions as floats, exact only up
// to 2^24, and the map's consumers index cells with 32-bit integers.
constexpr std::int64_t kMaxChunkCell = std::int64_t{1} << 24;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Reader state: files, documents, the tile budget
// ---------------------------------------------------------------------------------------------------------------

// A parsed XML or JSON file; an XML document points into buffer, so both live together. A JSON file's tree holds
// copies and its text is not kept; its cells, base64 tile data, points, objects and properties sit beside the tree,
// and the walk moves them out of the map's own file, which it reads once.
struct Document
{
    std::string path;
    std::string folder;
    std::string buffer; // XML only
    pugi::xml_document xml;
    mutable JsonArrays arrays;
};

// Where an element was read from: its file, and how its gids map to the map's gids (templates only).
struct Source
{
    const std::string& path;
    const std::string& folder;
    JsonArrays& arrays;
    std::uint32_t gidFrom = 0; // gids of [gidFrom, gidTo] shift by gidShift (a template's own tileset)
    std::uint32_t gidTo = 0;
    std::int64_t gidShift = 0;
    // The map's own file: each of its elements is read once, so its JSON arrays are moved out, not copied. A
    // tileset or template file may be read again.
    bool readOnce = false;
};

// What an <object> element may carry, each found in one pass over its attributes and one over its children: a map
// of many objects spends most of its reading time finding these by name otherwise. The first of a repeated name
// counts, as a lookup by name would find.
struct ObjectElement
{
    ObjectFields fields;
    pugi::xml_node polygon, polyline, text, properties;
};

// An object as read so far: its box size is kept apart until the final box is computed.
struct ObjectDraft
{
    ObjectData object;
    std::vector<Property> properties;
    float width = 0.0f;
    float height = 0.0f;
};

// A file the map names that is not there; FindMissingMapFile tells which.
class MissingFile : public ReadFailure
{
  public:
    explicit MissingFile(std::string missingPath)
        : ReadFailure(missingPath + ": file not found or not a file"), path(std::move(missingPath))
    {
    }
    const std::string& Path() const
    {
        return path;
    }

  private:
    std::string path;
};

// A file's text. XML is parsed in place, so an XML file is read into a string the document keeps; JSON is only
// read, then let go, so a JSON file is read into bytes not cleared first (a large map's text is tens of MiB). It is
// not mapped: a file cut short while mapped (an editor saving in place while the game reloads it) would crash the
// game instead of failing the read. Text given from memory is only viewed.
struct FileText
{
    std::string buffer;
    std::unique_ptr<char[]> bytes;
    std::string_view text;
};

FileText TextInMemory(std::string_view text)
{
    FileText file;
    file.text = text;
    return file;
}

FileText ReadFileText(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw MissingFile(path);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw ReadFailure(path + ": cannot read the file size");
    if (size == 0) throw ReadFailure(path + ": the file is empty");
    if (size > kMaxFileBytes) throw ReadFailure(path + ": the file is larger than 1 GiB");
    FileText file;
    char* target = nullptr;
    if (IsJsonDocument(path, ""))
    {
        file.bytes.reset(new char[size]);
        target = file.bytes.get();
    }
    else
    {
        file.buffer.resize(static_cast<std::size_t>(size));
        target = file.buffer.data();
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream.read(target, static_cast<std::streamsize>(size))) throw ReadFailure(path + ": cannot read");
    file.text = {target, static_cast<std::size_t>(size)};
    return file;
}

class Reader
{
  public:
    Reader(MapRuntime& target, const TmxReadLimits& readLimits) : map(target), limits(readLimits)
    {
    }

    void ReadMap(FileText& file, const std::string& path);

  private:
    // Documents
    const Document& Open(const std::string& path, const char* rootName);
    const Document& Parse(FileText& file, const std::string& path, const char* rootName);
    std::string Resolve(const std::string& folder, const char* reference);
    void ReserveTiles(const Source& source, const pugi::xml_node& node, std::uint64_t cells);

    // Properties
    std::vector<Property> ReadPropertyList(const Source& source, const pugi::xml_node& owner, int depth);
    std::vector<Property> ReadProperties(const Source& source, const pugi::xml_node& owner,
                                         const pugi::xml_node& properties, int depth);
    Property ReadProperty(const Source& source, const pugi::xml_node& node, int depth);

    // Objects and templates
    ObjectData ReadObject(const Source& source, const pugi::xml_node& node);
    ObjectData ReadJsonObject(const Source& source, JsonObject& record);
    const ObjectDraft& TemplateDraft(const Source& source, const char* reference);
    void ApplyObjectFields(ObjectDraft& draft, const Source& source, const ObjectFields& fields, bool instance);
    void ApplyObjectNode(ObjectDraft& draft, const Source& source, const pugi::xml_node& node,
                         const ObjectElement& element, bool instance);
    void ApplyJsonObject(ObjectDraft& draft, const Source& source, JsonObject& record, bool instance);
    std::uint32_t MapGid(const Source& source, std::uint32_t raw) const;
    Rectangle TileObjectBox(const ObjectData& object, const TilesetData& tileset, Rectangle box) const;
    ObjectData Finish(ObjectDraft draft) const;
    std::vector<ObjectData> ReadObjects(const Source& source, const pugi::xml_node& group,
                                        pugi::xml_node* properties = nullptr);

    // Tilesets
    std::size_t TilesetIndexFor(const std::string& tsxPath);
    TilesetData ReadTilesetReference(const Source& source, const pugi::xml_node& node, std::uint32_t firstGid);
    TilesetData ReadTileset(const Source& source, const pugi::xml_node& node, std::uint32_t firstGid);
    void ReadTilesetImage(const Source& source, const pugi::xml_node& node, TilesetData& tileset);
    TileData ReadTile(const Source& source, const pugi::xml_node& node, const TilesetData& tileset);
    void SizeTileset(const Source& source, const pugi::xml_node& node, TilesetData& tileset, std::uint32_t maxId);

    // Layers
    LayerData ReadLayer(const Source& source, const pugi::xml_node& node, int depth);
    void ReadTileLayer(const Source& source, const pugi::xml_node& node, LayerData& layer);
    std::vector<TileInstance> ReadCells(const Source& source, const pugi::xml_node& data, const pugi::xml_node& body,
                                        std::uint32_t width, std::uint32_t height);
    void ReadImageLayer(const Source& source, const pugi::xml_node& node, LayerData& layer);

    MapRuntime& map;
    TmxReadLimits limits;
    std::uint64_t tileBytes = 0;
    bool infiniteMap = false;           // the map stores its tile layers' cells in chunks only
    std::vector<std::string> openFiles; // files being read right now, to refuse references to themselves
    std::unordered_map<std::string, std::unique_ptr<Document>> documents;
    std::unordered_map<std::string, std::string> resolved; // folder + '\n' + reference -> normalised path
    std::unordered_map<std::string, ObjectDraft> templates;
    std::vector<std::string> tilesetSources; // normalised .tsx path of each map tileset; empty when embedded
};

// The same file may be named once as a tileset and once as a template; each use checks the root it needs.
const Document& ExpectRoot(const Document& document, const char* rootName)
{
    const pugi::xml_node root = document.xml.document_element();
    if (std::string_view(root.name()) != rootName)
        throw ReadFailure(document.path + ": " + Describe(root) + ": expected a <" + rootName + "> root element");
    return document;
}

const Document& Reader::Parse(FileText& file, const std::string& path, const char* rootName)
{
    map.AddSourceFile(path);
    auto document = std::make_unique<Document>();
    document->path = path;
    document->folder = ParentFolder(path);
    if (file.text.empty()) throw ReadFailure(path + ": the file is empty");
    if (IsJsonDocument(path, file.text))
    {
        // The tree and the arrays keep copies of what they need: the JSON text goes as soon as it is read.
        TranslateJsonDocument(file.text, path, rootName, limits.maxTileBytes, document->xml, document->arrays);
        return ExpectRoot(*documents.insert_or_assign(path, std::move(document)).first->second, rootName);
    }
    document->buffer = file.buffer.empty() ? std::string(file.text) : std::move(file.buffer);
    const pugi::xml_parse_result result =
        document->xml.load_buffer_inplace(document->buffer.data(), document->buffer.size(), pugi::parse_default);
    if (!result)
        throw ReadFailure(path + ": malformed XML at byte " + std::to_string(result.offset) + ": " +
                          result.description());
    return ExpectRoot(*documents.insert_or_assign(path, std::move(document)).first->second, rootName);
}

const Document& Reader::Open(const std::string& path, const char* rootName)
{
    const auto found = documents.find(path);
    if (found != documents.end()) return ExpectRoot(*found->second, rootName);
    map.AddSourceFile(path); // before reading: a file that is missing now counts as one the map needs
    FileText file = ReadFileText(path);
    return Parse(file, path, rootName);
}

std::string Reader::Resolve(const std::string& folder, const char* reference)
{
    std::string key = folder;
    key += '\n';
    key += reference;
    const auto found = resolved.find(key);
    if (found != resolved.end()) return found->second;
    return resolved.emplace(std::move(key), ResolvePath(folder, reference)).first->second;
}

void Reader::ReserveTiles(const Source& source, const pugi::xml_node& node, std::uint64_t cells)
{
    const std::uint64_t bytes = cells * sizeof(TileInstance);
    if (cells > limits.maxTileBytes || tileBytes + bytes > limits.maxTileBytes)
        Fail(source.path, node, "tile data would need more than " + std::to_string(limits.maxTileBytes >> 20) + " MiB");
    tileBytes += bytes;
}

// Guards against a file that refers back to itself, directly or through others.
class OpenFileScope
{
  public:
    OpenFileScope(std::vector<std::string>& stack, const std::string& path) : files(stack)
    {
        if (std::find(files.begin(), files.end(), path) != files.end())
            throw ReadFailure(path + ": refers to itself (circular reference)");
        files.push_back(path);
    }
    ~OpenFileScope()
    {
        files.pop_back();
    }
    OpenFileScope(const OpenFileScope&) = delete;
    OpenFileScope& operator=(const OpenFileScope&) = delete;

  private:
    std::vector<std::string>& files;
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Properties
// ---------------------------------------------------------------------------------------------------------------

// Element and attribute names compared in place: no length taken first, no call into the C library, which a map of
// many objects otherwise spends much of its reading time in.
bool NameIs(const char* name, std::string_view wanted)
{
    for (const char c : wanted)
        if (*name++ != c) return false;
    return *name == '\0';
}

// The first of a repeated attribute counts, as a lookup by name would find.
void Keep(const char*& slot, const pugi::xml_attribute& attribute)
{
    if (!slot) slot = attribute.value();
}

// What the map's own file holds is read once and moved out; a tileset or template file's is copied.
template <class T>
T Take(const Source& source, T& value)
{
    if (source.readOnce) return std::move(value);
    return value;
}

// An index into one of the document's JSON arrays, or the index past the end when absent or malformed.
std::size_t JsonIndex(const pugi::xml_node& node, const char* name, std::size_t count)
{
    const std::int64_t index = IntAttribute(node, name, -1);
    return index >= 0 && static_cast<std::uint64_t>(index) < count ? static_cast<std::size_t>(index) : count;
}

std::vector<Property> Reader::ReadPropertyList(const Source& source, const pugi::xml_node& owner, int depth)
{
    return ReadProperties(source, owner, owner.child("properties"), depth);
}

std::vector<Property> Reader::ReadProperties(const Source& source, const pugi::xml_node& owner,
                                             const pugi::xml_node& properties, int depth)
{
    if (owner.attribute(kJsonPropertiesAttribute))
    {
        const std::size_t index = JsonIndex(owner, kJsonPropertiesAttribute, source.arrays.properties.size());
        if (index == source.arrays.properties.size()) Fail(source.path, owner, "malformed properties");
        return Take(source, source.arrays.properties[index]);
    }
    std::vector<Property> list;
    if (!properties) return list;
    if (depth > kMaxPropertyDepth) Fail(source.path, owner, "class properties nested deeper than 64 levels");
    for (const pugi::xml_node node : properties.children())
        if (NameIs(node.name(), "property")) list.push_back(ReadProperty(source, node, depth));
    return list;
}

// The attributes of a <property>, found in one pass; the first of a repeated name counts.
PropertyFields GatherPropertyFields(const pugi::xml_node& node)
{
    PropertyFields fields;
    const char* name = nullptr;
    const char* type = nullptr;
    const char* propertyType = nullptr;
    for (const pugi::xml_attribute attribute : node.attributes())
    {
        const char* key = attribute.name();
        if (NameIs(key, "name")) Keep(name, attribute);
        else if (NameIs(key, "type")) Keep(type, attribute);
        else if (NameIs(key, "value")) Keep(fields.value, attribute);
        else if (NameIs(key, "propertytype")) Keep(propertyType, attribute);
    }
    fields.name = name ? name : "";
    fields.type = type ? type : "";
    fields.propertyType = propertyType ? propertyType : "";
    // A multi-line string has no value attribute; its text is the element's content, untrimmed.
    if (!fields.value) fields.content = node.child_value();
    return fields;
}

Property Reader::ReadProperty(const Source& source, const pugi::xml_node& node, int depth)
{
    const PropertyFields fields = GatherPropertyFields(node);
    const bool isClass = fields.type == "class";
    return MakeProperty(fields, isClass ? ReadPropertyList(source, node, depth + 1) : std::vector<Property>{});
}

// Later entries replace earlier ones of the same name in place; new names are appended.
void MergeProperties(std::vector<Property>& base, std::vector<Property> overrides)
{
    for (Property& property : overrides)
    {
        const auto same = std::find_if(base.begin(), base.end(),
                                       [&](const Property& existing) { return existing.name == property.name; });
        if (same != base.end())
            *same = std::move(property);
        else
            base.push_back(std::move(property));
    }
}

PropertyBag MakeBag(std::vector<Property> list)
{
    PropertyBag bag;
    bag.SetProperties(std::move(list));
    return bag;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Objects and templates
// ---------------------------------------------------------------------------------------------------------------

std::vector<Vector2> ParsePoints(const std::string& file, const pugi::xml_node& node)
{
    std::vector<Vector2> points;
    std::string_view text = node.attribute("points").value();
    while (!text.empty())
    {
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        Vector2 point;
        const char* end = text.data() + text.size();
        const auto [afterX, errorX] = FloatFromChars(text.data(), end, point.x);
        if (errorX != std::errc() || afterX == end || *afterX != ',') Fail(file, node, "malformed points");
        const auto [afterY, errorY] = FloatFromChars(afterX + 1, end, point.y);
        if (errorY != std::errc()) Fail(file, node, "malformed points");
        points.push_back(point);
        text.remove_prefix(static_cast<std::size_t>(afterY - text.data()));
    }
    return points;
}

TextFields GatherTextFields(const pugi::xml_node& node)
{
    TextFields fields;
    for (const pugi::xml_attribute attribute : node.attributes())
    {
        const char* key = attribute.name();
        if (NameIs(key, "fontfamily")) Keep(fields.fontFamily, attribute);
        else if (NameIs(key, "pixelsize")) Keep(fields.pixelSize, attribute);
        else if (NameIs(key, "wrap")) Keep(fields.wrap, attribute);
        else if (NameIs(key, "bold")) Keep(fields.bold, attribute);
        else if (NameIs(key, "italic")) Keep(fields.italic, attribute);
        else if (NameIs(key, "underline")) Keep(fields.underline, attribute);
        else if (NameIs(key, "strikeout")) Keep(fields.strikeout, attribute);
        else if (NameIs(key, "kerning")) Keep(fields.kerning, attribute);
        else if (NameIs(key, "halign")) Keep(fields.halign, attribute);
        else if (NameIs(key, "valign")) Keep(fields.valign, attribute);
        else if (NameIs(key, "color")) Keep(fields.color, attribute);
    }
    fields.content = node.child_value();
    return fields;
}

// A template's tile gid belongs to the template's own tileset; shift it into the map's numbering.
std::uint32_t Reader::MapGid(const Source& source, std::uint32_t raw) const
{
    const TileInstance cell = DecodeGid(raw);
    if (cell.gid == 0 || cell.gid < source.gidFrom || cell.gid > source.gidTo) return raw;
    const std::int64_t shifted = static_cast<std::int64_t>(cell.gid) + source.gidShift;
    if (shifted <= 0 || shifted > kMaxGid) return raw & 0xF0000000u;
    return static_cast<std::uint32_t>(shifted) | (raw & 0xF0000000u);
}

void Keep(pugi::xml_node& slot, const pugi::xml_node& child)
{
    if (!slot) slot = child;
}

ObjectElement GatherObjectElement(const pugi::xml_node& node)
{
    ObjectElement element;
    ObjectFields& fields = element.fields;
    for (const pugi::xml_attribute attribute : node.attributes())
    {
        const char* key = attribute.name();
        if (NameIs(key, "id")) Keep(fields.id, attribute);
        else if (NameIs(key, "name")) Keep(fields.name, attribute);
        else if (NameIs(key, "class")) Keep(fields.className, attribute);
        else if (NameIs(key, "type")) Keep(fields.type, attribute);
        else if (NameIs(key, "x")) Keep(fields.x, attribute);
        else if (NameIs(key, "y")) Keep(fields.y, attribute);
        else if (NameIs(key, "rotation")) Keep(fields.rotation, attribute);
        else if (NameIs(key, "visible")) Keep(fields.visible, attribute);
        else if (NameIs(key, "gid")) Keep(fields.gid, attribute);
        else if (NameIs(key, "width")) Keep(fields.width, attribute);
        else if (NameIs(key, "height")) Keep(fields.height, attribute);
        else if (NameIs(key, "template")) Keep(fields.templatePath, attribute);
    }
    for (const pugi::xml_node child : node.children())
    {
        const char* key = child.name();
        if (NameIs(key, "ellipse")) fields.ellipse = true;
        else if (NameIs(key, "point")) fields.point = true;
        else if (NameIs(key, "polygon")) Keep(element.polygon, child);
        else if (NameIs(key, "polyline")) Keep(element.polyline, child);
        else if (NameIs(key, "text")) Keep(element.text, child);
        else if (NameIs(key, "properties")) Keep(element.properties, child);
    }
    return element;
}

// The values an object states over those of its template, if any: an instance keeps its template's size unless it
// states a size of its own.
void Reader::ApplyObjectFields(ObjectDraft& draft, const Source& source, const ObjectFields& fields, bool instance)
{
    ObjectData& object = draft.object;
    if (fields.id) object.uid = GidValue(fields.id);
    if (fields.name) object.name = fields.name;
    // The class is "class" (editor 1.9), else "type", as ClassAttribute reads it.
    const char* className = fields.className ? fields.className : fields.type;
    if (className && *className != '\0') object.className = className;
    object.position = {FloatValue(fields.x), FloatValue(fields.y)};
    if (fields.rotation) object.rotation = FloatValue(fields.rotation);
    if (fields.visible) object.visible = IntValue(fields.visible, 1) != 0;
    if (fields.gid)
    {
        const TileInstance cell = DecodeGid(MapGid(source, GidValue(fields.gid)));
        object.tileId = cell.gid;
        object.flipFlags = cell.flipFlags;
    }
    const float width = FloatValue(fields.width);
    const float height = FloatValue(fields.height);
    if (!instance || (width > 0.0f && height > 0.0f)) draft.width = width, draft.height = height;
    if (fields.ellipse) object.shape = ObjectShape::Ellipse;
    if (fields.point) object.shape = ObjectShape::Point;
}

void Reader::ApplyObjectNode(ObjectDraft& draft, const Source& source, const pugi::xml_node& node,
                             const ObjectElement& element, bool instance)
{
    ApplyObjectFields(draft, source, element.fields, instance);
    ObjectData& object = draft.object;
    if (element.polygon)
        object.shape = ObjectShape::Polygon, object.points.points = ParsePoints(source.path, element.polygon);
    if (element.polyline)
        object.shape = ObjectShape::Polyline, object.points.points = ParsePoints(source.path, element.polyline);
    if (element.text) object.shape = ObjectShape::Text, object.text = MakeText(GatherTextFields(element.text));
    MergeProperties(draft.properties, ReadProperties(source, node, element.properties, 0));
}

// The same steps for an object of a JSON file, whose shape, text and properties the translation already holds.
void Reader::ApplyJsonObject(ObjectDraft& draft, const Source& source, JsonObject& record, bool instance)
{
    ApplyObjectFields(draft, source, record.fields, instance);
    ObjectData& object = draft.object;
    JsonArrays& arrays = source.arrays;
    if (record.polygon < arrays.points.size())
        object.shape = ObjectShape::Polygon, object.points.points = Take(source, arrays.points[record.polygon]);
    if (record.polyline < arrays.points.size())
        object.shape = ObjectShape::Polyline, object.points.points = Take(source, arrays.points[record.polyline]);
    if (record.text < arrays.objectTexts.size()) object.shape = ObjectShape::Text, object.text = arrays.objectTexts[record.text];
    MergeProperties(draft.properties, Take(source, record.properties));
}

const ObjectDraft& Reader::TemplateDraft(const Source& source, const char* reference)
{
    const std::string path = Resolve(source.folder, reference);
    if (const auto found = templates.find(path); found != templates.end()) return found->second;
    const OpenFileScope scope(openFiles, path);
    const Document& document = Open(path, "template");
    const pugi::xml_node root = document.xml.document_element();
    JsonArrays& arrays = document.arrays;
    const std::size_t jsonObject = JsonIndex(root, kJsonObjectsAttribute, arrays.objects.size());
    const bool json = jsonObject < arrays.objects.size() && !arrays.objects[jsonObject].empty();
    const pugi::xml_node object = root.child("object");
    if (!json && !object) Fail(path, root, "the template holds no <object>");

    Source templateSource{document.path, document.folder, arrays};
    if (const pugi::xml_node tileset = root.child("tileset"))
    {
        const std::string tsxPath = Resolve(document.folder, tileset.attribute("source").value());
        if (tsxPath.empty()) Fail(path, tileset, "a template's tileset must be an external .tsx file");
        const TilesetData& mapTileset = map.Tilesets()[TilesetIndexFor(tsxPath)];
        const std::uint32_t firstGid = GidAttribute(tileset, "firstgid");
        templateSource.gidFrom = firstGid;
        templateSource.gidTo = firstGid + (mapTileset.lastGid - mapTileset.firstGid);
        templateSource.gidShift = static_cast<std::int64_t>(mapTileset.firstGid) - firstGid;
    }
    ObjectDraft draft;
    if (json)
    {
        JsonObject& record = arrays.objects[jsonObject].front();
        if (record.fields.templatePath) draft = TemplateDraft(templateSource, record.fields.templatePath);
        ApplyJsonObject(draft, templateSource, record, false);
    }
    else
    {
        const ObjectElement element = GatherObjectElement(object);
        if (element.fields.templatePath) draft = TemplateDraft(templateSource, element.fields.templatePath);
        ApplyObjectNode(draft, templateSource, object, element, false);
    }
    return templates.insert_or_assign(path, std::move(draft)).first->second;
}

// Polygons and polylines: the box around their points, which are relative to the object's position.
Rectangle PointsBox(Vector2 position, const std::vector<Vector2>& points)
{
    if (points.empty()) return {position.x, position.y, 0.0f, 0.0f};
    Vector2 low = points.front();
    Vector2 high = points.front();
    for (const Vector2 point : points)
    {
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    return {position.x + low.x, position.y + low.y, high.x - low.x, high.y - low.y};
}

// A tile object's (x, y) is the anchor its tileset's alignment names; unsized, it takes its tile's size.
Rectangle Reader::TileObjectBox(const ObjectData& object, const TilesetData& tileset, Rectangle box) const
{
    const TileData* tile = map.FindTileByGid(object.tileId);
    const bool ownImage = tile && !tile->imagePath.empty() && tile->imageSize.x > 0.0f;
    if (box.width <= 0.0f || box.height <= 0.0f)
    {
        box.width = ownImage ? tile->imageSize.x : tileset.tileSize.x;
        box.height = ownImage ? tile->imageSize.y : tileset.tileSize.y;
    }
    ObjectAlignment alignment = tileset.objectAlignment;
    if (alignment == ObjectAlignment::Unspecified)
        alignment =
            map.Meta().orientation == Orientation::Isometric ? ObjectAlignment::Bottom : ObjectAlignment::BottomLeft;
    // Fraction of the box left of and above the anchor, in the enumerators' order.
    static constexpr float kAnchorX[] = {0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
    static constexpr float kAnchorY[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
    const auto anchor = static_cast<std::size_t>(alignment);
    box.x -= kAnchorX[anchor] * box.width;
    box.y -= kAnchorY[anchor] * box.height;
    return box;
}

// Gives the object its property bag and the box the editor shows.
ObjectData Reader::Finish(ObjectDraft draft) const
{
    ObjectData& object = draft.object;
    object.properties = MakeBag(std::move(draft.properties));
    object.aabb = {object.position.x, object.position.y, draft.width, draft.height};
    if (object.shape == ObjectShape::Polygon || object.shape == ObjectShape::Polyline)
        object.aabb = PointsBox(object.position, object.points.points);
    if (object.shape == ObjectShape::Point) object.aabb.width = object.aabb.height = 0.0f;
    if (object.tileId == 0 || object.shape != ObjectShape::Rectangle) return std::move(draft.object);
    if (const TilesetData* tileset = map.FindTilesetByGid(object.tileId))
    {
        object.tilesetName = tileset->name;
        object.aabb = TileObjectBox(object, *tileset, object.aabb);
        return std::move(draft.object);
    }
    // A gid no tileset holds (drawn as the missing texture) stands as a tile of the map's grid would.
    TilesetData grid;
    grid.tileSize = map.Meta().tileSize;
    object.aabb = TileObjectBox(object, grid, object.aabb);
    return std::move(draft.object);
}

ObjectData Reader::ReadObject(const Source& source, const pugi::xml_node& node)
{
    const ObjectElement element = GatherObjectElement(node);
    const bool instance = element.fields.templatePath != nullptr;
    ObjectDraft draft = instance ? TemplateDraft(source, element.fields.templatePath) : ObjectDraft{};
    ApplyObjectNode(draft, source, node, element, instance);
    return Finish(std::move(draft));
}

ObjectData Reader::ReadJsonObject(const Source& source, JsonObject& record)
{
    const bool instance = record.fields.templatePath != nullptr;
    ObjectDraft draft = instance ? TemplateDraft(source, record.fields.templatePath) : ObjectDraft{};
    ApplyJsonObject(draft, source, record, instance);
    return Finish(std::move(draft));
}

// The group's objects in order. Its first <properties> element, found on the same walk, goes to `properties`:
// looking it up apart would walk a group of thousands of objects twice.
std::vector<ObjectData> Reader::ReadObjects(const Source& source, const pugi::xml_node& group,
                                            pugi::xml_node* properties)
{
    std::vector<ObjectData> objects;
    if (group.attribute(kJsonObjectsAttribute))
    {
        const std::size_t index = JsonIndex(group, kJsonObjectsAttribute, source.arrays.objects.size());
        if (index == source.arrays.objects.size()) Fail(source.path, group, "malformed objects");
        objects.reserve(source.arrays.objects[index].size());
        for (JsonObject& record : source.arrays.objects[index]) objects.push_back(ReadJsonObject(source, record));
        return objects;
    }
    for (const pugi::xml_node node : group.children())
    {
        if (NameIs(node.name(), "object"))
            objects.push_back(ReadObject(source, node));
        else if (properties && !*properties && NameIs(node.name(), "properties"))
            *properties = node;
    }
    return objects;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Tilesets
// ---------------------------------------------------------------------------------------------------------------

// The editor draws an image at the size of the file it loads, whatever width and height the map wrote beside it
// (a picture swapped for one of another size keeps the old numbers). Those count only when the header is unreadable.
Vector2 RealImageSize(const std::string& path, const pugi::xml_node& image)
{
    const std::optional<ImageExtent> extent = path.empty() ? std::nullopt : ReadImageExtent(path);
    if (!extent) return ImageSizeAttributes(image);
    return {static_cast<float>(extent->width), static_cast<float>(extent->height)};
}

ObjectAlignment ToObjectAlignment(std::string_view text)
{
    static constexpr std::pair<std::string_view, ObjectAlignment> kNames[] = {
        {"topleft", ObjectAlignment::TopLeft},        {"top", ObjectAlignment::Top},
        {"topright", ObjectAlignment::TopRight},      {"left", ObjectAlignment::Left},
        {"center", ObjectAlignment::Center},          {"right", ObjectAlignment::Right},
        {"bottomleft", ObjectAlignment::BottomLeft},  {"bottom", ObjectAlignment::Bottom},
        {"bottomright", ObjectAlignment::BottomRight}};
    for (const auto& [name, alignment] : kNames)
    {
        if (name == text) return alignment;
    }
    return ObjectAlignment::Unspecified;
}

// Tiled's terrain attribute: four comma-separated corner indices, an empty entry meaning none (-1).
std::array<std::int32_t, 4> ParseTerrain(std::string_view text)
{
    std::array<std::int32_t, 4> corners{0, 0, 0, 0};
    if (text.empty()) return corners;
    for (std::int32_t& corner : corners)
    {
        const std::size_t comma = std::min(text.find(','), text.size());
        const std::string_view entry = text.substr(0, comma);
        corner = -1;
        std::from_chars(entry.data(), entry.data() + entry.size(), corner);
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return corners;
}

TileData Reader::ReadTile(const Source& source, const pugi::xml_node& node, const TilesetData& tileset)
{
    TileData tile;
    const std::int64_t id = IntAttribute(node, "id", -1);
    if (id < 0 || id > kMaxGid - tileset.firstGid) Fail(source.path, node, "tile id missing or out of range");
    tile.id = static_cast<std::uint32_t>(id);
    tile.gid = tileset.firstGid + tile.id;
    tile.className = ClassAttribute(node);
    tile.terrainIndices = ParseTerrain(node.attribute("terrain").value());
    const float probability = FloatAttribute(node, "probability", 1.0f);
    tile.probability = static_cast<std::uint32_t>(std::clamp(probability, 0.0f, 1.0e6f) * 100.0f + 0.5f);
    if (const pugi::xml_node image = node.child("image"))
    {
        tile.imagePath = Resolve(source.folder, image.attribute("source").value());
        tile.imageSize = RealImageSize(tile.imagePath, image);
        tile.transparentColor = ColourAttribute(image, "trans", Color{0, 0, 0, 0});
    }
    // A tile cut from part of its image (editor 1.9 and later) states its own rectangle.
    tile.imagePosition = {FloatAttribute(node, "x"), FloatAttribute(node, "y")};
    if (node.attribute("width")) tile.imageSize.x = FloatAttribute(node, "width");
    if (node.attribute("height")) tile.imageSize.y = FloatAttribute(node, "height");
    tile.properties = MakeBag(ReadPropertyList(source, node, 0));
    if (const pugi::xml_node group = node.child("objectgroup")) tile.collisionObjects = ReadObjects(source, group);
    for (const pugi::xml_node frame : node.child("animation").children("frame"))
    {
        const std::int64_t frameId = IntAttribute(frame, "tileid", -1);
        if (frameId < 0 || frameId > kMaxGid - tileset.firstGid) Fail(source.path, frame, "frame tile id out of range");
        const std::int64_t duration = std::clamp<std::int64_t>(IntAttribute(frame, "duration"), 0, 0xFFFFFFFF);
        tile.animation.push_back(
            {tileset.firstGid + static_cast<std::uint32_t>(frameId), static_cast<std::uint32_t>(duration)});
    }
    return tile;
}

void Reader::ReadTilesetImage(const Source& source, const pugi::xml_node& node, TilesetData& tileset)
{
    const pugi::xml_node image = node.child("image");
    if (!image) return;
    tileset.imagePath = Resolve(source.folder, image.attribute("source").value());
    tileset.imageSize = RealImageSize(tileset.imagePath, image);
    tileset.transparentColor = ColourAttribute(image, "trans", Color{0, 0, 0, 0});
}

// Old tilesets state neither tilecount nor columns: their grid comes from the image, margin and spacing.
void Reader::SizeTileset(const Source& source, const pugi::xml_node& node, TilesetData& tileset, std::uint32_t maxId)
{
    const bool sliced = !tileset.imagePath.empty();
    std::uint64_t columns = SizeAttribute(source.path, node, "columns");
    std::uint64_t count = SizeAttribute(source.path, node, "tilecount");
    if (!sliced && count == 0 && !node.child("tile"))
    {
        // An image collection saved before its first image: it owns no gid at all (lastGid below firstGid), as the
        // editor then gives the next tileset the same firstgid.
        tileset.lastGid = tileset.firstGid - 1;
        return;
    }
    if (node.attribute("tilecount") && count == 0) Fail(source.path, node, "the tile count is 0");
    if (sliced && tileset.imageSize.x > 0.0f && (columns == 0 || count == 0))
    {
        if (tileset.tileSize.x <= 0.0f || tileset.tileSize.y <= 0.0f) Fail(source.path, node, "tile size is 0");
        const auto stepX = static_cast<std::uint64_t>(tileset.tileSize.x) + tileset.spacing;
        const auto stepY = static_cast<std::uint64_t>(tileset.tileSize.y) + tileset.spacing;
        const auto usableX = static_cast<std::int64_t>(tileset.imageSize.x) - tileset.margin + tileset.spacing;
        const auto usableY = static_cast<std::int64_t>(tileset.imageSize.y) - tileset.margin + tileset.spacing;
        const std::uint64_t gridColumns = usableX > 0 ? static_cast<std::uint64_t>(usableX) / stepX : 0;
        const std::uint64_t rows = usableY > 0 ? static_cast<std::uint64_t>(usableY) / stepY : 0;
        if (columns == 0) columns = gridColumns;
        if (count == 0) count = gridColumns * rows;
        if (count == 0) Fail(source.path, node, "the image holds no whole tile, so the tile count is 0");
    }
    if (!sliced && count == 0) count = maxId + 1;
    const std::uint64_t span = std::max<std::uint64_t>({count, std::uint64_t{maxId} + 1, 1});
    if (tileset.firstGid + span - 1 > kMaxGid) Fail(source.path, node, "the tileset's gids exceed the gid range");
    tileset.columns = static_cast<std::uint32_t>(columns);
    tileset.tileCount = static_cast<std::uint32_t>(count);
    tileset.lastGid = static_cast<std::uint32_t>(tileset.firstGid + span - 1);
}

TilesetData Reader::ReadTileset(const Source& source, const pugi::xml_node& node, std::uint32_t firstGid)
{
    TilesetData tileset;
    tileset.firstGid = firstGid;
    tileset.name = node.attribute("name").value();
    tileset.className = node.attribute("class").value();
    tileset.spacing = SizeAttribute(source.path, node, "spacing");
    tileset.margin = SizeAttribute(source.path, node, "margin");
    // An image is cut into tiles of this size, so there it may not be 0; an image collection's tiles bring their own.
    const ZeroSize zeroTile = node.child("image") ? ZeroSize::Refused : ZeroSize::Allowed;
    tileset.tileSize = {static_cast<float>(SizeAttribute(source.path, node, "tilewidth", 0, zeroTile)),
                        static_cast<float>(SizeAttribute(source.path, node, "tileheight", 0, zeroTile))};
    const pugi::xml_node offset = node.child("tileoffset");
    tileset.tileOffset = {static_cast<float>(IntAttribute(offset, "x")), static_cast<float>(IntAttribute(offset, "y"))};
    tileset.objectAlignment = ToObjectAlignment(node.attribute("objectalignment").value());
    // Unknown words read as the defaults, as the editor reads them.
    const std::string_view renderSize = node.attribute("tilerendersize").value();
    tileset.renderSize = renderSize == "grid" ? TileRenderSize::Grid : TileRenderSize::Tile;
    const std::string_view fillMode = node.attribute("fillmode").value();
    tileset.fillMode = fillMode == "preserve-aspect-fit" ? FillMode::PreserveAspectFit : FillMode::Stretch;
    tileset.properties = MakeBag(ReadPropertyList(source, node, 0));
    ReadTilesetImage(source, node, tileset);

    std::uint32_t maxId = 0;
    for (const pugi::xml_node tileNode : node.children("tile"))
    {
        TileData tile = ReadTile(source, tileNode, tileset);
        maxId = std::max(maxId, tile.id);
        tileset.tiles.try_emplace(tile.gid, std::move(tile)); // a repeated id keeps the first description
    }
    SizeTileset(source, node, tileset, maxId);
    return tileset;
}

TilesetData Reader::ReadTilesetReference(const Source& source, const pugi::xml_node& node, std::uint32_t firstGid)
{
    const std::string path = Resolve(source.folder, node.attribute("source").value());
    const OpenFileScope scope(openFiles, path);
    const Document& document = Open(path, "tileset");
    const pugi::xml_node root = document.xml.document_element();
    const Source tsx{document.path, document.folder, document.arrays};
    if (root.attribute("source")) return ReadTilesetReference(tsx, root, firstGid);
    return ReadTileset(tsx, root, firstGid);
}

// The map tileset read from that .tsx; a template may name one the map lacks, which is then appended.
std::size_t Reader::TilesetIndexFor(const std::string& tsxPath)
{
    const auto found = std::find(tilesetSources.begin(), tilesetSources.end(), tsxPath);
    if (found != tilesetSources.end()) return static_cast<std::size_t>(found - tilesetSources.begin());
    std::uint32_t firstGid = 1;
    for (const TilesetData& tileset : map.Tilesets()) firstGid = std::max(firstGid, tileset.lastGid + 1);
    const OpenFileScope scope(openFiles, tsxPath);
    const Document& document = Open(tsxPath, "tileset");
    const Source tsx{document.path, document.folder, document.arrays};
    map.Tilesets().push_back(ReadTileset(tsx, document.xml.document_element(), firstGid));
    FitTilesetsToTheirPictures(map.Tilesets());
    tilesetSources.push_back(tsxPath);
    return map.Tilesets().size() - 1;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Layers and tile data
// ---------------------------------------------------------------------------------------------------------------

std::vector<TileInstance> Reader::ReadCells(const Source& source, const pugi::xml_node& data,
                                            const pugi::xml_node& body, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t cells = std::uint64_t{width} * height;
    ReserveTiles(source, body, cells);
    if (body.attribute(kJsonCellsAttribute))
    {
        const std::size_t index = JsonIndex(body, kJsonCellsAttribute, source.arrays.cells.size());
        std::vector<TileInstance> tiles;
        if (index < source.arrays.cells.size()) tiles = std::move(source.arrays.cells[index]);
        if (tiles.size() != cells)
            Fail(source.path, body,
                 "holds " + std::to_string(tiles.size()) + " cells, expected " + std::to_string(cells));
        return tiles;
    }
    const std::string_view encoding = data.attribute("encoding").value();
    const std::string_view compression = data.attribute("compression").value();
    if (encoding.empty())
    {
        if (!compression.empty()) Fail(source.path, data, "compression needs base64 encoding");
        std::vector<TileInstance> tiles;
        for (const pugi::xml_node tile : body.children("tile"))
        {
            if (tiles.size() == cells) Fail(source.path, body, "more <tile> elements than cells");
            tiles.push_back(DecodeGid(GidAttribute(tile, "gid")));
        }
        // The editor writes every cell; accepting fewer would let a tiny file claim a huge empty layer.
        if (tiles.size() != cells)
            Fail(source.path, body,
                 "holds " + std::to_string(tiles.size()) + " <tile> elements, expected " + std::to_string(cells));
        return tiles;
    }
    TileEncoding decodeAs = TileEncoding::Csv;
    if (encoding == "base64")
        decodeAs = TileEncoding::Base64;
    else if (encoding != "csv")
        Fail(source.path, data, "unknown encoding \"" + std::string(encoding) + "\"");
    TileCompression inflateAs = TileCompression::None;
    if (compression == "zlib")
        inflateAs = TileCompression::Zlib;
    else if (compression == "gzip")
        inflateAs = TileCompression::Gzip;
    else if (compression == "zstd")
        inflateAs = TileCompression::Zstd;
    else if (!compression.empty())
        Fail(source.path, data, "unknown compression \"" + std::string(compression) + "\"");
    if (decodeAs == TileEncoding::Csv && inflateAs != TileCompression::None)
        Fail(source.path, data, "compression needs base64 encoding");
    try
    {
        std::string_view text = body.child_value();
        std::string jsonText;
        if (body.attribute(kJsonTextAttribute))
        {
            const std::size_t index = JsonIndex(body, kJsonTextAttribute, source.arrays.texts.size());
            // Each layer is read once: its text goes when its cells are decoded.
            if (index < source.arrays.texts.size()) jsonText = std::move(source.arrays.texts[index]);
            text = jsonText;
        }
        return DecodeTileData(text, decodeAs, inflateAs, static_cast<std::size_t>(cells));
    }
    catch (const TileDataError& error)
    {
        Fail(source.path, body, error.what());
    }
}

void Reader::ReadTileLayer(const Source& source, const pugi::xml_node& node, LayerData& layer)
{
    TileLayerData& tiles = layer.tileLayer;
    tiles.size = layer.size;
    const pugi::xml_node data = node.child("data");
    if (!data) return;
    for (const pugi::xml_node chunkNode : data.children("chunk"))
    {
        ChunkData chunk;
        const std::uint32_t width = SizeAttribute(source.path, chunkNode, "width");
        const std::uint32_t height = SizeAttribute(source.path, chunkNode, "height");
        const std::int64_t left = IntAttribute(chunkNode, "x");
        const std::int64_t top = IntAttribute(chunkNode, "y");
        if (left < -kMaxChunkCell || left + width > kMaxChunkCell || top < -kMaxChunkCell ||
            top + height > kMaxChunkCell)
            Fail(source.path, chunkNode, "chunk lies more than 16777216 cells from the origin");
        chunk.position = {static_cast<float>(left), static_cast<float>(top)};
        chunk.size = {static_cast<float>(width), static_cast<float>(height)};
        chunk.tiles = ReadCells(source, data, chunkNode, width, height);
        tiles.chunks.push_back(std::move(chunk));
    }
    // An infinite map keeps its cells in chunks; the editor writes an empty layer as <data> without any.
    if (!tiles.chunks.empty() || infiniteMap) return;
    const auto width = static_cast<std::uint32_t>(layer.size.x);
    const auto height = static_cast<std::uint32_t>(layer.size.y);
    tiles.tiles = ReadCells(source, data, data, width, height);
}

void Reader::ReadImageLayer(const Source& source, const pugi::xml_node& node, LayerData& layer)
{
    ImageLayerData& image = layer.imageLayer;
    image.repeatX = FlagAttribute(node, "repeatx", false);
    image.repeatY = FlagAttribute(node, "repeaty", false);
    image.locked = FlagAttribute(node, "locked", false);
    // Before offsets existed an image layer kept its position in x and y.
    if (!node.attribute("offsetx") && !node.attribute("offsety"))
        layer.offset = {FloatAttribute(node, "x"), FloatAttribute(node, "y")};
    const pugi::xml_node imageNode = node.child("image");
    if (!imageNode) return;
    image.imagePath = Resolve(source.folder, imageNode.attribute("source").value());
    image.imageSize = RealImageSize(image.imagePath, imageNode);
    if (const std::optional<Color> trans = ParseColour(imageNode.attribute("trans").value()))
        image.hasTransparency = true, image.transparentColor = *trans;
}

LayerData Reader::ReadLayer(const Source& source, const pugi::xml_node& node, int depth)
{
    LayerData layer;
    layer.name = node.attribute("name").value();
    layer.className = node.attribute("class").value();
    layer.visible = FlagAttribute(node, "visible", true);
    layer.opacity = FloatAttribute(node, "opacity", 1.0f);
    layer.offset = {FloatAttribute(node, "offsetx"), FloatAttribute(node, "offsety")};
    layer.parallaxFactor = {FloatAttribute(node, "parallaxx", 1.0f), FloatAttribute(node, "parallaxy", 1.0f)};
    layer.tint = ColourAttribute(node, "tintcolor", Color{255, 255, 255, 255});

    const std::string_view kind = node.name();
    if (kind != "objectgroup") layer.properties = MakeBag(ReadPropertyList(source, node, 0));
    // Only tile layers have a size; the width and height old editors wrote on object groups mean nothing.
    if (kind == "layer")
    {
        layer.size = {static_cast<float>(SizeAttribute(source.path, node, "width")),
                      static_cast<float>(SizeAttribute(source.path, node, "height"))};
        ReadTileLayer(source, node, layer);
    }
    if (kind == "objectgroup")
    {
        layer.type = LayerType::Object;
        layer.objectLayer.color = ColourAttribute(node, "color", Color{255, 255, 255, 255});
        const bool byIndex = std::string_view(node.attribute("draworder").value()) == "index";
        layer.objectLayer.drawOrder = byIndex ? ObjectDrawOrder::Index : ObjectDrawOrder::TopDown;
        pugi::xml_node properties;
        layer.objectLayer.objects = ReadObjects(source, node, &properties);
        layer.properties = MakeBag(ReadProperties(source, node, properties, 0));
    }
    if (kind == "imagelayer") layer.type = LayerType::Image, ReadImageLayer(source, node, layer);
    if (kind != "group") return layer;
    layer.type = LayerType::Group;
    if (depth >= kMaxGroupDepth) Fail(source.path, node, "groups nested deeper than 64 levels");
    for (const pugi::xml_node child : node.children())
    {
        const std::string_view childKind = child.name();
        if (childKind == "layer" || childKind == "objectgroup" || childKind == "imagelayer" || childKind == "group")
            layer.children.push_back(ReadLayer(source, child, depth + 1));
    }
    return layer;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Map and entry points
// ---------------------------------------------------------------------------------------------------------------

Orientation ToOrientation(std::string_view text)
{
    if (text == "orthogonal") return Orientation::Orthogonal;
    if (text == "isometric") return Orientation::Isometric;
    if (text == "staggered") return Orientation::Staggered;
    if (text == "hexagonal") return Orientation::Hexagonal;
    return Orientation::None;
}

// A file without the attribute means the editor's default, right-down.
RenderOrder ToRenderOrder(std::string_view text)
{
    if (text.empty() || text == "right-down") return RenderOrder::RightDown;
    if (text == "right-up") return RenderOrder::RightUp;
    if (text == "left-down") return RenderOrder::LeftDown;
    if (text == "left-up") return RenderOrder::LeftUp;
    return RenderOrder::None;
}

void ReadMetadata(const std::string& file, const pugi::xml_node& root, MapRuntime::Metadata& meta)
{
    meta.className = root.attribute("class").value();
    meta.orientation = ToOrientation(root.attribute("orientation").value());
    meta.renderOrder = ToRenderOrder(root.attribute("renderorder").value());
    // Stagger settings exist only for staggered and hexagonal maps, where the editor defaults them to y, odd.
    const bool staggered = meta.orientation == Orientation::Staggered || meta.orientation == Orientation::Hexagonal;
    const std::string_view axis = root.attribute("staggeraxis").as_string(staggered ? "y" : "");
    const std::string_view index = root.attribute("staggerindex").as_string(staggered ? "odd" : "");
    meta.staggerAxis = axis == "x" ? StaggerAxis::X : axis == "y" ? StaggerAxis::Y : StaggerAxis::None;
    meta.staggerIndex = index == "even" ? StaggerIndex::Even : index == "odd" ? StaggerIndex::Odd : StaggerIndex::None;
    meta.tileCount = {static_cast<float>(SizeAttribute(file, root, "width", 0, ZeroSize::Refused)),
                      static_cast<float>(SizeAttribute(file, root, "height", 0, ZeroSize::Refused))};
    meta.tileSize = {static_cast<float>(SizeAttribute(file, root, "tilewidth", 0, ZeroSize::Refused)),
                     static_cast<float>(SizeAttribute(file, root, "tileheight", 0, ZeroSize::Refused))};
    meta.hexSideLength = static_cast<float>(IntAttribute(root, "hexsidelength"));
    meta.backgroundColor = ColourAttribute(root, "backgroundcolor", Color{0, 0, 0, 0});
    meta.parallaxOrigin = {FloatAttribute(root, "parallaxoriginx"), FloatAttribute(root, "parallaxoriginy")};
}

void Reader::ReadMap(FileText& file, const std::string& path)
{
    const OpenFileScope scope(openFiles, path);
    const Document& document = Parse(file, path, "map");
    const pugi::xml_node root = document.xml.document_element();
    const Source source{.path = document.path, .folder = document.folder, .arrays = document.arrays, .readOnce = true};
    map.Meta().mapPath = path;
    ReadMetadata(path, root, map.Meta());
    infiniteMap = FlagAttribute(root, "infinite", false);
    map.Properties().SetProperties(ReadPropertyList(source, root, 0));
    for (const pugi::xml_node node : root.children("tileset"))
    {
        const std::int64_t firstGid = IntAttribute(node, "firstgid", 0);
        if (firstGid < 1 || firstGid > kMaxGid) Fail(path, node, "firstgid missing or out of range");
        const auto first = static_cast<std::uint32_t>(firstGid);
        const bool external = static_cast<bool>(node.attribute("source"));
        map.Tilesets().push_back(external ? ReadTilesetReference(source, node, first)
                                          : ReadTileset(source, node, first));
        tilesetSources.push_back(external ? Resolve(document.folder, node.attribute("source").value()) : "");
    }
    // Before any object asks which tileset holds its gid: a picture grown since the map was saved brings its tiles.
    FitTilesetsToTheirPictures(map.Tilesets());
    for (const pugi::xml_node node : root.children())
    {
        const std::string_view kind = node.name();
        if (kind == "layer" || kind == "objectgroup" || kind == "imagelayer" || kind == "group")
            map.Layers().push_back(ReadLayer(source, node, 0));
    }
}

std::shared_ptr<MapRuntime> ReadGuarded(const std::string& path, const TmxReadLimits& limits,
                                        const std::optional<std::string_view>& contents, std::string* failure,
                                        std::vector<std::string>* openedFiles)
{
    auto map = MapRuntime::Create();
    // Messages name the map's format; an unreadable file of unknown extension counts as TMX.
    const char* reader = IsJsonDocument(path, contents.value_or("")) ? "JSON map reader" : "TMX reader";
    std::string reason;
    try
    {
        FileText file = contents ? TextInMemory(*contents) : ReadFileText(path);
        if (IsJsonDocument(path, file.text)) reader = "JSON map reader";
        Reader(*map, limits).ReadMap(file, path);
        return map;
    }
    catch (const ReadFailure& refused)
    {
        reason = refused.what();
    }
    catch (const std::exception& error) // the file system refusing a path, or memory running out
    {
        reason = path + ": " + error.what();
    }
    std::fprintf(stderr, "%s: %s\n", reader, reason.c_str());
    if (failure != nullptr) *failure = std::move(reason);
    if (openedFiles != nullptr)
    {
        *openedFiles = map->SourceFiles();
        if (std::find(openedFiles->begin(), openedFiles->end(), path) == openedFiles->end())
            openedFiles->insert(openedFiles->begin(), path);
    }
    return nullptr;
}

} // namespace

std::shared_ptr<MapRuntime> ReadTmxMap(const std::string& path, const TmxReadLimits& limits, std::string* failure,
                                       std::vector<std::string>* openedFiles)
{
    return ReadGuarded(path, limits, std::nullopt, failure, openedFiles);
}

std::shared_ptr<MapRuntime> ReadTmxMapFromMemory(std::string_view contents, const std::string& path,
                                                 const TmxReadLimits& limits)
{
    return ReadGuarded(path, limits, contents, nullptr, nullptr);
}

namespace
{

void ListLayerImagePaths(const std::vector<LayerData>& layers, std::vector<std::string>& paths)
{
    for (const LayerData& layer : layers)
    {
        paths.push_back(layer.imageLayer.imagePath);
        ListLayerImagePaths(layer.children, paths);
    }
}

} // namespace

std::string FindMissingMapFile(const std::string& path)
{
    const std::string normalised = NormalizePath(path);
    auto map = MapRuntime::Create();
    try
    {
        FileText file = ReadFileText(normalised);
        Reader(*map, {}).ReadMap(file, normalised);
    }
    catch (const MissingFile& missing)
    {
        return missing.Path();
    }
    catch (const std::exception&) // any other fault is the load's to report
    {
        return {};
    }
    std::vector<std::string> images;
    for (const TilesetData& tileset : map->Tilesets())
    {
        images.push_back(tileset.imagePath);
        for (const auto& [gid, tile] : tileset.tiles) images.push_back(tile.imagePath);
    }
    ListLayerImagePaths(map->Layers(), images);
    std::error_code error;
    for (const std::string& image : images)
        if (!image.empty() && !std::filesystem::is_regular_file(image, error)) return image;
    return {};
}

} // namespace tiled
