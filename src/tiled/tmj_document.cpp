// tmj_document.cpp: reads a Tiled JSON document in one streaming pass (json_scanner.h) and writes, as each member
// arrives, the TMX elements and attributes it stands for. Types are checked here, with the JSON path
// in the message; what the values mean (sizes, ranges, gids, templates, tile budgets) is left to the TMX reader, so
// both formats obey the same rules; its messages name the elements made here by their JSON paths too. The bulk of a
// map never becomes XML: tile data (gid arrays and base64 strings), objects with their points and texts, and
// properties go straight into JsonArrays, objects as the fields the reader's object rules take, properties made by
// the rules both formats share (element_fields.h).
//
// [SECTION] Values, kinds and paths
// [SECTION] The translator: frames and parse events
// [SECTION] Documents: map, tileset, template
// [SECTION] Tilesets and tiles
// [SECTION] Layers and tile data
// [SECTION] Objects
// [SECTION] Properties: the array form, and the object form of editors before 1.2
// [SECTION] Closing an object or array
// [SECTION] Entry points
#include "tiled/tmj_document.h"

#include "platform/float_chars.h"
#include "tiled/element_fields.h"
#include "tiled/json_scanner.h"
#include "tiled/tmx_attributes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <unordered_map>

namespace tiled
{
namespace
{

using tmx_detail::ReadFailure;

// 64 nested groups take 128 levels (object, "layers" array); anything deeper is no map the editor writes.
constexpr std::size_t kMaxJsonDepth = 256;
// Every value but a cell becomes part of an XML element, an object or a property, tens of bytes each.
constexpr std::uint64_t kMaxJsonValues = std::uint64_t{1} << 23;
// The file is held while its strings are copied out of it: a quarter of the 1 GiB an XML file may take.
constexpr std::size_t kMaxJsonBytes = std::size_t{256} << 20;
// Class values nest no deeper than in a TMX file.
constexpr std::size_t kMaxClassDepth = 64;
// Texts of objects are kept in blocks of this size; a longer one takes a block of its own.
constexpr std::size_t kTextBlockBytes = std::size_t{64} << 10;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Values, kinds and paths
// ---------------------------------------------------------------------------------------------------------------

enum class ValueType : std::uint8_t
{
    Null,
    Flag,
    Signed,
    Unsigned,
    Fraction,
    String,
    Object,
    Array,
};

// One parse event's value; text points into the parser's buffer and lives as long as the event.
struct Value
{
    ValueType type = ValueType::Null;
    bool flag = false;
    std::int64_t integer = 0;
    std::uint64_t whole = 0;
    std::string_view text; // a string's contents; a fraction as written
};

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

// The parser hands over a whole number too large for 64 bits as a double; it is still written as a whole number,
// and the size rules refuse it by name as they refuse any size out of range.
bool IsWholeText(std::string_view text)
{
    return !text.empty() && text.find_first_of(".eE") == std::string_view::npos;
}

const char* Found(ValueType type, std::string_view text)
{
    switch (type)
    {
    case ValueType::Null:
        return "null";
    case ValueType::Flag:
        return "boolean";
    case ValueType::Signed:
    case ValueType::Unsigned:
        return "a whole number";
    case ValueType::Fraction:
        return IsWholeText(text) ? "a whole number" : "a number with a fraction";
    case ValueType::String:
        return "string";
    case ValueType::Object:
        return "object";
    case ValueType::Array:
        return "array";
    }
    return "";
}

bool IsKind(ValueType type, std::string_view text, Kind kind)
{
    switch (kind)
    {
    case Kind::String:
        return type == ValueType::String;
    case Kind::Number:
        return type == ValueType::Signed || type == ValueType::Unsigned || type == ValueType::Fraction;
    case Kind::Whole:
        return type == ValueType::Signed || type == ValueType::Unsigned ||
               (type == ValueType::Fraction && IsWholeText(text));
    case Kind::Flag:
        return type == ValueType::Flag;
    case Kind::Array:
        return type == ValueType::Array;
    case Kind::Object:
        return type == ValueType::Object;
    }
    return false;
}

// Member names are short: compared here byte by byte, as a call into the C library for each of the many
// comparisons a member takes cost a tenth of the reading time of a map of many objects.
bool Is(std::string_view key, std::string_view name)
{
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
    {
        if (key[i] != name[i]) return false;
    }
    return true;
}

// The name among names that key is, or null; a name given as a literal, so it serves as an attribute name too.
const char* OneOf(std::string_view key, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
    {
        if (Is(key, name)) return name.data();
    }
    return nullptr;
}

void SetAttribute(pugi::xml_node node, const char* name, std::string_view text)
{
    node.append_attribute(name).set_value(text.data(), text.size());
}

// A new element that failure messages name by the JSON path it was made from.
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name, const std::string& jsonPath)
{
    pugi::xml_node node = parent.append_child(name);
    SetAttribute(node, tmx_detail::kJsonPathAttribute, jsonPath);
    return node;
}

pugi::xml_node ImageChild(pugi::xml_node owner)
{
    const pugi::xml_node image = owner.child("image");
    return image ? image : owner.append_child("image");
}

// An unsigned attribute written here, or 2^32 when absent or out of range (no size check applies then).
std::uint64_t SizeOf(const pugi::xml_node& node, const char* name)
{
    const std::string_view text = node.attribute(name).value();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : std::uint64_t{1} << 32;
}

// A class value lists its members by name; a name given twice keeps its last value.
void SortMembers(std::vector<Property>& members)
{
    std::stable_sort(members.begin(), members.end(),
                     [](const Property& a, const Property& b) { return a.name < b.name; });
    const auto last = std::unique(members.rbegin(), members.rend(),
                                  [](const Property& a, const Property& b) { return a.name == b.name; });
    members.erase(members.begin(), last.base());
}

// A property of the object form of editors before 1.2: its type comes from "propertytypes" when the owner is
// complete, else from its JSON value.
struct OldProperty
{
    std::string name;
    const char* type;
    std::string value;
};

struct OldProperties
{
    std::vector<OldProperty> values;
    std::vector<std::pair<std::string, std::string>> types; // name, type
};

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The translator: frames and parse events
// ---------------------------------------------------------------------------------------------------------------

// What an open object or array stands for.
enum class Context : std::uint8_t
{
    // objects
    Map,
    Tileset,
    Template,
    TemplateTileset,
    TileOffset,
    Tile,
    AnimationFrame,
    TileObjectGroup,
    Layer,
    Chunk,
    Object,
    Point,
    Text,
    Property,
    ClassMembers,
    PropertyMap,   // "properties" as an object (editors before 1.2)
    PropertyTypes, // "propertytypes" beside it
    TileMap,       // "tiles" as an object keyed by tile id (editors before 1.2)
    TilePropertyMap,
    TilePropertyTypeMap,
    Skip,
    // arrays
    Layers,
    Tilesets,
    Tiles,
    Animation,
    Objects,
    Points,
    Properties,
    Terrain,
    Cells,
    Chunks,
    SkipArray,
};

// Bits of Frame::seen.
constexpr std::uint8_t kSeenType = 1;
constexpr std::uint8_t kSeenName = 2;
constexpr std::uint8_t kSeenValue = 4;
constexpr std::uint8_t kSeenX = 8;
constexpr std::uint8_t kSeenY = 16;
constexpr std::uint8_t kSeenData = 32;
constexpr std::uint8_t kSeenMapMember = 64;

struct Frame
{
    Context context = Context::Skip;
    bool array = false;
    pugi::xml_node node;                       // the element this object or array writes into
    std::size_t index = 0;                     // arrays: the element being read
    std::string_view key;                      // objects: the member being read, in the file's text or in keyCopy
    std::string keyCopy;                       // a member name that held escapes
    std::uint8_t seen = 0;                     // members met, by the bits above
    std::size_t slot = 0;                      // Cells, Points, Objects: the array of JsonArrays being filled
    std::vector<TileInstance>* gids = nullptr; // Cells: arrays.cells[slot], which no other array opens beside
    JsonObject* object = nullptr;              // Object: the object being read
    std::vector<Property>* list = nullptr;     // Properties: where each property goes
    std::string text; // Terrain: the corners so far; Property: its declared type; Tileset: a map member's name
    // Points, Point: the polygon's points, which no other array opens beside; a point is written in place.
    std::vector<Vector2>* points = nullptr;
    // Property: its name, class name and value, kept until its type is known; Property, ClassMembers: the members
    std::string name;
    std::string propertyType;
    ValueType valueType = ValueType::Null;
    std::string valueText;
    std::vector<Property> members;
    TextFields textFields;        // Text
    OldProperties* old = nullptr; // PropertyMap, PropertyTypes: where they go
    OldProperties ownOld;         // any owner of properties
};

// The cells of a layer or chunk: a base64 string or a gid array, and where it stands in the file.
struct CellsBody
{
    pugi::xml_node node;
    std::string path;
    bool text = false;
    std::uint64_t held = 0;
};

// A tile layer's data settings and bodies, checked against each other once the layer is complete.
struct TileDataState
{
    pugi::xml_node data;
    bool base64 = false;
    std::string compression;
    std::vector<CellsBody> bodies;
};

struct Opened
{
    Context context = Context::Skip;
    pugi::xml_node node;
    std::size_t slot = 0;
    JsonObject* object = nullptr;
    std::vector<Property>* list = nullptr;
    OldProperties* old = nullptr;
};

// An object or array that writes into nothing but its own frame.
Opened Into(Context context)
{
    Opened opened;
    opened.context = context;
    return opened;
}

// A tile of the object form of "tiles", "tileproperties" or "tilepropertytypes" (editors before 1.2).
struct OldTile
{
    pugi::xml_node node;
    OldProperties properties;
};

class Translator : public JsonHandler
{
  public:
    Translator(std::string_view contents, const std::string& filePath, const char* rootElement,
               std::uint64_t maxTileBytes, pugi::xml_document& document, JsonArrays& jsonArrays)
        : text(contents), file(filePath), rootName(rootElement), maxCells(maxTileBytes / sizeof(TileInstance)),
          budgetMiB(maxTileBytes >> 20), out(document), arrays(jsonArrays), frames(kMaxJsonDepth + 1)
    {
    }

