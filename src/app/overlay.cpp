// overlay.cpp: the overlay's lines, the HUD layout and text drawn on a translucent backing.
#include "app/overlay.h"

#include "app/frame_time_graph.h"
#include "platform/core.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr float kMargin = 10.0f;   // from the window's edges and between pieces
constexpr float kLineGap = 6.0f;   // between overlay lines
constexpr float kBackingPad = 3.0f; // backing beyond the text on every side
constexpr Color kBacking{0, 0, 0, 170};
constexpr int kFrameCounterSize = 20;
constexpr float kFrameCounterWidth = 100.0f;

Rectangle LineBounds(const OverlayLine& line, Vector2 position)
{
    const auto width = static_cast<float>(MeasureText(line.text.c_str(), line.fontSize));
    return {position.x - kBackingPad, position.y - kBackingPad, width + 2.0f * kBackingPad,
            static_cast<float>(line.fontSize) + 2.0f * kBackingPad};
}

// A path in the home folder reads as "~/...", as a shell shows it: the line names the game's folder, not whose it is.
std::string DisplayPath(const std::string& path)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return path;
    std::string prefix = home;
    if (prefix.back() != '/') prefix += '/';
    return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

float LineStep(const OverlayLine& line)
{
    return static_cast<float>(line.fontSize) + kLineGap;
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
    lines.push_back({TextFormat("Loaded map: %s", DisplayPath(meta.mapPath).c_str()), 20, soft});
    lines.push_back({TextFormat("Map tiles: %.0fx%.0f | layers: %d | tilesets: %d", meta.tileCount.x,
                                meta.tileCount.y, static_cast<int>(map->Layers().size()),
                                static_cast<int>(map->Tilesets().size())),
                     20, soft});
    return lines;
}

Rectangle MeasureOverlay(const std::vector<OverlayLine>& lines, Vector2 topLeft)
{
    Rectangle bounds{topLeft.x, topLeft.y, 0.0f, 0.0f};
    float right = topLeft.x;
    float bottom = topLeft.y;
    for (const OverlayLine& line : lines)
    {
        const Rectangle box = LineBounds(line, topLeft);
        bounds.x = std::min(bounds.x, box.x);
        bounds.y = std::min(bounds.y, box.y);
        right = std::max(right, box.x + box.width);
        bottom = std::max(bottom, box.y + box.height);
        topLeft.y += LineStep(line);
    }
    bounds.width = right - bounds.x;
    bounds.height = bottom - bounds.y;
    return bounds;
}

HudLayout LayOutHud(Vector2 screen, const std::vector<OverlayLine>& lines, bool overlayShown)
{
    HudLayout layout;
    layout.overlay = {kGuiButtonBounds.x + kMargin, kGuiButtonBounds.y + kGuiButtonBounds.height + kMargin};
    layout.frameCounter = {screen.x - kFrameCounterWidth - kMargin, kMargin, kFrameCounterWidth,
                           static_cast<float>(kFrameCounterSize)};
    const Vector2 graph = FrameTimeGraphSize();
    layout.frameGraph = {screen.x - graph.x - kMargin, layout.frameCounter.y + layout.frameCounter.height + kMargin};
    if (!overlayShown) return layout;
    const Rectangle overlay = MeasureOverlay(lines, layout.overlay);
    if (overlay.x + overlay.width + kMargin > layout.frameGraph.x)
        layout.frameGraph.y = std::max(layout.frameGraph.y, overlay.y + overlay.height + kMargin);
    return layout;
}

void DrawBackedText(const char* text, Vector2 position, int fontSize, Color color)
{
    DrawRectangleRec(LineBounds({text, fontSize, color}, position), kBacking);
    DrawText(text, static_cast<int>(position.x), static_cast<int>(position.y), fontSize, color);
}

void DrawOverlay(const std::vector<OverlayLine>& lines, Vector2 topLeft)
{
    for (const OverlayLine& line : lines)
    {
        DrawBackedText(line.text.c_str(), topLeft, line.fontSize, line.color);
        topLeft.y += LineStep(line);
    }
}

void DrawFrameCounter(Rectangle bounds)
{
    const OverlayLine counter{TextFormat("%2i FPS", GetFPS()), kFrameCounterSize, {}};
    DrawRectangleRec(LineBounds(counter, {bounds.x, bounds.y}), kBacking);
    DrawFPS(static_cast<int>(bounds.x), static_cast<int>(bounds.y));
}
