// frame_time_graph.h: draws the last 240 frames' stage timings as a graph, one stacked line per frame, with the
// 60 fps budget marked and each frame's draw calls as a dot. The plot reaches twice the budget, or further, in whole
// budgets, to hold the worst frame shown; its top is labelled. Screen space; call between BeginDrawing and EndDrawing.
#pragma once

#include "app/frame_profile.h"
#include "platform/types.h"

inline constexpr float kFrameBudgetMs = 1000.0f / 60.0f;

// The panel's size on screen, legend included.
Vector2 FrameTimeGraphSize();
// Draws the panel with its top-left corner at `topLeft`.
void DrawFrameTimeGraph(const FrameProfile& profile, Vector2 topLeft);
// The stage's colour in the graph and its legend.
Color StageColor(FrameStage stage);