    void Null() override
    {
        Scalar(Value{});
    }
    void Flag(bool value) override
    {
        Value flag;
        flag.type = ValueType::Flag;
        flag.flag = value;
        Scalar(flag);
    }
    void Signed(std::int64_t value) override
    {
        Value number;
        number.type = ValueType::Signed;
        number.integer = value;
        Scalar(number);
    }
    void Unsigned(std::uint64_t value) override
    {
        WholeNumbers({&value, 1});
    }
    void WholeNumbers(std::span<const std::uint64_t> values) override
    {
        if (depth == 0 || Top().context != Context::Cells)
        {
            for (const std::uint64_t value : values)
            {
                Value number;
                number.type = ValueType::Unsigned;
                number.whole = value;
                Scalar(number);
            }
            return;
        }
        // The bulk of a tile map: straight to its cells. The run is checked whole first; a run at fault is taken
        // gid by gid, so that the failure names its cell.
        Frame& frame = Top();
        const bool gids =
            std::all_of(values.begin(), values.end(), [](std::uint64_t gid) { return gid <= 0xFFFFFFFFu; });
        if (!gids || values.size() > maxCells - cells)
        {
            for (const std::uint64_t value : values)
            {
                AppendGid(frame, value);
                ++frame.index;
            }
            return;
        }
        std::vector<TileInstance>& layer = *frame.gids;
        for (const std::uint64_t value : values) layer.push_back(DecodeGid(static_cast<std::uint32_t>(value)));
        cells += values.size();
        frame.index += values.size();
    }
    void Fraction(std::string_view text) override
    {
        if (top != nullptr && top->context == Context::Point) // the bulk of a large polygon: straight to its point
        {
            CountValue();
            const bool y = Is(top->key, "y");
            if (!y && !Is(top->key, "x")) return;
            return SetCoordinate(*top, text, y);
        }
        Value number;
        number.type = ValueType::Fraction;
        number.text = text;
        Scalar(number);
    }
    void String(std::string_view text) override
    {
        Value string;
        string.type = ValueType::String;
        string.text = text;
        Scalar(string);
    }
    void Key(std::string_view name) override
    {
        // A name without escapes lies in the file's text; one with escapes is in the scanner's buffer, which the
        // next string reuses.
        Frame& frame = Top();
        frame.key = name;
        if (name.data() < text.data() || name.data() >= text.data() + text.size()) [[unlikely]]
            frame.key = frame.keyCopy = name;
    }
    void StartObject() override
    {
        if (top != nullptr && top->context == Context::Points) return OpenPoint();
        Open(false);
    }
    void EndObject() override
    {
        Close();
    }
    void StartArray() override
    {
        Open(true);
    }
    void EndArray() override
    {
        Close();
    }

  private:
    Frame& Top()
    {
        return *top;
    }

