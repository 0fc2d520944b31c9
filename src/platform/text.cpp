// text.cpp: drawing and measuring UTF-8 text, DrawFPS and TextFormat. The default font and text runs draw from
// sized faces (glyph_cache.cpp); a loaded bitmap Font (font.cpp) draws from its own atlas, scaled.
#include "platform/core.h"
#include "platform/font_faces.h"
#include "platform/glyph_cache.h"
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
constexpr float kMaxEm = 1024.0f; // larger text would need glyphs larger than an atlas page
constexpr int kTabSpaces = 4;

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

// The glyph's corner goes to a whole pixel and its size is rounded once, so a glyph looks the same wherever the pen
// stands: rounding each edge on its own drew a one-pixel 'i' or '.' one pixel wide at some pen positions and two at
// others, and the narrow ones vanished beside their neighbours.
void DrawGlyph(const Font& font, int index, Vector2 position, float scale, Color tint)
{
    const Rectangle& rec = font.recs[index];
    const GlyphInfo& glyph = font.glyphs[index];
    const auto padding = static_cast<float>(font.glyphPadding);
    const Rectangle source{rec.x - padding, rec.y - padding, rec.width + 2.0f * padding, rec.height + 2.0f * padding};
    const Rectangle dest{std::round(position.x + (static_cast<float>(glyph.offsetX) - padding) * scale),
                         std::round(position.y + (static_cast<float>(glyph.offsetY) - padding) * scale),
                         std::round(source.width * scale), std::round(source.height * scale)};
    DrawTexturePro(font.texture, source, dest, {}, 0.0f, tint);
}

platform_detail::SizedFace* UseRunFace(const TextRun& run)
{
    if (!(run.size >= 1.0f)) return nullptr; // also refuses NaN
    const int em = static_cast<int>(std::lround(std::min(run.size, kMaxEm)));
    return platform_detail::UseSizedFace(run.face, em, run.italic);
}

// The part of an upright glyph inside `clip`; glyphs are drawn at 1:1, so the source is cut as the destination is.
void DrawClippedGlyph(const platform_detail::CachedGlyph& glyph, Rectangle dest, Rectangle clip, Color tint)
{
    const float left = std::max(dest.x, std::round(clip.x));
    const float top = std::max(dest.y, std::round(clip.y));
    const float right = std::min(dest.x + dest.width, std::round(clip.x + clip.width));
    const float bottom = std::min(dest.y + dest.height, std::round(clip.y + clip.height));
    if (right <= left || bottom <= top) return;
    const Rectangle source{glyph.source.x + (left - dest.x), glyph.source.y + (top - dest.y), right - left,
                           bottom - top};
    DrawTexturePro(glyph.page, source, {left, top, right - left, bottom - top}, {}, 0.0f, tint);
}

// A turned glyph keeps its place relative to the run's pivot; an upright one sits on whole pixels.
void DrawCachedGlyph(const platform_detail::CachedGlyph& glyph, Vector2 pen, const TextRun& run, Color tint)
{
    const Rectangle dest{std::round(pen.x + glyph.offset.x), std::round(pen.y + glyph.offset.y), glyph.source.width,
                         glyph.source.height};
    if (run.rotation == 0.0f)
    {
        if (run.clip.width > 0.0f)
        {
            DrawClippedGlyph(glyph, dest, run.clip, tint);
            return;
        }
        DrawTexturePro(glyph.page, glyph.source, dest, {}, 0.0f, tint);
        return;
    }
    const Rectangle turned{run.pivot.x, run.pivot.y, dest.width, dest.height};
    DrawTexturePro(glyph.page, glyph.source, turned, {run.pivot.x - dest.x, run.pivot.y - dest.y}, run.rotation, tint);
}

// Walks one line of a run (up to a newline or the end), calling `place(glyph, penX)` for each glyph; returns the
// pen's end, without the spacing after the last glyph.
template <typename Place>
float WalkRun(platform_detail::SizedFace& face, const TextRun& run, const char* text, Place place)
{
    float pen = 0.0f;
    int previous = 0;
    int glyphs = 0;
    for (const char* cursor = text; *cursor != '\0' && *cursor != '\n';)
    {
        const Decoded decoded = DecodeUtf8(cursor);
        cursor += decoded.bytes;
        if (decoded.codepoint == '\r') continue;
        if (decoded.codepoint == '\t')
        {
            pen += kTabSpaces * platform_detail::GetGlyph(face, ' ').advance + run.spacing;
            ++glyphs;
            continue;
        }
        if (run.kerning) pen += platform_detail::GetKerning(face, previous, decoded.codepoint);
        previous = decoded.codepoint;
        const platform_detail::CachedGlyph glyph = platform_detail::GetGlyph(face, decoded.codepoint);
        place(glyph, pen);
        pen += glyph.advance + run.spacing;
        ++glyphs;
    }
    return glyphs > 0 ? pen - run.spacing : 0.0f;
}

