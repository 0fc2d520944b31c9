// tmx_attributes.h: how the TMX reader reads attribute values (numbers the editor's lenient way, colours written
// "#aarrggbb", classes under either name) and words its failures. The XML walk itself is tmx_reader.cpp.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tiled::tmx_detail
{

// Carries the complete reason: "file: element: what is wrong".
class ReadFailure : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Elements made from a JSON file carry the JSON path they came from under this name, which XML cannot write.
inline constexpr const char* kJsonPathAttribute = "json path";
// Elements made from JSON carry an index into the document's JsonArrays instead of what it holds: a tile layer's
// <data> or a <chunk> its cells or base64 text, an object group or a <template> its objects, and any owner of
// properties its properties.
inline constexpr const char* kJsonCellsAttribute = "json cells";
inline constexpr const char* kJsonTextAttribute = "json text";
inline constexpr const char* kJsonObjectsAttribute = "json objects";
inline constexpr const char* kJsonPropertiesAttribute = "json properties";

// "<layer name=\"ground\">": the element with the first identifying attribute it has, or its JSON path.
std::string Describe(const pugi::xml_node& node);
[[noreturn]] void Fail(const std::string& file, const pugi::xml_node& node, const std::string& what);

// Absent or malformed numbers read as the fallback, as the editor reads them. The *Value forms read a value as
// written, null when absent: an attribute already found, or a field of a JSON object (element_fields.h).
float FloatValue(const char* text, float fallback = 0.0f);
std::int64_t IntValue(const char* text, std::int64_t fallback = 0);
std::uint32_t GidValue(const char* text);
bool FlagValue(const char* text, bool fallback);
// An attribute's text, or null when there is none.
inline const char* ValueOf(const pugi::xml_attribute& attribute)
{
    return attribute ? attribute.value() : nullptr;
}
float FloatAttribute(const pugi::xml_node& node, const char* name, float fallback = 0.0f);
std::int64_t IntAttribute(const pugi::xml_node& node, const char* name, std::int64_t fallback = 0);
// Whether a stated count or size may be 0. Tile sizes and a map's size may not; an absent one still reads as its
// fallback.
enum class ZeroSize
{
    Allowed,
    Refused,
};
// The one rule for a stated count or size, whichever format states it: 0 (where allowed) to 2^31 - 1.
bool IsSizeInRange(std::int64_t value, ZeroSize zero);
// "attribute tilewidth is out of range": how a size outside the rule is reported, in both formats.
std::string SizeOutOfRange(const char* name);
// A count or size: fails on a value outside IsSizeInRange, including one too large for 64 bits.
std::uint32_t SizeAttribute(const std::string& file, const pugi::xml_node& node, const char* name,
                            std::uint32_t fallback = 0, ZeroSize zero = ZeroSize::Allowed);
// A gid with its flag bits, or an object id; anything outside 32 bits unsigned reads as 0.
std::uint32_t GidAttribute(const pugi::xml_node& node, const char* name);
bool FlagAttribute(const pugi::xml_node& node, const char* name, bool fallback);
// width and height of an <image>, in whole pixels; 0 when absent or absurd.
Vector2 ImageSizeAttributes(const pugi::xml_node& image);
// The class of a tile or object: "class" (editor 1.9), else "type".
std::string ClassAttribute(const pugi::xml_node& node);

// "#rrggbb" or "#aarrggbb" (alpha first), any case, '#' optional; nothing when malformed.
std::optional<Color> ParseColour(std::string_view text);
Color ColourAttribute(const pugi::xml_node& node, const char* name, Color fallback);

} // namespace tiled::tmx_detail
