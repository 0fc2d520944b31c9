// map_text.cpp: line breaking, alignment and decoration of a text object; the glyphs come from the platform's
// sized faces (DrawTextRun), so every letter the font has draws, at the object's exact pixel size.
#include "render/map_text.h"

#include "platform/core.h"
#include "platform/text_wrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Decoration lines as fractions of the em, after DejaVu Sans's own underline and strike-out metrics.
constexpr float kUnderlineBelowBaseline = 0.09f;
constexpr float kStrikeAboveBaseline = 0.26f;
constexpr float kDecorationThickness = 0.044f;

Vector2 Turn(Vector2 point, Vector2 pivot, float degrees)
{
    if (degrees == 0.0f) return point;
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vector2 d{point.x - pivot.x, point.y - pivot.y};
    return {pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c};
}

float Measure(const TextRun& run, std::string_view text)
{
    return MeasureTextRun(run, std::string(text).c_str());
}

// Unwrapped text breaks only at newlines and keeps its spaces as written.
std::vector<WrappedLine> BreakLines(const tiled::TextData& text, const TextRun& run, float width)
{
    if (text.wrap && width > 0.0f)
        return WrapText(text.text, width, [&](std::string_view part) { return Measure(run, part); },
                        LongWords::Overflow);
    std::vector<WrappedLine> lines;
    std::string_view rest = text.text;
    for (std::size_t newline = rest.find('\n'); ; newline = rest.find('\n'))
    {
        lines.push_back({std::string(rest.substr(0, newline)), true});
        if (newline == std::string_view::npos) break;
        rest.remove_prefix(newline + 1);
    }
    return lines;
}

float AlignedLeft(tiled::TextHAlign align, Rectangle box, float width)
{
    switch (align)
    {
    case tiled::TextHAlign::Center:
        return box.x + (box.width - width) * 0.5f;
    case tiled::TextHAlign::Right:
        return box.x + box.width - width;
    case tiled::TextHAlign::Left:
    case tiled::TextHAlign::Justify:
        break;
    }
    return box.x;
}

float AlignedTop(tiled::TextVAlign align, Rectangle box, float height)
{
    switch (align)
    {
    case tiled::TextVAlign::Center:
        return box.y + (box.height - height) * 0.5f;
    case tiled::TextVAlign::Bottom:
        return box.y + box.height - height;
    case tiled::TextVAlign::Top:
        break;
    }
    return box.y;
}

// A justified line other than a paragraph's last spreads its words to fill the box.
void DrawJustified(const TextRun& run, const std::string& line, Rectangle box, float y, Color color)
{
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= line.size();)
    {
        const std::size_t space = std::min(line.find(' ', start), line.size());
        if (space > start) words.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    float inked = 0.0f;
    for (const std::string& word : words) inked += Measure(run, word);
    const float gap = words.size() > 1 ? (box.width - inked) / static_cast<float>(words.size() - 1) : 0.0f;
    float x = box.x;
    for (const std::string& word : words)
    {
        DrawTextRun(run, word.c_str(), {std::round(x), y}, color);
        x += Measure(run, word) + gap;
    }
}

// A line under or through the text from x0 to x1, cut to the box like the glyphs.
void DrawDecoration(const TextRun& run, float x0, float x1, float y, Color color)
{
    if (run.rotation == 0.0f && run.clip.width > 0.0f)
    {
        x0 = std::max(x0, run.clip.x);
        x1 = std::min(x1, run.clip.x + run.clip.width);
        if (x1 <= x0) return;
    }
    const float thickness = std::max(1.0f, std::round(run.size * kDecorationThickness));
    DrawLineEx(Turn({x0, y}, run.pivot, run.rotation), Turn({x1, y}, run.pivot, run.rotation), thickness, color);
}

} // namespace

void DrawMapText(const tiled::TextData& text, Rectangle box, float rotation, float opacity)
{
    TextRun run;
    run.face = FindFontFace(text.fontFamily.c_str(), text.bold);
    run.size = static_cast<float>(text.pixelSize);
    run.italic = text.italic;
    run.kerning = text.kerning;
    run.rotation = rotation;
    run.pivot = {box.x, box.y};
    if (box.width > 0.0f && box.height > 0.0f) run.clip = box; // the editor shows nothing of it outside its box
    const TextRunMetrics metrics = MeasureTextRunMetrics(run);
    if (metrics.lineHeight <= 0.0f) return;
    Color color = text.color;
    color.a = static_cast<unsigned char>(std::lround(static_cast<float>(color.a) * std::clamp(opacity, 0.0f, 1.0f)));

    const std::vector<WrappedLine> lines = BreakLines(text, run, box.width);
    float y = std::round(AlignedTop(text.valign, box, metrics.lineHeight * static_cast<float>(lines.size())));
    for (const WrappedLine& line : lines)
    {
        const bool justify = text.halign == tiled::TextHAlign::Justify && !line.endsParagraph;
        const float width = justify ? box.width : Measure(run, line.text);
        const Vector2 left{std::round(AlignedLeft(text.halign, box, width)), y};
        if (justify)
            DrawJustified(run, line.text, box, y, color);
        else
            DrawTextRun(run, line.text.c_str(), left, color);
        const float baseline = y + metrics.ascent;
        const float right = left.x + width;
        if (text.underline)
            DrawDecoration(run, left.x, right, baseline + std::round(run.size * kUnderlineBelowBaseline), color);
        if (text.strikeout)
            DrawDecoration(run, left.x, right, baseline - std::round(run.size * kStrikeAboveBaseline), color);
        y += metrics.lineHeight;
    }
}