// The default font's lines are fontSize apart plus the line spacing, as the bitmap fonts' are.
TextRun DefaultFontRun(float fontSize, float spacing)
{
    TextRun run;
    run.face = platform_detail::kDefaultFontFace;
    run.size = static_cast<float>(platform_detail::EmForLineHeight(platform_detail::kDefaultFontFace, std::min(fontSize, kMaxEm)));
    run.spacing = spacing;
    return run;
}

void DrawDefaultFontText(const char* text, Vector2 position, float fontSize, float spacing, Color tint)
{
    const TextRun run = DefaultFontRun(fontSize, spacing);
    for (const char* line = text; line != nullptr; position.y += fontSize + static_cast<float>(kLineSpacing))
    {
        DrawTextRun(run, line, position, tint);
        line = std::strchr(line, '\n');
        if (line != nullptr) ++line;
    }
}

Vector2 MeasureDefaultFontText(const char* text, float fontSize, float spacing)
{
    const TextRun run = DefaultFontRun(fontSize, spacing);
    float widest = 0.0f;
    int lineBreaks = 0;
    for (const char* line = text; line != nullptr; ++lineBreaks)
    {
        widest = std::max(widest, MeasureTextRun(run, line));
        line = std::strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    return {widest, fontSize + static_cast<float>(lineBreaks - 1) * (fontSize + static_cast<float>(kLineSpacing))};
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
    DrawTextEx(font, text, {static_cast<float>(posX), static_cast<float>(posY)}, static_cast<float>(fontSize), 0.0f,
               color);
}

void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint)
{
    if (text == nullptr) return;
    if (font.texture.id == 0) font = GetFontDefault();
    if (platform_detail::IsDefaultFont(font))
    {
        DrawDefaultFontText(text, position, fontSize, spacing, tint);
        return;
    }
    if (font.texture.id == 0 || font.glyphCount <= 0 || font.baseSize <= 0) return;
    const float scale = fontSize / static_cast<float>(font.baseSize);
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
        if (decoded.codepoint != ' ' && decoded.codepoint != '\t') DrawGlyph(font, index, position + pen, scale, tint);
        pen.x += GlyphAdvance(font, index) * scale + spacing;
    }
}

// The width leaves out the spacing after a line's last glyph; the widest line and the line with the most glyphs
// are measured separately, as the drawing code would lay them out.
Vector2 MeasureTextEx(Font font, const char* text, float fontSize, float spacing)
{
    if (text == nullptr || text[0] == '\0' || font.texture.id == 0 || font.baseSize <= 0) return {};
    if (platform_detail::IsDefaultFont(font)) return MeasureDefaultFontText(text, fontSize, spacing);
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
    return static_cast<int>(std::ceil(MeasureTextEx(font, text, static_cast<float>(fontSize), 0.0f).x));
}

void DrawFPS(int posX, int posY)
{
    const int fps = GetFPS();
    DrawText(TextFormat("%2i FPS", fps), posX, posY, 20, FpsColor(fps));
}

TextRunMetrics MeasureTextRunMetrics(const TextRun& run)
{
    platform_detail::SizedFace* face = UseRunFace(run);
    if (face == nullptr) return {};
    const platform_detail::FaceMetrics metrics = platform_detail::GetFaceMetrics(*face);
    return {metrics.ascent, metrics.descent, metrics.lineSkip};
}

float MeasureTextRun(const TextRun& run, const char* text)
{
    platform_detail::SizedFace* face = text != nullptr ? UseRunFace(run) : nullptr;
    if (face == nullptr) return 0.0f;
    return WalkRun(*face, run, text, [](const platform_detail::CachedGlyph&, float) {});
}

void DrawTextRun(const TextRun& run, const char* text, Vector2 position, Color tint)
{
    platform_detail::SizedFace* face = text != nullptr ? UseRunFace(run) : nullptr;
    if (face == nullptr) return;
    WalkRun(*face, run, text, [&](const platform_detail::CachedGlyph& glyph, float pen) {
        if (glyph.page.id != 0) DrawCachedGlyph(glyph, {position.x + pen, position.y}, run, tint);
    });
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
