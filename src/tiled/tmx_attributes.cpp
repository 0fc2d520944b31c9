// tmx_attributes.cpp: attribute values as the editor writes and reads them, and the reader's failure messages.
#include "tiled/tmx_attributes.h"

#include "platform/float_chars.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tiled::tmx_detail
{

std::string Describe(const pugi::xml_node& node)
{
    if (!node) return "(document)";
    if (const pugi::xml_attribute jsonPath = node.attribute(kJsonPathAttribute)) return jsonPath.value();
    std::string text = std::string("<") + node.name();
    for (const char* key : {"name", "id", "firstgid", "x"})
    {
        const pugi::xml_attribute attribute = node.attribute(key);
        if (!attribute) continue;
        text += std::string(" ") + key + "=\"" + std::string(attribute.value()).substr(0, 60) + "\"";
        break;
    }
    return text + ">";
}

[[noreturn]] void Fail(const std::string& file, const pugi::xml_node& node, const std::string& what)
{
    throw ReadFailure(file + ": " + Describe(node) + ": " + what);
}

// Absent or malformed numbers read as the fallback, as the editor reads them.
float FloatValue(const char* written, float fallback)
{
    if (written == nullptr) return fallback;
    const std::string_view text = written;
    float value = fallback;
    const auto [end, error] = FloatFromChars(text.data(), text.data() + text.size(), value);
    // Infinities and NaN are no geometry; they would only poison later arithmetic and casts.
    return error == std::errc() && std::isfinite(value) ? value : fallback;
}

std::int64_t IntValue(const char* written, std::int64_t fallback)
{
    if (written == nullptr) return fallback;
    std::string_view text = written;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : fallback;
}

std::uint32_t GidValue(const char* text)
{
    const std::int64_t value = IntValue(text, 0);
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) return 0;
    return static_cast<std::uint32_t>(value);
}

float FloatAttribute(const pugi::xml_node& node, const char* name, float fallback)
{
    return FloatValue(ValueOf(node.attribute(name)), fallback);
}

std::int64_t IntAttribute(const pugi::xml_node& node, const char* name, std::int64_t fallback)
{
    return IntValue(ValueOf(node.attribute(name)), fallback);
}

bool IsSizeInRange(std::int64_t value, ZeroSize zero)
{
    const std::int64_t least = zero == ZeroSize::Allowed ? 0 : 1;
    return value >= least && value <= std::numeric_limits<std::int32_t>::max();
}

std::string SizeOutOfRange(const char* name)
{
    return std::string("attribute ") + name + " is out of range";
}

// The editor never writes a negative, zero or huge size; a number too large for 64 bits must not pass as the
// fallback, as a merely malformed one does.
std::uint32_t SizeAttribute(const std::string& file, const pugi::xml_node& node, const char* name,
                            std::uint32_t fallback, ZeroSize zero)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return fallback;
    std::string_view text = attribute.value();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range || !IsSizeInRange(value, zero)) Fail(file, node, SizeOutOfRange(name));
    return static_cast<std::uint32_t>(value); // a malformed number left the fallback in place, as the editor reads it
}

std::uint32_t GidAttribute(const pugi::xml_node& node, const char* name)
{
    return GidValue(ValueOf(node.attribute(name)));
}

bool FlagValue(const char* text, bool fallback)
{
    return IntValue(text, fallback ? 1 : 0) != 0;
}

bool FlagAttribute(const pugi::xml_node& node, const char* name, bool fallback)
{
    return FlagValue(ValueOf(node.attribute(name)), fallback);
}

// Image sizes are whole pixels; a negative or absurd one reads as 0 (unknown).
Vector2 ImageSizeAttributes(const pugi::xml_node& image)
{
    const auto pixels = [&](const char* name) {
        const std::int64_t value = IntAttribute(image, name, 0);
        return value < 0 || value > std::numeric_limits<std::int32_t>::max() ? 0.0f : static_cast<float>(value);
    };
    return {pixels("width"), pixels("height")};
}

std::string ClassAttribute(const pugi::xml_node& node)
{
    const pugi::xml_attribute attribute = node.attribute("class");
    return attribute ? attribute.value() : node.attribute("type").value();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#aarrggbb" (alpha first), any case, '#' optional.
std::optional<Color> ParseColour(std::string_view text)
{
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    unsigned char bytes[4] = {255, 0, 0, 0};
    const std::size_t first = text.size() == 6 ? 1 : 0;
    for (std::size_t i = 0; i < text.size() / 2; ++i)
    {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[first + i] = static_cast<unsigned char>(high * 16 + low);
    }
    return Color{bytes[1], bytes[2], bytes[3], bytes[0]};
}

Color ColourAttribute(const pugi::xml_node& node, const char* name, Color fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return fallback;
    return ParseColour(attribute.value()).value_or(fallback);
}

} // namespace tiled::tmx_detail
