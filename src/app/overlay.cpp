// overlay.cpp: the overlay's lines, the HUD layout and text drawn on a translucent backing.
#include "app/overlay.h"

#include "app/display_path.h"
#include "app/frame_time_graph.h"
#include "platform/core.h"
#include "platform/text_wrap.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr float kMargin = 10.0f;    // from the window's edges and between pieces
constexpr float kLineGap = 6.0f;    // between overlay lines
constexpr float kBackingPad = 3.0f; // backing beyond the text on every side
constexpr Color kBacking{0, 0, 0, 170};
constexpr int kFrameCounterSize = 20;
constexpr float kFrameCounterWidth = 100.0f;
// The wanderer fills the middle half of its 320 x 300 world-pixel frame across (the sheet's opaque pixels lie in
// columns 8 to 23 of 32) and nearly all of it down; at the camera's zoom of 0.5 that is 80 x 150 screen pixels.
constexpr Vector2 kPlayerFigureSize{80.0f, 150.0f};

float TextWidth(std::string_view text, int fontSize)
{
    return static_cast<float>(MeasureText(std::string(text).c_str(), fontSize));
}

Rectangle LineBounds(const PlacedLine& line)
{
    return {line.position.x - kBackingPad, line.position.y - kBackingPad,
            TextWidth(line.text, line.fontSize) + 2.0f * kBackingPad,
            static_cast<float>(line.fontSize) + 2.0f * kBackingPad};
}

float LineStep(int fontSize)
{
    return static_cast<float>(fontSize) + kLineGap;
}

bool Overlaps(Rectangle a, Rectangle b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The widest text a line of this size may have at `position`: to the window's right margin, or to the player's
// figure where the line's rows (its backing included) cross the figure's.
float RoomFor(Vector2 screen, Rectangle figure, Vector2 position, int fontSize)
{
    const float top = position.y - kBackingPad;
    const float bottom = position.y + static_cast<float>(fontSize) + kBackingPad;
    const bool besideFigure = top < figure.y + figure.height && figure.y < bottom;
    const float right = besideFigure ? figure.x - kMargin : screen.x - kMargin;
    return std::max(right - kBackingPad - position.x, static_cast<float>(fontSize));
}

// The line's first piece that fits `room`, taken off the front of `rest`.
std::string TakeFittingPiece(std::string& rest, float room, int fontSize)
{
    const auto measure = [fontSize](std::string_view text) { return TextWidth(text, fontSize); };
    std::string piece = WrapText(rest, room, measure, LongWords::Break).front().text;
    if (piece.empty()) piece = rest.substr(0, 1); // not even a letter fits: take one anyway, to move on
    const std::size_t next = rest.find_first_not_of(' ', piece.size()); // the spaces at the break go
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    return piece;
}

// The line's text as it fits `room`: a path shortened in its middle; then, should even that not fit, wrapped.
std::string FitPath(const OverlayLine& line, float room)
{
    if (line.pathFrom >= line.text.size()) return line.text;
    const std::string prefix = line.text.substr(0, line.pathFrom);
    const float pathRoom = room - TextWidth(prefix, line.fontSize);
    const auto measure = [&line](std::string_view text) { return TextWidth(text, line.fontSize); };
    return prefix + ShortenPathToWidth(line.text.substr(line.pathFrom), pathRoom, measure);
}

std::vector<PlacedLine> FlowOverlay(Vector2 screen, const std::vector<OverlayLine>& lines, Vector2 position)
{
    const Rectangle figure = PlayerFigureBounds(screen);
    std::vector<PlacedLine> placed;
    for (const OverlayLine& line : lines)
    {
        std::string rest = FitPath(line, RoomFor(screen, figure, position, line.fontSize));
        while (!rest.empty())
        {
            const float room = RoomFor(screen, figure, position, line.fontSize);
            placed.push_back({TakeFittingPiece(rest, room, line.fontSize), line.fontSize, line.color, position});
            position.y += LineStep(line.fontSize);
        }
    }
    return placed;
}

// Under the counter, and under every overlay line that reaches into the graph's column.
float FrameGraphTop(const std::vector<PlacedLine>& overlay, Rectangle column)
{
    float top = column.y;
    for (const PlacedLine& line : overlay)
    {
        const Rectangle bounds = LineBounds(line);
        const Rectangle widened{bounds.x, bounds.y, bounds.width + kMargin, bounds.height + kMargin};
        if (Overlaps(widened, {column.x, top, column.width, column.height}))
            top = std::max(top, bounds.y + bounds.height + kMargin);
    }
    return top;
}

} // namespace

