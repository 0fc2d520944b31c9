// element_fields.cpp: texts and properties from the values their file states, read the editor's lenient way.
#include "tiled/element_fields.h"

#include "tiled/tmx_attributes.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace tiled
{
namespace
{

using tmx_detail::FlagValue;
using tmx_detail::FloatValue;
using tmx_detail::GidValue;
using tmx_detail::IntValue;

// Turns the raw field texts gathered from a map file into TextData and Property values. Three
// private mappers turn alignment and type words into enums, and any word they do not know falls
// back to a default. MakeText fills in the defaults for absent fields, and MakeProperty parses the
// value according to the property's type.
TextHAlign ToHAlign(std::string_view value)
{
    if (value == "center") return TextHAlign::Center;
    if (value == "right") return TextHAlign::Right;
    if (value == "justify") return TextHAlign::Justify;
    return TextHAlign::Left;
}

TextVAlign ToVAlign(std::string_view value)
{
    if (value == "center") return TextVAlign::Center;
    if (value == "bottom") return TextVAlign::Bottom;
    return TextVAlign::Top;
}

PropertyType ToPropertyType(std::string_view type)
{
    // An empty type counts as string. Any other unknown word gives Undefined, which leaves the
    // property's value unset.
    if (type.empty() || type == "string") return PropertyType::String;
    if (type == "bool") return PropertyType::Boolean;
    if (type == "float") return PropertyType::Float;
    if (type == "int") return PropertyType::Int;
    if (type == "color") return PropertyType::Colour;
    if (type == "file") return PropertyType::File;
    if (type == "object") return PropertyType::Object;
    if (type == "class") return PropertyType::Class;
    return PropertyType::Undefined;
}

} // namespace

TextData MakeText(const TextFields& fields)
{
    const Color black{0, 0, 0, 255};
    TextData text;
    text.fontFamily = fields.fontFamily ? fields.fontFamily : "sans-serif";
    text.text = fields.content;
    // A negative stated size is clamped to 0 before the unsigned cast, so "-5" gives 0 rather than
    // a huge size; when the field is absent, IntValue is given 16 as its fallback.
    text.pixelSize = static_cast<std::uint32_t>(std::max<std::int64_t>(0, IntValue(fields.pixelSize, 16)));
    text.wrap = FlagValue(fields.wrap, false);
    text.bold = FlagValue(fields.bold, false);
    text.italic = FlagValue(fields.italic, false);
    text.underline = FlagValue(fields.underline, false);
    text.strikeout = FlagValue(fields.strikeout, false);
    text.kerning = FlagValue(fields.kerning, true);
    text.halign = ToHAlign(fields.halign ? fields.halign : "left");
    text.valign = ToVAlign(fields.valign ? fields.valign : "top");
    // Both an absent colour and one that ParseColour rejects fall back to opaque black.
    text.color = fields.color ? tmx_detail::ParseColour(fields.color).value_or(black) : black;
    return text;
}

Property MakeProperty(const PropertyFields& fields, std::vector<Property> members)
{
    Property property;
    property.name = fields.name;
    property.type = ToPropertyType(fields.type);
    // Boolean, string, file and colour read `text`, which falls back to `content` when no value is
    // stated. Float, int and object read fields.value alone.
    const std::string_view text = fields.value ? std::string_view(fields.value) : fields.content;
    switch (property.type)
    {
    case PropertyType::Boolean:
        // Only exactly "true" or "1" give true; "True", "yes" or empty text give false.
        property.value = text == "true" || text == "1";
        break;
    case PropertyType::Float:
        property.value = FloatValue(fields.value);
        break;
    case PropertyType::Int:
        // Values outside the int32 range clamp to its limits, so 3000000000 becomes 2147483647.
        property.value = static_cast<std::int32_t>(std::clamp<std::int64_t>(IntValue(fields.value),
                                                                            std::numeric_limits<std::int32_t>::min(),
                                                                            std::numeric_limits<std::int32_t>::max()));
        break;
    case PropertyType::String:
    case PropertyType::File:
        property.value = std::string(text);
        break;
    case PropertyType::Colour:
        // An unparsable colour becomes the all-zero Color here, not opaque black as in MakeText.
        property.value = tmx_detail::ParseColour(text).value_or(Color{0, 0, 0, 0});
        break;
    case PropertyType::Object:
        property.value = GidValue(fields.value);
        break;
    case PropertyType::Class: {
        // propertyType is recorded only for class properties. For any other type, the `members`
        // argument is dropped.
        property.propertyType = fields.propertyType;
        auto value = std::make_shared<ClassValue>();
        value->typeName = property.propertyType;
        value->members = std::move(members);
        property.value = std::move(value);
        break;
    }
    case PropertyType::Undefined:
        break;
    }
    return property;
}

} // namespace tiled
