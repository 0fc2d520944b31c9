// overlay.h: the screen-space text over the game: the overlay's lines (controls, sounds, font, map), the frame
// counter, and where they, the GUI button and the F3 graph sit so that none covers another at any window size.
// Every line sits on a translucent dark backing, so it reads over white, light tiles and grass alike.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace tiled
{
class MapRuntime;
}

struct OverlayLine
{
    std::string text;
    int fontSize = 20;
    Color color{};
};

// Where each piece goes; rectangles in screen pixels.
struct HudLayout
{
    Vector2 overlay{};    // top-left of the first line
    Vector2 frameGraph{}; // top-left of the F3 graph
    Rectangle frameCounter{};
};

inline constexpr Rectangle kGuiButtonBounds{10.0f, 10.0f, 100.0f, 20.0f};

// The map's path is shown with the home folder as "~".
std::vector<OverlayLine> BuildOverlayLines(const tiled::MapRuntime* map, bool guiFontLoaded);
// The lines' bounds when drawn at `topLeft`, backings included.
Rectangle MeasureOverlay(const std::vector<OverlayLine>& lines, Vector2 topLeft);
// The overlay below the button, the counter top right, the graph under the counter or, when the overlay reaches
// that far right, under the overlay.
HudLayout LayOutHud(Vector2 screen, const std::vector<OverlayLine>& lines, bool overlayShown);
void DrawOverlay(const std::vector<OverlayLine>& lines, Vector2 topLeft);
void DrawFrameCounter(Rectangle bounds);
// One line of screen text on its translucent backing.
void DrawBackedText(const char* text, Vector2 position, int fontSize, Color color);