    // The path of the value the first `count` frames lead to; a very deep one keeps its first and last steps.
    std::string Where(std::size_t count) const
    {
        constexpr std::size_t kHead = 8;
        constexpr std::size_t kTail = 4;
        std::string path;
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i == kHead && count > kHead + kTail + 1)
            {
                path += "...";
                i = count - kTail;
            }
            const Frame& frame = frames[i];
            if (frame.array)
            {
                path += '[';
                path += std::to_string(frame.index);
                path += ']';
                continue;
            }
            if (!path.empty() && path.back() != '.') path += '.';
            path += frame.key;
        }
        return path.empty() ? "(document)" : path;
    }
    std::string Here() const
    {
        return Where(depth);
    }

    [[noreturn]] void FailAt(const std::string& path, const std::string& what) const
    {
        throw ReadFailure(file + ": " + path + ": " + what);
    }
    [[noreturn]] void Fail(const std::string& what) const
    {
        FailAt(Here(), what);
    }
    // The object or array being closed, only worked out when it is at fault.
    std::string Closing() const
    {
        return Where(depth - 1);
    }
    [[noreturn]] void FailClosing(const std::string& what) const
    {
        FailAt(Closing(), what);
    }
    [[noreturn]] void Mismatch(Kind kind, const Value& value) const
    {
        Fail(std::string("expected ") + KindName(kind) + ", found " + Found(value.type, value.text));
    }
    void Expect(const Value& value, Kind kind) const
    {
        if (!IsKind(value.type, value.text, kind)) Mismatch(kind, value);
    }

    void CountValue()
    {
        if (++values > kMaxJsonValues) [[unlikely]]
            TooManyValues();
    }
    [[noreturn, gnu::noinline]] void TooManyValues() const
    {
        Fail("the document holds more than " + std::to_string(kMaxJsonValues) + " JSON values");
    }

    // The text an attribute takes: numbers as written, flags as 1 or 0.
    std::string_view Text(const Value& value)
    {
        std::to_chars_result result{};
        switch (value.type)
        {
        case ValueType::Flag:
            return value.flag ? "1" : "0";
        case ValueType::Signed:
            result = std::to_chars(number, number + sizeof number, value.integer);
            return {number, static_cast<std::size_t>(result.ptr - number)};
        case ValueType::Unsigned:
            result = std::to_chars(number, number + sizeof number, value.whole);
            return {number, static_cast<std::size_t>(result.ptr - number)};
        default:
            return value.text;
        }
    }

    void Copy(pugi::xml_node node, const char* name, const Value& value, Kind kind)
    {
        Expect(value, kind);
        SetAttribute(node, name, Text(value));
    }

    Opened List(const Value& value, Context context, pugi::xml_node node) const
    {
        Expect(value, Kind::Array);
        return {context, node};
    }

    void ExpectObjectElement(const Value& value) const
    {
        if (value.type != ValueType::Object)
            Fail(std::string("expected an object, found ") + Found(value.type, value.text));
    }

    // An element of an array of objects.
    Opened Element(const Value& value, Context context, pugi::xml_node parent, const char* name)
    {
        ExpectObjectElement(value);
        return {context, AppendElement(parent, name, Here())};
    }

    static Opened Skip(const Value& value)
    {
        return {value.type == ValueType::Array ? Context::SkipArray : Context::Skip, {}};
    }

    void Scalar(const Value& value)
    {
        if (depth == 0) ExpectObjectElement(value);
        Frame& frame = Top();
        if (frame.context == Context::Cells) // anything but a whole number from 0 up; those take the quick way
        {
            Fail("expected a gid (a whole number from 0 to 4294967295)");
        }
        else
        {
            CountValue();
            Place(value);
        }
        if (frame.array) ++frame.index;
    }

    void Open(bool array)
    {
        if (depth > 0 && Top().context == Context::Cells) Fail("expected a gid, found a nested array or object");
        if (depth >= kMaxJsonDepth) Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        CountValue();
        Value value;
        value.type = array ? ValueType::Array : ValueType::Object;
        const Opened opened = depth == 0 ? PlaceRoot(value) : Place(value);
        Frame& frame = frames[depth++];
        top = &frame;
        frame.context = opened.context;
        frame.array = array;
        frame.node = opened.node;
        frame.index = 0;
        frame.key = {};
        frame.seen = 0;
        frame.slot = opened.slot;
        frame.gids = opened.context == Context::Cells ? &arrays.cells[opened.slot] : nullptr;
        frame.object = opened.object;
        frame.list = opened.list;
        frame.old = opened.old;
        // Only what the context uses starts afresh: a polygon opens a frame for each of its points.
        switch (opened.context)
        {
        case Context::Points:
            frame.points = &arrays.points[opened.slot];
            break;
        case Context::Terrain:
            frame.text.clear();
            break;
        case Context::Property:
            frame.text.clear();
            frame.name.clear();
            frame.propertyType.clear();
            frame.valueType = ValueType::Null;
            frame.valueText.clear();
            frame.members.clear();
            break;
        case Context::ClassMembers:
            frame.members.clear();
            break;
        case Context::Text:
            frame.textFields = {};
            break;
        case Context::Layer:
            dataStates.emplace_back();
            break;
        case Context::Tileset:
            frame.text.clear();
            oldTiles.clear();
            break;
        default:
            break;
        }
    }

    // A polygon of a million points opens a million objects: each takes only what a point needs.
    void OpenPoint()
    {
        if (depth >= kMaxJsonDepth) Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        CountValue();
        std::vector<Vector2>* points = Top().points;
        points->emplace_back();
        Frame& frame = frames[depth++];
        top = &frame;
        frame.context = Context::Point;
        frame.array = false;
        frame.key = {};
        frame.seen = 0;
        frame.points = points;
    }

    void Close()
    {
        Frame& frame = Top();
        if (frame.context != Context::Point)
            Finish(frame);
        else if (frame.seen != (kSeenX | kSeenY)) [[unlikely]]
            MissingCoordinate(frame);
        --depth;
        top = depth > 0 ? &frames[depth - 1] : nullptr;
        if (top != nullptr && top->array) ++top->index;
    }

    Opened PlaceRoot(const Value& value);
    Opened Place(const Value& value);
    Opened MapMember(Frame& frame, const Value& value);
    Opened TemplateMember(Frame& frame, const Value& value);
    Opened TilesetMember(Frame& frame, const Value& value);
    Opened TileMember(Frame& frame, const Value& value);
    Opened ImageMember(Frame& frame, const Value& value);
    Opened LayerMember(Frame& frame, const Value& value);
    Opened TileDataMember(Frame& frame, const Value& value);
    Opened ChunkMember(Frame& frame, const Value& value);
    Opened ObjectMember(Frame& frame, const Value& value);
    Opened TextMember(Frame& frame, const Value& value);
    Opened PropertiesMember(Frame& frame, const Value& value);
    Opened PropertyMember(Frame& frame, const Value& value);
    Opened ClassMember(Frame& frame, const Value& value);
    Opened OldPropertyMember(Frame& frame, const Value& value);
    Opened OldTileMember(Frame& frame, const Value& value);
    Opened CellsBodyOf(pugi::xml_node body, const Value& value);
    OldTile& OldTileOf(pugi::xml_node tileset, std::string_view id);
    Opened ObjectList(const Value& value, pugi::xml_node group);
    void KeepField(const char*& slot, const Value& value, Kind kind);
    std::vector<Property>& PropertiesOf(pugi::xml_node owner);
    std::vector<Property>& PropertiesOf(Frame& owner);
    void AddOldProperties(OldProperties& old, std::vector<Property>& list);
    void ExpectType(Frame& frame, const Value& value, const char* type);
    void AppendGid(Frame& frame, std::uint64_t gid);
    void AppendTerrain(Frame& frame, const Value& value);
    void PointMember(Frame& frame, const Value& value);
    void SetPoint(Frame& frame, const Value& value, bool y);
    // A point's coordinate as the TMX reader reads the same digits from a points attribute, written in place.
    void SetCoordinate(Frame& frame, std::string_view text, bool y)
    {
        Vector2& point = frame.points->back();
        const auto [end, error] = FloatFromChars(text.data(), text.data() + text.size(), y ? point.y : point.x);
        if (error != std::errc()) [[unlikely]]
            Fail("expected a number a point can hold");
        frame.seen |= y ? kSeenY : kSeenX;
    }

    void Finish(Frame& frame);
    [[noreturn]] void MissingCoordinate(const Frame& frame) const;
    void FinishMap(const Frame& frame);
    void FinishTileset(const Frame& frame);
    void FinishLayer(const Frame& frame);
    void FinishTileData(const TileDataState& state, const Frame& layer);
    void FinishChunk(const Frame& frame);
    void FinishProperty(Frame& frame);
    void FinishClassMembers(Frame& frame);
    void Require(const pugi::xml_node& node, std::initializer_list<const char*> names) const;
    void CheckCellCount(const CellsBody& body, const pugi::xml_node& sized) const;

    std::string_view text; // the whole file, which member names without escapes point into while it is read
    const std::string& file;
    const char* rootName;
    std::uint64_t maxCells;
    std::uint64_t budgetMiB;
    pugi::xml_document& out;
    JsonArrays& arrays;
    std::vector<Frame> frames; // all the depth the document may take, so a frame never moves
    std::size_t depth = 0;
    Frame* top = nullptr; // frames[depth - 1]
    std::uint64_t values = 0;
    std::uint64_t cells = 0;
    std::size_t cellsHint = 0;             // the last gid array's length: the layers of a map tend to be one size
    std::vector<TileDataState> dataStates; // one per open layer
    std::unordered_map<std::string, OldTile> oldTiles; // the open tileset's tiles keyed by id (before 1.2)
    std::size_t classDepth = 0;                        // class values open
    std::vector<pugi::xml_node> tileLayers;
    char number[32];
};

