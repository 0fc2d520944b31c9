// frame_time_graph.cpp: the graph is a few hundred one-pixel rectangles and six labels, so it stays well under a
// millisecond even on the software renderer (bench/frame_time_graph_bench.cpp measures it). Each frame's draw calls
// are a dot over its line, on a scale of their own.
#include "app/frame_time_graph.h"

#include "platform/core.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kPadding = 6.0f;
constexpr float kPlotHeight = 100.0f;
constexpr float kLeastRangeMs = 2.0f * kFrameBudgetMs; // the budget line half way up while every frame fits
constexpr int kLegendFontSize = 10;
constexpr float kLegendRowHeight = 14.0f;
constexpr float kLegendHeight = 3.0f * kLegendRowHeight;
constexpr float kPlotRangeDrawCalls = 200.0f; // the plot's height; more draw calls sit at its top
constexpr float kLegendColumnWidth = kFrameHistoryLength / 2.0f;
constexpr Color kPanelColor{0, 0, 0, 160};
constexpr Color kBudgetColor{255, 60, 60, 255};
constexpr Color kDrawCallColor = WHITE;

float FrameTotal(const StageTimes& times)
{
    float total = 0.0f;
    for (const float ms : times) total += ms;
    return total;
}

// The plot's height in milliseconds: twice the budget, or the worst frame shown rounded up to whole budgets, so a
// slow frame is drawn whole and two slow frames are told apart.
float PlotRangeMs(const FrameProfile& profile)
{
    float worst = 0.0f;
    for (int index = 0; index < RecentFrameCount(profile); ++index)
        worst = std::max(worst, FrameTotal(RecentFrame(profile, index)));
    return std::max(kLeastRangeMs, std::ceil(worst / kFrameBudgetMs - 0.001f) * kFrameBudgetMs);
}

// One frame's line: the stages stacked from the bottom, clipped at the top of the plot.
void DrawFrameLine(const StageTimes& times, float x, float bottom, float pixelsPerMs)
{
    float y = bottom;
    const float top = bottom - kPlotHeight;
    for (int index = 0; index < kFrameStageCount && y > top; ++index)
    {
        const float height = std::min(times[static_cast<std::size_t>(index)] * pixelsPerMs, y - top);
        if (height <= 0.0f) continue;
        y -= height;
        DrawRectangleRec({x, y, 1.0f, height}, StageColor(static_cast<FrameStage>(index)));
    }
}

// One frame's draw calls as a dot above the plot's bottom.
void DrawDrawCallDot(int drawCalls, float x, float bottom)
{
    const float height =
        std::min(static_cast<float>(drawCalls), kPlotRangeDrawCalls) * kPlotHeight / kPlotRangeDrawCalls;
    DrawRectangleRec({x, bottom - std::max(height, 1.0f), 1.0f, 1.0f}, kDrawCallColor);
}

// Two stages a row, so the longest labels fit the panel's width; the newest frame's draw calls under them.
void DrawLegend(Vector2 topLeft, int drawCalls)
{
    for (int index = 0; index < kFrameStageCount; ++index)
    {
        const auto stage = static_cast<FrameStage>(index);
        const float x = topLeft.x + static_cast<float>(index % 2) * kLegendColumnWidth;
        const float y = topLeft.y + static_cast<float>(index / 2) * kLegendRowHeight;
        DrawRectangleRec({x, y + 2.0f, 8.0f, 8.0f}, StageColor(stage));
        DrawText(StageLabel(stage), static_cast<int>(x) + 11, static_cast<int>(y), kLegendFontSize, WHITE);
    }
    const float y = topLeft.y + 2.0f * kLegendRowHeight;
    DrawRectangleRec({topLeft.x + 3.0f, y + 5.0f, 2.0f, 2.0f}, kDrawCallColor);
    DrawText(TextFormat("draw calls: %d (dots, 0 to %d)", drawCalls, static_cast<int>(kPlotRangeDrawCalls)),
             static_cast<int>(topLeft.x) + 11, static_cast<int>(y), kLegendFontSize, WHITE);
}

} // namespace

Vector2 FrameTimeGraphSize()
{
    return {kFrameHistoryLength + 2.0f * kPadding, kPlotHeight + kLegendHeight + 3.0f * kPadding};
}

Color StageColor(FrameStage stage)
{
    switch (stage)
    {
    case FrameStage::InputAndSystems:
        return {80, 170, 255, 255};
    case FrameStage::Physics:
        return {255, 200, 40, 255};
    case FrameStage::Drawing:
        return {90, 220, 110, 255};
    case FrameStage::Presenting:
        return {210, 120, 255, 255};
    }
    return WHITE;
}

void DrawFrameTimeGraph(const FrameProfile& profile, Vector2 topLeft)
{
    const Vector2 size = FrameTimeGraphSize();
    DrawRectangleRec({topLeft.x, topLeft.y, size.x, size.y}, kPanelColor);
    const float left = topLeft.x + kPadding;
    const float bottom = topLeft.y + kPadding + kPlotHeight;
    const float rangeMs = PlotRangeMs(profile);
    const float pixelsPerMs = kPlotHeight / rangeMs;
    const int count = RecentFrameCount(profile);
    const float firstX = left + static_cast<float>(kFrameHistoryLength - count); // the newest frame is rightmost
    for (int index = 0; index < count; ++index)
        DrawFrameLine(RecentFrame(profile, index), firstX + static_cast<float>(index), bottom, pixelsPerMs);
    for (int index = 0; index < count; ++index)
        DrawDrawCallDot(RecentDrawCalls(profile, index), firstX + static_cast<float>(index), bottom);
    const float budgetY = bottom - kFrameBudgetMs * pixelsPerMs;
    DrawRectangleRec({left, budgetY, static_cast<float>(kFrameHistoryLength), 1.0f}, kBudgetColor);
    DrawText("16.7 ms", static_cast<int>(left) + 2, static_cast<int>(budgetY) - kLegendFontSize - 1, kLegendFontSize,
             kBudgetColor);
    const int top = static_cast<int>(bottom - kPlotHeight);
    DrawText(TextFormat("%.1f ms", rangeMs), static_cast<int>(left) + 2, top + 1, kLegendFontSize, WHITE);
    DrawLegend({left, bottom + kPadding}, count > 0 ? RecentDrawCalls(profile, count - 1) : 0);
}
