// element_fields.h: what an object, a property or an object's text states, gathered as the text either format
// writes it (a TMX attribute, a JSON value) before one set of rules turns it into the model. A field is null when
// the file does not state it; an empty text is stated.
#pragma once

#include "tiled/map_runtime.h"
#include "tiled/property_bag.h"

#include <string_view>
#include <vector>

namespace tiled
{

// An object's own values; its shape's points, text and properties travel beside them, in each format's own way.
// When a name is stated twice, the first counts.
struct ObjectFields
{
    const char* id = nullptr;
    const char* name = nullptr;
    const char* className = nullptr; // "class" (editor 1.9)
    const char* type = nullptr;      // the class before 1.9
    const char* x = nullptr;
    const char* y = nullptr;
    const char* rotation = nullptr;
    const char* visible = nullptr;
    const char* gid = nullptr;
    const char* width = nullptr;
    const char* height = nullptr;
    const char* templatePath = nullptr;
    bool ellipse = false;
    bool point = false;
};

struct TextFields
{
    const char* fontFamily = nullptr;
    const char* pixelSize = nullptr;
    const char* wrap = nullptr;
    const char* bold = nullptr;
    const char* italic = nullptr;
    const char* underline = nullptr;
    const char* strikeout = nullptr;
    const char* kerning = nullptr;
    const char* halign = nullptr;
    const char* valign = nullptr;
    const char* color = nullptr;
    std::string_view content;
};

// A property's values; `content` stands in for an absent value (a TMX string written over several lines).
struct PropertyFields
{
    std::string_view name;
    std::string_view type; // a string when empty
    const char* value = nullptr;
    std::string_view propertyType;
    std::string_view content;
};

TextData MakeText(const TextFields& fields);
// `members` counts only for a property of type "class".
Property MakeProperty(const PropertyFields& fields, std::vector<Property> members);

} // namespace tiled