Opened Translator::Place(const Value& value)
{
    Frame& frame = Top();
    switch (frame.context)
    {
    case Context::Map:
        return MapMember(frame, value);
    case Context::Tileset:
        return TilesetMember(frame, value);
    case Context::Template:
        return TemplateMember(frame, value);
    case Context::TemplateTileset:
        if (Is(frame.key, "firstgid")) Copy(frame.node, "firstgid", value, Kind::Whole);
        if (Is(frame.key, "source")) Copy(frame.node, "source", value, Kind::String);
        return Skip(value);
    case Context::TileOffset:
        if (const char* name = OneOf(frame.key, {"x", "y"})) Copy(frame.node, name, value, Kind::Whole);
        return Skip(value);
    case Context::Tile:
        return TileMember(frame, value);
    case Context::AnimationFrame:
        if (const char* name = OneOf(frame.key, {"tileid", "duration"})) Copy(frame.node, name, value, Kind::Whole);
        return Skip(value);
    case Context::TileObjectGroup:
        return Is(frame.key, "objects") ? ObjectList(value, frame.node) : Skip(value);
    case Context::Layer:
        return LayerMember(frame, value);
    case Context::Chunk:
        return ChunkMember(frame, value);
    case Context::Object:
        return ObjectMember(frame, value);
    case Context::Point:
        PointMember(frame, value);
        return Skip(value);
    case Context::Text:
        return TextMember(frame, value);
    case Context::Property:
        return PropertyMember(frame, value);
    case Context::ClassMembers:
        return ClassMember(frame, value);
    case Context::PropertyMap:
    case Context::PropertyTypes:
        return OldPropertyMember(frame, value);
    case Context::TileMap:
    case Context::TilePropertyMap:
    case Context::TilePropertyTypeMap:
        return OldTileMember(frame, value);
    case Context::Layers:
        return Element(value, Context::Layer, frame.node, "layer"); // renamed when its "type" arrives
    case Context::Tilesets:
        return Element(value, Context::Tileset, frame.node, "tileset");
    case Context::Tiles:
        return Element(value, Context::Tile, frame.node, "tile");
    case Context::Animation:
        return Element(value, Context::AnimationFrame, frame.node, "frame");
    case Context::Objects: {
        ExpectObjectElement(value);
        std::vector<JsonObject>& objects = arrays.objects[frame.slot];
        return {Context::Object, {}, 0, &objects.emplace_back()};
    }
    case Context::Chunks:
        return Element(value, Context::Chunk, frame.node, "chunk");
    case Context::Properties:
        ExpectObjectElement(value);
        return Into(Context::Property);
    case Context::Points: // a point opens through OpenPoint: anything else is out of place
        ExpectObjectElement(value);
        return Skip(value);
    case Context::Terrain:
        AppendTerrain(frame, value);
        return Skip(value);
    case Context::Cells:
    case Context::Skip:
    case Context::SkipArray:
        return Skip(value);
    }
    return Skip(value);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Documents: map, tileset, template
// ---------------------------------------------------------------------------------------------------------------

Opened Translator::PlaceRoot(const Value& value)
{
    ExpectObjectElement(value);
    const std::string_view kind = rootName;
    const Context context = kind == "map" ? Context::Map : kind == "template" ? Context::Template : Context::Tileset;
    return {context, AppendElement(out, rootName, "(document)")};
}

// "type" names what a document holds; when present it must agree with the use the file is put to.
void Translator::ExpectType(Frame& frame, const Value& value, const char* type)
{
    Expect(value, Kind::String);
    if (value.text != type) Fail("expected \"" + std::string(type) + "\", found \"" + std::string(value.text) + "\"");
    frame.seen |= kSeenType;
}

Opened Translator::MapMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    if (Is(key, "type")) return ExpectType(frame, value, "map"), Skip(value);
    if (const char* name =
            OneOf(key, {"class", "orientation", "renderorder", "staggeraxis", "staggerindex", "backgroundcolor"}))
        return Copy(frame.node, name, value, Kind::String), Skip(value);
    if (const char* name = OneOf(key, {"width", "height", "tilewidth", "tileheight", "hexsidelength"}))
        return Copy(frame.node, name, value, Kind::Whole), Skip(value);
    if (const char* name = OneOf(key, {"parallaxoriginx", "parallaxoriginy"}))
        return Copy(frame.node, name, value, Kind::Number), Skip(value);
    if (Is(key, "infinite")) return Copy(frame.node, "infinite", value, Kind::Flag), Skip(value);
    if (Is(key, "tilesets")) return List(value, Context::Tilesets, frame.node);
    if (Is(key, "layers")) return List(value, Context::Layers, frame.node);
    return PropertiesMember(frame, value);
}

