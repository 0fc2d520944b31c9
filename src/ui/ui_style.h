// ui_style.h: the per-widget look (colours per interaction state and a few metrics) that a widget pushes into the
// GUI style table while it draws. Pushing and restoring it is UiElement's job.
#pragma once

#include "platform/types.h"

#include <array>

// Colours are indexed by state: normal, focused, pressed, disabled. Metrics are pixels at scale 1.
struct UiStyle
{
    std::array<Color, 4> textColor{{{20, 20, 20, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {160, 160, 160, 255}}};
    std::array<Color, 4> baseColor{
        {{200, 200, 200, 255}, {180, 180, 180, 255}, {100, 100, 100, 255}, {220, 220, 220, 255}}};
    std::array<Color, 4> borderColor{
        {{130, 130, 130, 255}, {100, 100, 100, 255}, {60, 60, 60, 255}, {180, 180, 180, 255}}};
    int borderWidth = 1;
    int textSize = 10;
    int textAlignment = 1;  // 0 left, 1 centre, 2 right
    float roundness = 0.0f; // kept for callers that read it back; no control draws rounded corners
    int padding = 4;
};
