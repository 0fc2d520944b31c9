// The window's lifetime, its size and frame timing with a fixed frame time.
#include "platform/core.h"

#include <gtest/gtest.h>

TEST(Window, OpensHeadlessAndClosesCleanly)
{
    SetHeadlessMode(true);
    InitWindow(80, 48, "window test");
    ASSERT_TRUE(IsWindowReady());
    EXPECT_EQ(GetScreenWidth(), 80);
    EXPECT_EQ(GetScreenHeight(), 48);
    EXPECT_FALSE(WindowShouldClose());
    EXPECT_NE(GetFontDefault().texture.id, 0u);
    CloseWindow();
    EXPECT_FALSE(IsWindowReady());
    EXPECT_TRUE(WindowShouldClose());
    EXPECT_EQ(GetFontDefault().texture.id, 0u) << "nothing outlives the window";
}

TEST(Window, RefusesAbsurdSizes)
{
    SetHeadlessMode(true);
    for (const auto& [width, height] : {std::pair{0, 10}, {10, -5}, {1 << 20, 100}})
    {
        InitWindow(width, height, "absurd");
        EXPECT_FALSE(IsWindowReady()) << width << " x " << height;
        CloseWindow();
    }
}

TEST(Window, FixedFrameTimeDrivesFrameTimeAndFps)
{
    SetHeadlessMode(true);
    SetFixedFrameTime(0.25f);
    InitWindow(32, 32, "timing test");
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginDrawing();
        EndDrawing();
    }
    EXPECT_EQ(GetFrameTime(), 0.25f);
    EXPECT_EQ(GetFPS(), 4);
    CloseWindow();
    SetFixedFrameTime(0.0f);
}

TEST(Window, MeasuredTimeStartsAtZeroAndNeverRunsBackwards)
{
    SetHeadlessMode(true);
    InitWindow(32, 32, "clock test");
    EXPECT_EQ(GetFrameTime(), 0.0f) << "no frame has finished yet";
    double previous = GetTime();
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginDrawing();
        EndDrawing();
        EXPECT_GE(GetFrameTime(), 0.0f);
        EXPECT_GE(GetTime(), previous);
        previous = GetTime();
    }
    CloseWindow();
}