Opened Translator::TemplateMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    if (Is(key, "type")) return ExpectType(frame, value, "template"), Skip(value);
    if (Is(key, "tileset"))
    {
        Expect(value, Kind::Object);
        return {Context::TemplateTileset, frame.node.append_child("tileset")};
    }
    if (!Is(key, "object")) return Skip(value);
    Expect(value, Kind::Object);
    frame.seen |= kSeenData;
    const std::size_t slot = arrays.objects.size();
    SetAttribute(frame.node, tmx_detail::kJsonObjectsAttribute, std::to_string(slot));
    return {Context::Object, {}, 0, &arrays.objects.emplace_back(1).front()};
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Tilesets and tiles
// ---------------------------------------------------------------------------------------------------------------

// "image" with its size and colour key becomes an <image> element.
Opened Translator::ImageMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    if (Is(key, "image")) Copy(ImageChild(frame.node), "source", value, Kind::String);
    if (Is(key, "imagewidth")) Copy(ImageChild(frame.node), "width", value, Kind::Whole);
    if (Is(key, "imageheight")) Copy(ImageChild(frame.node), "height", value, Kind::Whole);
    if (Is(key, "transparentcolor")) Copy(ImageChild(frame.node), "trans", value, Kind::String);
    return Skip(value);
}

Opened Translator::TilesetMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    const bool document = &frame == &frames[0];
    if (Is(key, "type") && document) return ExpectType(frame, value, "tileset"), Skip(value);
    if (const char* name = OneOf(key, {"name", "class", "objectalignment", "tilerendersize", "fillmode", "source"}))
        return Copy(frame.node, name, value, Kind::String), Skip(value);
    if (const char* name =
            OneOf(key, {"tilewidth", "tileheight", "spacing", "margin", "tilecount", "columns", "firstgid"}))
        return Copy(frame.node, name, value, Kind::Whole), Skip(value);
    if (OneOf(key, {"image", "imagewidth", "imageheight", "transparentcolor"})) return ImageMember(frame, value);
    if (Is(key, "tileoffset"))
    {
        Expect(value, Kind::Object);
        return {Context::TileOffset, frame.node.append_child("tileoffset")};
    }
    if (Is(key, "tiles") && value.type == ValueType::Object) return {Context::TileMap, frame.node};
    if (Is(key, "tiles")) return List(value, Context::Tiles, frame.node);
    if (Is(key, "tileproperties") || Is(key, "tilepropertytypes"))
    {
        Expect(value, Kind::Object);
        return {Is(key, "tileproperties") ? Context::TilePropertyMap : Context::TilePropertyTypeMap, frame.node};
    }
    // A map saved under a tileset's name: nothing a tileset holds is missing from it, so say what it is.
    if (document && OneOf(key, {"layers", "orientation"}) && !(frame.seen & kSeenMapMember))
        frame.seen |= kSeenMapMember, frame.text = key;
    return PropertiesMember(frame, value);
}

// A tile of the object form of "tiles", "tileproperties" or "tilepropertytypes": one element per id for all three.
OldTile& Translator::OldTileOf(pugi::xml_node tileset, std::string_view name)
{
    const std::string id(name);
    const auto found = oldTiles.find(id);
    if (found != oldTiles.end()) return found->second;
    pugi::xml_node tile = AppendElement(tileset, "tile", Here());
    SetAttribute(tile, "id", id);
    return oldTiles.emplace(id, OldTile{tile, {}}).first->second;
}

Opened Translator::OldTileMember(Frame& frame, const Value& value)
{
    Expect(value, Kind::Object);
    OldTile& tile = OldTileOf(frame.node, frame.key);
    if (frame.context == Context::TileMap) return {Context::Tile, tile.node};
    const Context context =
        frame.context == Context::TilePropertyTypeMap ? Context::PropertyTypes : Context::PropertyMap;
    Opened opened = Into(context);
    opened.old = &tile.properties;
    return opened;
}

Opened Translator::TileMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    if (Is(key, "id")) return Copy(frame.node, "id", value, Kind::Whole), Skip(value);
    if (const char* name = OneOf(key, {"class", "type"}))
        return Copy(frame.node, name, value, Kind::String), Skip(value);
    if (const char* name = OneOf(key, {"probability", "x", "y", "width", "height"}))
        return Copy(frame.node, name, value, Kind::Number), Skip(value);
    if (Is(key, "terrain")) return List(value, Context::Terrain, frame.node);
    if (OneOf(key, {"image", "imagewidth", "imageheight", "transparentcolor"})) return ImageMember(frame, value);
    if (Is(key, "objectgroup"))
    {
        Expect(value, Kind::Object);
        return {Context::TileObjectGroup, frame.node.append_child("objectgroup")};
    }
    if (Is(key, "animation"))
    {
        Expect(value, Kind::Array);
        return {Context::Animation, frame.node.append_child("animation")};
    }
    return PropertiesMember(frame, value);
}

// Four corner indices, -1 for none, as the TMX attribute "a,b,c,d".
void Translator::AppendTerrain(Frame& frame, const Value& value)
{
    if (value.type != ValueType::Signed && value.type != ValueType::Unsigned) Fail("expected a whole number");
    if (!frame.text.empty()) frame.text += ',';
    frame.text += Text(value);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Layers and tile data
// ---------------------------------------------------------------------------------------------------------------

Opened Translator::LayerMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    if (Is(key, "type"))
    {
        Expect(value, Kind::String);
        static constexpr std::pair<std::string_view, const char*> kElements[] = {
            {"tilelayer", "layer"}, {"objectgroup", "objectgroup"}, {"imagelayer", "imagelayer"}, {"group", "group"}};
        const auto known = std::find_if(std::begin(kElements), std::end(kElements),
                                        [&](const auto& element) { return element.first == value.text; });
        if (known == std::end(kElements)) Fail("unknown layer type \"" + std::string(value.text) + "\"");
        frame.node.set_name(known->second);
        frame.seen |= kSeenType;
        return Skip(value);
    }
    if (const char* name = OneOf(key, {"name", "class", "tintcolor", "color", "draworder"}))
        return Copy(frame.node, name, value, Kind::String), Skip(value);
    if (const char* name = OneOf(key, {"opacity", "offsetx", "offsety", "parallaxx", "parallaxy", "x", "y"}))
        return Copy(frame.node, name, value, Kind::Number), Skip(value);
    if (const char* name = OneOf(key, {"width", "height"}))
        return Copy(frame.node, name, value, Kind::Whole), Skip(value);
    if (const char* name = OneOf(key, {"visible", "locked", "repeatx", "repeaty"}))
        return Copy(frame.node, name, value, Kind::Flag), Skip(value);
    if (OneOf(key, {"encoding", "compression", "data", "chunks"})) return TileDataMember(frame, value);
    if (Is(key, "objects")) return ObjectList(value, frame.node);
    if (Is(key, "layers")) return List(value, Context::Layers, frame.node);
    if (OneOf(key, {"image", "imagewidth", "imageheight", "transparentcolor"})) return ImageMember(frame, value);
    return PropertiesMember(frame, value);
}

