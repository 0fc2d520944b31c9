// overlay.h: the screen-space text over the game: the overlay's lines (controls, sounds, font, map), the frame
// counter, and where they, the GUI button and the F3 graph sit so that none covers another, nor the player, at any
// window size. Every line sits on a translucent dark backing, so it reads over white, light tiles and grass alike.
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
    std::size_t pathFrom = std::string::npos; // where a file's path starts in text: shortened in its middle to fit
};

// A line of text where the layout put it.
struct PlacedLine
{
    std::string text;
    int fontSize = 20;
    Color color{};
    Vector2 position{}; // top-left of the text
};

// Where each piece goes; screen pixels.
struct HudLayout
{
    std::vector<PlacedLine> overlay; // empty while the overlay is hidden
    Vector2 frameGraph{};            // top-left of the F3 graph
    Rectangle frameCounter{};
};

inline constexpr Rectangle kGuiButtonBounds{10.0f, 10.0f, 100.0f, 20.0f};

// The map's path is shown with the home folder as "~".
std::vector<OverlayLine> BuildOverlayLines(const tiled::MapRuntime* map, bool guiFontLoaded);
// The player's figure on a screen of this size, where the camera keeps it: at the centre, at the game's zoom.
Rectangle PlayerFigureBounds(Vector2 screen);
// The overlay's lines from below the button down, each as wide as the window allows; a line whose rows would cross
// the player's figure keeps to the left of it, wrapped at spaces, or with its path shortened in the middle. The
// counter top right; the F3 graph under the counter, or lower, under every overlay line that reaches its column.
HudLayout LayOutHud(Vector2 screen, const std::vector<OverlayLine>& lines, bool overlayShown);
// The placed lines' bounds, backings included.
Rectangle MeasureOverlay(const std::vector<PlacedLine>& lines);
void DrawOverlay(const std::vector<PlacedLine>& lines);
void DrawFrameCounter(Rectangle bounds);
// One line of screen text on its translucent backing.
void DrawBackedText(const char* text, Vector2 position, int fontSize, Color color);
