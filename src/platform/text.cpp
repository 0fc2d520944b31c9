// text.cpp: drawing and measuring UTF-8 text with a bitmap font, DrawFPS and TextFormat.
// Fonts are made in font.cpp (LoadFontEx) and default_font.cpp (the compiled-in one).
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int kLineSpacing = 2; // pixels between lines, on top of the font size, never scaled
constexpr int kTextFormatBuffers = 4;
constexpr int kTextFormatLength = 1024;
constexpr int kReplacementCodepoint = '?';

struct Decoded
{
    int codepoint = 0;
    int bytes = 1;
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

struct LeadByte
{
    int length = 0; // 0: not a valid lead byte
    int bits = 0;
};

LeadByte ReadLeadByte(unsigned char lead)
{
    if (lead < 0x80u) return {1, lead};
    if ((lead & 0xE0u) == 0xC0u) return {2, lead & 0x1F};
    if ((lead & 0xF0u) == 0xE0u) return {3, lead & 0x0F};
    if ((lead & 0xF8u) == 0xF0u) return {4, lead & 0x07};
    return {};
}

// A broken sequence reads as '?' and consumes one byte, so bad text degrades instead of stalling.
Decoded DecodeUtf8(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const LeadByte lead = ReadLeadByte(bytes[0]);
    if (lead.length == 0) return {kReplacementCodepoint, 1};
    int codepoint = lead.bits;
    for (int i = 1; i < lead.length; ++i)
    {
        if (!IsContinuation(bytes[i])) return {kReplacementCodepoint, 1};
        codepoint = (codepoint << 6) | (bytes[i] & 0x3F);
    }
    return {codepoint, lead.length};
}

// Code points the font lacks draw as its '?', or as its first glyph when it has no '?' either.
int GlyphIndex(const Font& font, int codepoint)
{
    int fallback = 0;
    for (int i = 0; i < font.glyphCount; ++i)
    {
        if (font.glyphs[i].value == codepoint) return i;
        if (font.glyphs[i].value == kReplacementCodepoint) fallback = i;
    }
    return fallback;
}

float GlyphAdvance(const Font& font, int index)
{
    const GlyphInfo& glyph = font.glyphs[index];
    return glyph.advanceX != 0 ? static_cast<float>(glyph.advanceX) : font.recs[index].width;
}

// `atlasScale` maps the font's rectangles (in font pixels) to pixels of its atlas texture. The glyph's corner goes to
// a whole pixel and its size is rounded once, so a glyph looks the same wherever the pen stands: rounding each edge
// on its own drew a one-pixel 'i' or '.' one pixel wide at some pen positions and two at others, and the narrow
// ones vanished beside their neighbours.
void DrawGlyph(const Font& font, int index, Vector2 position, float scale, float atlasScale, Color tint)
{
    const Rectangle& rec = font.recs[index];
    const GlyphInfo& glyph = font.glyphs[index];
    const auto padding = static_cast<float>(font.glyphPadding);
    const Rectangle area{rec.x - padding, rec.y - padding, rec.width + 2.0f * padding, rec.height + 2.0f * padding};
    const Rectangle source{area.x * atlasScale, area.y * atlasScale, area.width * atlasScale, area.height * atlasScale};
    const Rectangle dest{std::round(position.x + (static_cast<float>(glyph.offsetX) - padding) * scale),
                         std::round(position.y + (static_cast<float>(glyph.offsetY) - padding) * scale),
                         std::round(area.width * scale), std::round(area.height * scale)};
    DrawTexturePro(font.texture, source, dest, {}, 0.0f, tint);
}

Color FpsColor(int fps)
{
    if (fps >= 30) return LIME;
    if (fps >= 15) return ORANGE;
    return RED;
}

} // namespace

void DrawText(const char* text, int posX, int posY, int fontSize, Color color)
{
    const Font font = GetFontDefault();
    if (font.texture.id == 0) return;
    const int size = std::max(fontSize, 10);
    DrawTextEx(font, text, {static_cast<float>(posX), static_cast<float>(posY)}, static_cast<float>(size),
               static_cast<float>(size / 10), color);
}