// The cells of a layer or chunk: a gid array, gathered as it is parsed, or a base64 string.
Opened Translator::CellsBodyOf(pugi::xml_node body, const Value& value)
{
    TileDataState& state = dataStates.back();
    if (value.type == ValueType::String)
    {
        SetAttribute(body, tmx_detail::kJsonTextAttribute, std::to_string(arrays.texts.size()));
        arrays.texts.emplace_back(value.text);
        state.bodies.push_back({body, Here(), true, 0});
        return Skip(value);
    }
    if (value.type != ValueType::Array)
        Fail(std::string("expected an array of gids or a base64 string, found ") + Found(value.type, value.text));
    const std::size_t slot = arrays.cells.size();
    arrays.cells.emplace_back().reserve(std::min<std::uint64_t>(cellsHint, maxCells - cells));
    SetAttribute(body, tmx_detail::kJsonCellsAttribute, std::to_string(slot));
    state.bodies.push_back({body, Here(), false, 0});
    return {Context::Cells, body, slot};
}

Opened Translator::TileDataMember(Frame& frame, const Value& value)
{
    TileDataState& state = dataStates.back();
    const std::string_view key = frame.key;
    if (Is(key, "encoding"))
    {
        Expect(value, Kind::String);
        if (value.text != "csv" && value.text != "base64") Fail("unknown encoding \"" + std::string(value.text) + "\"");
        state.base64 = value.text == "base64";
        return Skip(value);
    }
    if (Is(key, "compression"))
    {
        Expect(value, Kind::String);
        if (!value.text.empty() && value.text != "zlib" && value.text != "gzip" && value.text != "zstd")
            Fail("unknown compression \"" + std::string(value.text) + "\"");
        state.compression = value.text;
        return Skip(value);
    }
    if (!state.data) state.data = AppendElement(frame.node, "data", Where(depth - 1) + ".data");
    if (Is(key, "chunks")) return List(value, Context::Chunks, state.data);
    frame.seen |= kSeenData;
    return CellsBodyOf(state.data, value);
}

Opened Translator::ChunkMember(Frame& frame, const Value& value)
{
    if (const char* name = OneOf(frame.key, {"x", "y", "width", "height"}))
        return Copy(frame.node, name, value, Kind::Whole), Skip(value);
    if (!Is(frame.key, "data")) return Skip(value);
    frame.seen |= kSeenData;
    return CellsBodyOf(frame.node, value);
}

void Translator::AppendGid(Frame& frame, std::uint64_t gid)
{
    if (gid > 0xFFFFFFFFu) Fail("expected a gid (a whole number from 0 to 4294967295)");
    if (++cells > maxCells) Fail("tile data would need more than " + std::to_string(budgetMiB) + " MiB");
    frame.gids->push_back(DecodeGid(static_cast<std::uint32_t>(gid)));
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Objects
// ---------------------------------------------------------------------------------------------------------------

// An object group's "objects": each object becomes a JsonObject of one array, which the group element names.
Opened Translator::ObjectList(const Value& value, pugi::xml_node group)
{
    Expect(value, Kind::Array);
    const std::size_t slot = arrays.objects.size();
    arrays.objects.emplace_back();
    SetAttribute(group, tmx_detail::kJsonObjectsAttribute, std::to_string(slot));
    return {Context::Objects, group, slot};
}

// A member of the kind given, as the text its TMX attribute would hold, kept as long as the document; a member
// already held keeps its first value.
void Translator::KeepField(const char*& slot, const Value& value, Kind kind)
{
    Expect(value, kind);
    if (!slot) slot = arrays.strings.Keep(Text(value));
}

Opened Translator::ObjectMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    ObjectFields& fields = frame.object->fields;
    // The first of a repeated member counts, as for a repeated TMX attribute.
    const auto field = [&](const char*& slot, Kind kind) { return KeepField(slot, value, kind), Skip(value); };
    if (Is(key, "id")) return field(fields.id, Kind::Whole);
    if (Is(key, "gid")) return field(fields.gid, Kind::Whole);
    if (Is(key, "name")) return field(fields.name, Kind::String);
    if (Is(key, "class")) return field(fields.className, Kind::String);
    if (Is(key, "type")) return field(fields.type, Kind::String);
    if (Is(key, "template")) return field(fields.templatePath, Kind::String);
    if (Is(key, "x")) return field(fields.x, Kind::Number);
    if (Is(key, "y")) return field(fields.y, Kind::Number);
    if (Is(key, "width")) return field(fields.width, Kind::Number);
    if (Is(key, "height")) return field(fields.height, Kind::Number);
    if (Is(key, "rotation")) return field(fields.rotation, Kind::Number);
    if (Is(key, "visible")) return field(fields.visible, Kind::Flag);
    if (Is(key, "ellipse") || Is(key, "point"))
    {
        Expect(value, Kind::Flag);
        (Is(key, "point") ? fields.point : fields.ellipse) |= value.flag;
        return Skip(value);
    }
    if (Is(key, "polygon") || Is(key, "polyline"))
    {
        Expect(value, Kind::Array);
        const std::size_t slot = arrays.points.size();
        arrays.points.emplace_back();
        std::size_t& shape = Is(key, "polygon") ? frame.object->polygon : frame.object->polyline;
        if (shape == JsonObject::kNone) shape = slot;
        return {Context::Points, {}, slot};
    }
    if (Is(key, "text"))
    {
        Expect(value, Kind::Object);
        return Into(Context::Text);
    }
    return PropertiesMember(frame, value);
}

void Translator::PointMember(Frame& frame, const Value& value)
{
    if (Is(frame.key, "x")) SetPoint(frame, value, false);
    if (Is(frame.key, "y")) SetPoint(frame, value, true);
}

// A coordinate that is no fraction: a whole number (as written), or refused.
void Translator::SetPoint(Frame& frame, const Value& value, bool y)
{
    Expect(value, Kind::Number);
    SetCoordinate(frame, Text(value), y);
}

Opened Translator::TextMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    TextFields& fields = frame.textFields;
    if (Is(key, "fontfamily")) KeepField(fields.fontFamily, value, Kind::String);
    if (Is(key, "color")) KeepField(fields.color, value, Kind::String);
    if (Is(key, "halign")) KeepField(fields.halign, value, Kind::String);
    if (Is(key, "valign")) KeepField(fields.valign, value, Kind::String);
    if (Is(key, "pixelsize")) KeepField(fields.pixelSize, value, Kind::Whole);
    if (Is(key, "wrap")) KeepField(fields.wrap, value, Kind::Flag);
    if (Is(key, "bold")) KeepField(fields.bold, value, Kind::Flag);
    if (Is(key, "italic")) KeepField(fields.italic, value, Kind::Flag);
    if (Is(key, "underline")) KeepField(fields.underline, value, Kind::Flag);
    if (Is(key, "strikeout")) KeepField(fields.strikeout, value, Kind::Flag);
    if (Is(key, "kerning")) KeepField(fields.kerning, value, Kind::Flag);
    if (Is(key, "text"))
    {
        Expect(value, Kind::String);
        fields.content = {arrays.strings.Keep(value.text), value.text.size()};
    }
    return Skip(value);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Properties: the array form, and the object form of editors before 1.2