std::vector<OverlayLine> BuildOverlayLines(const tiled::MapRuntime* map, bool guiFontLoaded)
{
    const Color bright{255, 255, 255, 255};
    const Color soft{225, 225, 225, 255};
    std::vector<OverlayLine> lines{
        {"WASD move", 24, bright},
        {"LEFT_SHIFT dash", 24, bright},
        {"Audio files: assets/audio/bgm_dog_world.ogg, dash.wav, footstep.wav", 18, soft},
        {guiFontLoaded ? "RU gui font: loaded" : "RU gui font: default fallback", 18, soft},
    };
    if (map == nullptr) return lines;
    const auto& meta = map->Meta();
    const std::string mapLabel = "Loaded map: ";
    lines.push_back({mapLabel + HomeRelativePath(meta.mapPath), 20, soft, mapLabel.size()});
    lines.push_back({TextFormat("Map tiles: %.0fx%.0f | layers: %d | tilesets: %d", meta.tileCount.x,
                                meta.tileCount.y, static_cast<int>(map->Layers().size()),
                                static_cast<int>(map->Tilesets().size())),
                     20, soft});
    return lines;
}

Rectangle PlayerFigureBounds(Vector2 screen)
{
    return {0.5f * (screen.x - kPlayerFigureSize.x), 0.5f * (screen.y - kPlayerFigureSize.y), kPlayerFigureSize.x,
            kPlayerFigureSize.y};
}

Rectangle MeasureOverlay(const std::vector<PlacedLine>& lines)
{
    if (lines.empty()) return {};
    Rectangle bounds = LineBounds(lines.front());
    float right = bounds.x + bounds.width;
    float bottom = bounds.y + bounds.height;
    for (const PlacedLine& line : lines)
    {
        const Rectangle box = LineBounds(line);
        bounds.x = std::min(bounds.x, box.x);
        bounds.y = std::min(bounds.y, box.y);
        right = std::max(right, box.x + box.width);
        bottom = std::max(bottom, box.y + box.height);
    }
    bounds.width = right - bounds.x;
    bounds.height = bottom - bounds.y;
    return bounds;
}

HudLayout LayOutHud(Vector2 screen, const std::vector<OverlayLine>& lines, bool overlayShown)
{
    HudLayout layout;
    layout.frameCounter = {screen.x - kFrameCounterWidth - kMargin, kMargin, kFrameCounterWidth,
                           static_cast<float>(kFrameCounterSize)};
    if (overlayShown)
    {
        const Vector2 start{kGuiButtonBounds.x + kMargin, kGuiButtonBounds.y + kGuiButtonBounds.height + kMargin};
        layout.overlay = FlowOverlay(screen, lines, start);
    }
    const Vector2 graph = FrameTimeGraphSize();
    const Rectangle column{screen.x - graph.x - kMargin, layout.frameCounter.y + layout.frameCounter.height + kMargin,
                           graph.x, graph.y};
    layout.frameGraph = {column.x, FrameGraphTop(layout.overlay, column)};
    return layout;
}

void DrawBackedText(const char* text, Vector2 position, int fontSize, Color color)
{
    DrawRectangleRec(LineBounds({text, fontSize, color, position}), kBacking);
    DrawText(text, static_cast<int>(position.x), static_cast<int>(position.y), fontSize, color);
}

void DrawOverlay(const std::vector<PlacedLine>& lines)
{
    for (const PlacedLine& line : lines) DrawBackedText(line.text.c_str(), line.position, line.fontSize, line.color);
}

void DrawFrameCounter(Rectangle bounds)
{
    const PlacedLine counter{TextFormat("%2i FPS", GetFPS()), kFrameCounterSize, {}, {bounds.x, bounds.y}};
    DrawRectangleRec(LineBounds(counter), kBacking);
    DrawFPS(static_cast<int>(bounds.x), static_cast<int>(bounds.y));
}
