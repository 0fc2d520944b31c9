// The frame-time graph, drawn headless and read back: stacked stages per frame, the budget line, clipping.
#include "app/frame_time_graph.h"
#include "support/screen_capture.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace
{

// The plot's geometry as the panel lays it out at (0, 0): 6 pixels of padding, 100 pixels for 33.3 ms.
constexpr int kLeft = 6;
// This is 6 pixels of padding plus the 100-pixel plot height.
constexpr int kBottom = 106;
// This is the scale these tests assume while no frame shown exceeds 33.3 ms.
constexpr float kPixelsPerMs = 3.0f;

int YAtMs(float ms)
{
    // The cast truncates, so for example 9.5 ms gives 106 - 28 = 78.
    return kBottom - static_cast<int>(ms * kPixelsPerMs);
}

// Every frame records the same stage times, so every bar in the graph has the same height.
FrameProfile Steady(int frames, StageTimes times)
{
    FrameProfile profile;
    for (int frame = 0; frame < frames; ++frame) RecordFrame(profile, times);
    return profile;
}

} // namespace

using FrameTimeGraph = HeadlessWindowTest;

TEST_F(FrameTimeGraph, StagesStackFromTheBottomInTheirColours)
{
    // A full history fills every column, so column kLeft + 120 holds a frame. Its stages stack to
    // 4 + 2 + 3 + 1 = 10 ms.
    const FrameProfile profile = Steady(kFrameHistoryLength, {4.0f, 2.0f, 3.0f, 1.0f});
    // BLACK is the background, so any pixel the graph leaves undrawn compares near BLACK.
    const Screenshot shot = DrawFrame([&] { DrawFrameTimeGraph(profile, {0.0f, 0.0f}); }, BLACK);
    const int x = kLeft + 120;
    // Each probe sits in the middle of its stage's band: input 0 to 4 ms, physics 4 to 6, drawing
    // 6 to 9 and presenting 9 to 10.
    const std::tuple<const char*, float, FrameStage> cases[] = {
        {"input and systems", 2.0f, FrameStage::InputAndSystems},
        {"physics", 5.0f, FrameStage::Physics},
        {"drawing", 7.5f, FrameStage::Drawing},
        {"presenting", 9.5f, FrameStage::Presenting},
    };
    for (const auto& [name, ms, stage] : cases)
        EXPECT_TRUE(ColorNear(shot.At(x, YAtMs(ms)), StageColor(stage))) << name;
    EXPECT_TRUE(ColorNear(shot.At(x, YAtMs(12.0f)), BLACK)) << "above the frame's 10 ms";
}

TEST_F(FrameTimeGraph, BudgetLineSitsAt16Point7Ms)
{
    const FrameProfile profile = Steady(10, {1.0f, 0.0f, 0.0f, 0.0f});
    const Screenshot shot = DrawFrame([&] { DrawFrameTimeGraph(profile, {0.0f, 0.0f}); }, BLACK);
    // At 3 pixels a millisecond, 16.7 ms is 50 pixels up. The pixel three below must be
    // background, because the 1 ms bars reach only 3 pixels.
    const int budgetY = kBottom - 50;
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 200, budgetY), Color{255, 60, 60, 255}));
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 200, budgetY + 3), BLACK));
}

TEST_F(FrameTimeGraph, NewestFrameIsRightmost)
{
    FrameProfile profile = Steady(5, {2.0f, 0.0f, 0.0f, 0.0f});
    // The last recorded frame lands in column 239 and the frame before it in column 238. With only
    // six frames, columns further left stay empty.
    RecordFrame(profile, {30.0f, 0.0f, 0.0f, 0.0f});
    const Screenshot shot = DrawFrame([&] { DrawFrameTimeGraph(profile, {0.0f, 0.0f}); }, BLACK);
    const Color input = StageColor(FrameStage::InputAndSystems);
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 239, YAtMs(29.0f)), input)) << "the long newest frame";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 238, YAtMs(1.0f)), input)) << "the frame before";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 238, YAtMs(3.0f)), BLACK)) << "above the frame before";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 100, YAtMs(1.0f)), BLACK)) << "no frame recorded there yet";
}

// The scale stopped at 33 ms, so every slow frame looked the same: it now reaches the worst frame shown, in whole
// budgets (80 ms: 83.3 ms, 1.2 pixels a millisecond), and the budget line moves down with it.
TEST_F(FrameTimeGraph, ScaleFollowsTheWorstFrameShown)
{
    FrameProfile profile = Steady(5, {2.0f, 0.0f, 0.0f, 0.0f});
    // Only the last two frames exceed the default scale. The second stacks 50 ms of input under 30
    // ms of physics, so its top, near 78 ms, is physics.
    RecordFrame(profile, {40.0f, 0.0f, 0.0f, 0.0f});
    RecordFrame(profile, {50.0f, 30.0f, 0.0f, 0.0f});
    const Screenshot shot = DrawFrame([&] { DrawFrameTimeGraph(profile, {0.0f, 0.0f}); }, BLACK);
    const auto yAt = [](float ms) { return kBottom - static_cast<int>(ms * 1.2f); };
    const Color input = StageColor(FrameStage::InputAndSystems);
    const Color physics = StageColor(FrameStage::Physics);
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 238, yAt(38.0f)), input)) << "the 40 ms frame, near its top";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 238, yAt(43.0f)), BLACK)) << "above the 40 ms frame";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 239, yAt(78.0f)), physics)) << "the 80 ms frame, near its top";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 239, yAt(82.0f)), BLACK)) << "above the 80 ms frame";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 200, yAt(kFrameBudgetMs)), Color{255, 60, 60, 255})) << "the budget line";
}

TEST_F(FrameTimeGraph, DrawCallsAreADotPerFrameOnTheirOwnScale)
{
    FrameProfile profile;
    // Ten frames of 60 draw calls are followed by one of 1000, which takes column 239. That leaves
    // column 235 on a 60-call frame.
    for (int frame = 0; frame < 10; ++frame) RecordFrame(profile, {0.0f, 0.0f, 0.0f, 0.0f}, 60);
    RecordFrame(profile, {0.0f, 0.0f, 0.0f, 0.0f}, 1000);
    const Screenshot shot = DrawFrame([&] { DrawFrameTimeGraph(profile, {0.0f, 0.0f}); }, BLACK);
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 235, kBottom - 30), WHITE)) << "60 of the plot's 200, 30 pixels up";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 235, kBottom - 20), BLACK)) << "one dot, not a bar";
    EXPECT_TRUE(ColorNear(shot.At(kLeft + 239, kBottom - 100), WHITE)) << "beyond the scale, at its top";
}