// ---------------------------------------------------------------------------------------------------------------

// The properties of an element, which the element names.
std::vector<Property>& Translator::PropertiesOf(pugi::xml_node owner)
{
    const std::string_view slot = owner.attribute(tmx_detail::kJsonPropertiesAttribute).value();
    std::size_t index = 0;
    if (std::from_chars(slot.data(), slot.data() + slot.size(), index).ec == std::errc() && !slot.empty())
        return arrays.properties[index];
    SetAttribute(owner, tmx_detail::kJsonPropertiesAttribute, std::to_string(arrays.properties.size()));
    return arrays.properties.emplace_back();
}

std::vector<Property>& Translator::PropertiesOf(Frame& owner)
{
    return owner.object ? owner.object->properties : PropertiesOf(owner.node);
}

// "properties" and "propertytypes" of any owner; any other member is skipped.
Opened Translator::PropertiesMember(Frame& frame, const Value& value)
{
    if (Is(frame.key, "propertytypes"))
    {
        Expect(value, Kind::Object);
        Opened opened = Into(Context::PropertyTypes);
        opened.old = &frame.ownOld;
        return opened;
    }
    if (!Is(frame.key, "properties")) return Skip(value);
    if (value.type == ValueType::Object)
    {
        Opened opened = Into(Context::PropertyMap);
        opened.old = &frame.ownOld;
        return opened;
    }
    Expect(value, Kind::Array);
    Opened opened = Into(Context::Properties);
    opened.list = &PropertiesOf(frame);
    return opened;
}

Opened Translator::PropertyMember(Frame& frame, const Value& value)
{
    const std::string_view key = frame.key;
    if (Is(key, "name"))
    {
        Expect(value, Kind::String);
        frame.name = value.text;
        frame.seen |= kSeenName;
    }
    if (Is(key, "type"))
    {
        Expect(value, Kind::String);
        frame.text = value.text;
        frame.seen |= kSeenType;
    }
    if (Is(key, "propertytype"))
    {
        Expect(value, Kind::String);
        frame.propertyType = value.text;
    }
    if (!Is(key, "value")) return Skip(value);
    // The declared type may follow: the value waits for it.
    frame.seen |= kSeenValue;
    frame.valueType = value.type;
    frame.valueText = value.type == ValueType::Flag ? (value.flag ? "true" : "false") : Text(value);
    frame.members.clear();
    if (value.type != ValueType::Object) return Skip(value);
    if (++classDepth > kMaxClassDepth) Fail("class properties nested deeper than 64 levels");
    return Into(Context::ClassMembers);
}

// A class value stores its members without their types, so each takes the type its JSON value has.
Opened Translator::ClassMember(Frame& frame, const Value& value)
{
    PropertyFields member;
    member.name = frame.key;
    switch (value.type)
    {
    case ValueType::Flag:
        member.type = "bool";
        member.value = value.flag ? "true" : "false";
        break;
    case ValueType::Signed:
    case ValueType::Unsigned:
        member.type = "int";
        break;
    case ValueType::Fraction:
        member.type = "float";
        break;
    case ValueType::String:
        break;
    case ValueType::Object:
        if (++classDepth > kMaxClassDepth) Fail("class properties nested deeper than 64 levels");
        return Into(Context::ClassMembers);
    default:
        Fail(std::string("expected true or false, a number, a string or an object, found ") +
             Found(value.type, value.text));
    }
    const std::string written(Text(value));
    if (!member.value) member.value = written.c_str();
    frame.members.push_back(MakeProperty(member, {}));
    return Skip(value);
}

// A class value, complete: the members of its property, or a member of the class value around it.
void Translator::FinishClassMembers(Frame& frame)
{
    --classDepth;
    SortMembers(frame.members);
    Frame& parent = frames[depth - 2];
    if (parent.context == Context::Property)
    {
        parent.members = std::move(frame.members);
        return;
    }
    PropertyFields member;
    member.name = parent.key;
    member.type = "class";
    parent.members.push_back(MakeProperty(member, std::move(frame.members)));
}

// Editors before 1.2: "properties" maps each name to its value, "propertytypes" each name to its type; without
// a stated type a value takes the type of its JSON value.
Opened Translator::OldPropertyMember(Frame& frame, const Value& value)
{
    if (frame.context == Context::PropertyTypes)
    {
        Expect(value, Kind::String);
        frame.old->types.emplace_back(frame.key, value.text);
        return Skip(value);
    }
    const char* type = value.type == ValueType::Flag       ? "bool"
                       : value.type == ValueType::Fraction ? "float"
                       : value.type == ValueType::String   ? "string"
                                                           : "int";
    if (value.type == ValueType::Null || value.type == ValueType::Object || value.type == ValueType::Array)
        Fail(std::string("expected true or false, a number or a string, found ") + Found(value.type, value.text));
    const std::string_view written = value.type == ValueType::Flag ? (value.flag ? "true" : "false") : Text(value);
    frame.old->values.push_back({std::string(frame.key), type, std::string(written)});
    return Skip(value);
}