void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint)
{
    if (text == nullptr) return;
    if (font.texture.id == 0) font = GetFontDefault();
    if (font.texture.id == 0 || font.glyphCount <= 0 || font.baseSize <= 0) return;
    const float scale = fontSize / static_cast<float>(font.baseSize);
    const float atlasScale = platform_detail::AtlasPixelsPerFontPixel(font);
    Vector2 pen{};
    for (const char* cursor = text; *cursor != '\0';)
    {
        const Decoded decoded = DecodeUtf8(cursor);
        cursor += decoded.bytes;
        if (decoded.codepoint == '\n')
        {
            pen = {0.0f, pen.y + fontSize + static_cast<float>(kLineSpacing)};
            continue;
        }
        const int index = GlyphIndex(font, decoded.codepoint);
        if (decoded.codepoint != ' ' && decoded.codepoint != '\t')
            DrawGlyph(font, index, position + pen, scale, atlasScale, tint);
        pen.x += GlyphAdvance(font, index) * scale + spacing;
    }
}

// The width leaves out the spacing after a line's last glyph; the widest line and the line with the most glyphs
// are measured separately, as the drawing code would lay them out.
Vector2 MeasureTextEx(Font font, const char* text, float fontSize, float spacing)
{
    if (text == nullptr || text[0] == '\0' || font.texture.id == 0 || font.baseSize <= 0) return {};
    float lineWidth = 0.0f;
    float widest = 0.0f;
    int lineGlyphs = 0;
    int mostGlyphs = 0;
    int lineBreaks = 0;
    for (const char* cursor = text; *cursor != '\0';)
    {
        const Decoded decoded = DecodeUtf8(cursor);
        cursor += decoded.bytes;
        if (decoded.codepoint == '\n')
        {
            lineWidth = 0.0f;
            lineGlyphs = 0;
            ++lineBreaks;
            continue;
        }
        const int index = GlyphIndex(font, decoded.codepoint);
        const GlyphInfo& glyph = font.glyphs[index];
        lineWidth += glyph.advanceX > 0 ? static_cast<float>(glyph.advanceX)
                                        : font.recs[index].width + static_cast<float>(glyph.offsetX);
        widest = std::max(widest, lineWidth);
        mostGlyphs = std::max(mostGlyphs, ++lineGlyphs);
    }
    const float scale = fontSize / static_cast<float>(font.baseSize);
    const float width = widest * scale + static_cast<float>(std::max(mostGlyphs - 1, 0)) * spacing;
    const float height = fontSize + static_cast<float>(lineBreaks) * (fontSize + static_cast<float>(kLineSpacing));
    return {width, height};
}

int MeasureText(const char* text, int fontSize)
{
    const Font font = GetFontDefault();
    if (font.texture.id == 0) return 0;
    const int size = std::max(fontSize, 10);
    return static_cast<int>(MeasureTextEx(font, text, static_cast<float>(size), static_cast<float>(size / 10)).x);
}

void DrawFPS(int posX, int posY)
{
    const int fps = GetFPS();
    DrawText(TextFormat("%2i FPS", fps), posX, posY, 20, FpsColor(fps));
}

const char* TextFormat(const char* text, ...)
{
    static std::array<std::array<char, kTextFormatLength>, kTextFormatBuffers> buffers{};
    static int next = 0;
    char* buffer = buffers[static_cast<std::size_t>(next)].data();
    next = (next + 1) % kTextFormatBuffers;
    buffer[0] = '\0';
    if (text == nullptr) return buffer;

    va_list arguments;
    va_start(arguments, text);
    const int written = std::vsnprintf(buffer, kTextFormatLength, text, arguments);
    va_end(arguments);
    // A cut result ends in "..." so the loss shows wherever the text is displayed.
    if (written >= kTextFormatLength) std::memcpy(buffer + kTextFormatLength - 4, "...", 4);
    return buffer;
}