// The owner is complete: its old-style properties take the types stated for their names (the first statement of a
// name counts) and join its list.
void Translator::AddOldProperties(OldProperties& old, std::vector<Property>& list)
{
    for (const OldProperty& property : old.values)
    {
        const auto stated = std::find_if(old.types.begin(), old.types.end(),
                                         [&](const auto& type) { return type.first == property.name; });
        PropertyFields fields;
        fields.name = property.name;
        fields.type = stated != old.types.end() ? std::string_view(stated->second) : std::string_view(property.type);
        fields.value = property.value.c_str();
        list.push_back(MakeProperty(fields, {}));
    }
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

void Translator::FinishProperty(Frame& frame)
{
    if (!(frame.seen & kSeenName)) FailClosing("missing \"name\"");
    if (!(frame.seen & kSeenValue)) FailClosing("missing \"value\"");
    const std::string type = frame.seen & kSeenType ? frame.text : "string";
    const Kind kind = ValueKind(type);
    if (!IsKind(frame.valueType, frame.valueText, kind))
        FailAt(Closing() + ".value",
               std::string("expected ") + KindName(kind) + ", found " + Found(frame.valueType, frame.valueText));
    PropertyFields fields;
    fields.name = frame.name;
    fields.type = type;
    fields.propertyType = frame.propertyType;
    if (kind != Kind::Object) fields.value = frame.valueText.c_str();
    frames[depth - 2].list->push_back(MakeProperty(fields, std::move(frame.members)));
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Closing an object or array
// ---------------------------------------------------------------------------------------------------------------

void Translator::Require(const pugi::xml_node& node, std::initializer_list<const char*> names) const
{
    for (const char* name : names)
    {
        if (!node.attribute(name)) FailClosing(std::string("missing \"") + name + "\"");
    }
}

// Sizes out of range are the TMX side's to refuse; within range, a gid array must fill its layer or chunk.
void Translator::CheckCellCount(const CellsBody& body, const pugi::xml_node& sized) const
{
    if (body.text) return;
    const std::uint64_t width = SizeOf(sized, "width");
    const std::uint64_t height = SizeOf(sized, "height");
    const auto inRange = [](std::uint64_t size) {
        return tmx_detail::IsSizeInRange(static_cast<std::int64_t>(size), tmx_detail::ZeroSize::Allowed);
    };
    if (inRange(width) && inRange(height) && body.held != width * height)
        FailAt(body.path, "holds " + std::to_string(body.held) + " cells, expected " + std::to_string(width * height));
}

void Translator::Finish(Frame& frame)
{
    // Frames are used again: the old-style properties of this owner must not reach the next.
    if (!frame.ownOld.values.empty()) AddOldProperties(frame.ownOld, PropertiesOf(frame));
    frame.ownOld.values.clear();
    frame.ownOld.types.clear();
    switch (frame.context)
    {
    case Context::Map:
        return FinishMap(frame);
    case Context::Tileset:
        return FinishTileset(frame);
    case Context::Template:
        if (!(frame.seen & kSeenData)) FailClosing("missing \"object\"");
        return;
    case Context::TemplateTileset:
        return Require(frame.node, {"firstgid", "source"});
    case Context::Tile:
        if (const pugi::xml_node image = frame.node.child("image"); image && !image.attribute("source"))
            frame.node.remove_child(image);
        return Require(frame.node, {"id"});
    case Context::AnimationFrame:
        return Require(frame.node, {"tileid", "duration"});
    case Context::Layer:
        return FinishLayer(frame);
    case Context::Chunk:
        return FinishChunk(frame);
    case Context::Property:
        return FinishProperty(frame);
    case Context::ClassMembers:
        return FinishClassMembers(frame);
    case Context::Text: {
        JsonObject& object = *frames[depth - 2].object;
        if (object.text == JsonObject::kNone) object.text = arrays.objectTexts.size();
        arrays.objectTexts.push_back(MakeText(frame.textFields));
        return;
    }
    case Context::Terrain:
        return SetAttribute(frame.node, "terrain", frame.text);
    case Context::Cells: {
        std::vector<TileInstance>& gids = arrays.cells[frame.slot];
        if (gids.capacity() > gids.size() + gids.size() / 8) gids.shrink_to_fit();
        cellsHint = gids.size();
        dataStates.back().bodies.back().held = gids.size();
        return;
    }
    default:
        return;
    }
}

// A point closed without both coordinates: the first missing is named.
void Translator::MissingCoordinate(const Frame& frame) const
{
    FailClosing(frame.seen & kSeenX ? "missing \"y\"" : "missing \"x\"");
}

// JSON gives a tile layer of an infinite map the size of its chunks' bounds, TMX the size of the map: the model
// keeps the TMX meaning.
void Translator::FinishMap(const Frame& frame)
{
    Require(frame.node, {"width", "height", "tilewidth", "tileheight"});
    if (!frame.node.attribute("infinite").as_bool()) return;
    for (pugi::xml_node layer : tileLayers)
    {
        for (const char* key : {"width", "height"})
        {
            layer.remove_attribute(key);
            SetAttribute(layer, key, frame.node.attribute(key).value());
        }
    }
}

void Translator::FinishTileset(const Frame& frame)
{
    pugi::xml_node tileset = frame.node;
    if (const pugi::xml_node image = tileset.child("image"); image && !image.attribute("source"))
        tileset.remove_child(image);
    for (auto& [id, tile] : oldTiles)
    {
        if (!tile.properties.values.empty()) AddOldProperties(tile.properties, PropertiesOf(tile.node));
    }
    oldTiles.clear();
    const bool document = &frame == &frames[0];
    if (!document) return Require(frame.node, {"firstgid"});
    if ((frame.seen & kSeenMapMember) && !(frame.seen & kSeenType))
        FailClosing("expected a tileset, found a map (it has \"" + frame.text + "\")");
}

void Translator::FinishLayer(const Frame& frame)
{
    const TileDataState state = std::move(dataStates.back());
    dataStates.pop_back();
    if (!(frame.seen & kSeenType)) FailClosing("missing \"type\"");
    const std::string_view element = frame.node.name();
    if (element == "layer") FinishTileData(state, frame);
    if (element != "imagelayer") return;
    pugi::xml_node layer = frame.node;
    const pugi::xml_node image = layer.child("image");
    if (image && !image.attribute("source")) layer.remove_child(image);
}

void Translator::FinishTileData(const TileDataState& state, const Frame& layer)
{
    tileLayers.push_back(layer.node);
    if (!state.compression.empty() && !state.base64)
        FailAt(Closing() + ".compression", "compression needs base64 encoding");
    if (!state.data) return;
    for (const CellsBody& body : state.bodies)
    {
        if (body.text && !state.base64) FailAt(body.path, "a base64 string needs \"encoding\": \"base64\"");
        if (!body.text && state.base64) FailAt(body.path, "base64 data must be a string");
        if (body.node == state.data) CheckCellCount(body, layer.node);
    }
    SetAttribute(state.data, "encoding", "base64");
    if (!state.compression.empty()) SetAttribute(state.data, "compression", state.compression);
}

void Translator::FinishChunk(const Frame& frame)
{
    Require(frame.node, {"x", "y", "width", "height"});
    if (!(frame.seen & kSeenData)) FailClosing("missing \"data\"");
    const CellsBody& body = dataStates.back().bodies.back();
    if (body.node == frame.node) CheckCellCount(body, frame.node);
}

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------------------------------------------

const char* TextStore::Keep(std::string_view text)
{
    if (text.size() >= left)
    {
        const std::size_t size = std::max(kTextBlockBytes, text.size() + 1);
        blocks.emplace_back(new char[size]); // left unset: only what is kept is written
        next = blocks.back().get();
        left = size;
    }
    char* kept = next;
    std::memcpy(kept, text.data(), text.size());
    kept[text.size()] = '\0';
    next += text.size() + 1;
    left -= text.size() + 1;
    return kept;
}

bool IsJsonDocument(const std::string& path, std::string_view contents)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".tmj" || extension == ".json" || extension == ".tsj" || extension == ".tj") return true;
    if (extension == ".tmx" || extension == ".tsx" || extension == ".tx") return false;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (contents.substr(0, kByteOrderMark.size()) == kByteOrderMark) contents.remove_prefix(kByteOrderMark.size());
    const std::size_t first = contents.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && contents[first] == '{';
}

void TranslateJsonDocument(std::string_view contents, const std::string& path, const char* rootName,
                           std::uint64_t maxTileBytes, pugi::xml_document& out, JsonArrays& arrays)
{
    if (contents.size() > kMaxJsonBytes) throw ReadFailure(path + ": a JSON file may not be larger than 256 MiB");
    Translator translator(contents, path, rootName, maxTileBytes, out, arrays);
    try
    {
        ScanJson(contents, translator);
    }
    catch (const JsonSyntaxError& error)
    {
        throw ReadFailure(path + ": malformed JSON: " + error.what());
    }
}

} // namespace tiled
