// The window's lifetime, its size (resizing and borderless full screen) and frame timing with a fixed frame time.
#include "headless_window.h"
#include "platform/core.h"

#include <gtest/gtest.h>
#include <tuple>
#include <utility>

// Opening sets the screen size and the default font's texture, and closing clears both, so one
// process can open and close windows test after test.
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
    // A closed window reports that it should close, so a loop guarded by WindowShouldClose ends
    // instead of running on a window that is gone.
    EXPECT_TRUE(WindowShouldClose());
    EXPECT_EQ(GetFontDefault().texture.id, 0u) << "nothing outlives the window";
}

TEST(Window, RefusesAbsurdSizes)
{
    SetHeadlessMode(true);
    // Zero width, negative height and a width of 1 << 20 (1048576 pixels) must all be refused.
    for (const auto& [width, height] : {std::pair{0, 10}, {10, -5}, {1 << 20, 100}})
    {
        InitWindow(width, height, "absurd");
        EXPECT_FALSE(IsWindowReady()) << width << " x " << height;
        // CloseWindow is called after each refused open too, so closing when no window opened is
        // part of what this test runs.
        CloseWindow();
    }
}

TEST(Window, FixedFrameTimeDrivesFrameTimeAndFps)
{
    SetHeadlessMode(true);
    // The fixed time is set before InitWindow; 0.25 seconds a frame gives 1 / 0.25 = 4 frames a
    // second.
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
    // Zero is set back after closing so the fixed time does not carry into later tests, which
    // measure real time.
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
        // Each reading of GetTime is at least the one before it.
        EXPECT_GE(GetTime(), previous);
        previous = GetTime();
    }
    CloseWindow();
}

// A resizable window whose size tests change through SDL, as a window manager would; closed with the fixture.
class ResizableWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetHeadlessMode(true);
        // The flag is set before InitWindow so the window opens resizable; TearDown sets the flags
        // back to 0 so later tests do not inherit it.
        SetConfigFlags(FLAG_WINDOW_RESIZABLE);
        InitWindow(1200, 800, "resize test");
        ASSERT_TRUE(IsWindowReady());
        // Each side is clamped on its own: 300 x 200 becomes 640 x 400, and 1000 x 100 becomes
        // 1000 x 400.
        SetWindowMinSize(640, 400);
    }
    void TearDown() override
    {
        CloseWindow();
        SetConfigFlags(0);
    }

    // One frame: the new size applies at its poll.
    static void Frame()
    {
        BeginDrawing();
        EndDrawing();
    }

    static std::pair<int, int> FrameSize()
    {
        // The read-back image has the render target's size, so this checks that the frame followed
        // the window as well as the reported size.
        const Image frame = LoadImageFromScreen();
        const std::pair<int, int> size{frame.width, frame.height};
        UnloadImage(frame);
        return size;
    }
};

TEST_F(ResizableWindow, FrameFollowsTheWindowSizeDownToTheMinimum)
{
    EXPECT_TRUE(IsWindowState(FLAG_WINDOW_RESIZABLE));
    const std::tuple<const char*, int, int, int, int> cases[] = {
        {"smaller", 800, 600, 800, 600},
        {"larger", 1600, 900, 1600, 900},
        {"below the minimum", 300, 200, 640, 400},
        {"one side below", 1000, 100, 1000, 400},
    };
    for (const auto& [name, width, height, expectedWidth, expectedHeight] : cases)
    {
        const int before = GetScreenWidth();
        SetWindowSize(width, height);
        // SetWindowSize only asks for the change; the screen size moves at the next frame's poll.
        EXPECT_EQ(GetScreenWidth(), before) << name << ": not before the poll";
        Frame();
        EXPECT_TRUE(IsWindowResized()) << name;
        EXPECT_EQ(GetScreenWidth(), expectedWidth) << name;
        EXPECT_EQ(GetScreenHeight(), expectedHeight) << name;
        EXPECT_EQ(FrameSize(), std::pair(expectedWidth, expectedHeight)) << name;
        Frame();
        EXPECT_FALSE(IsWindowResized()) << name << ": only the frame after the change";
    }
}

TEST_F(ResizableWindow, DrawingAfterAResizeReachesTheNewEdges)
{
    SetWindowSize(900, 500);
    Frame();
    BeginDrawing();
    ClearBackground(BLACK);
    // At 900 x 500 the 4-pixel square covers columns 896..899 and rows 496..499, so it includes
    // (898, 498).
    DrawRectangle(GetScreenWidth() - 4, GetScreenHeight() - 4, 4, 4, RED);
    const Image frame = LoadImageFromScreen();
    EXPECT_EQ(GetImageColor(frame, 898, 498), RED);
    EXPECT_EQ(GetImageColor(frame, 10, 10), BLACK);
    UnloadImage(frame);
    EndDrawing();
}

TEST_F(ResizableWindow, BorderlessFullScreenAndBackToTheLastWindowSize)
{
    SetWindowSize(1000, 700);
    Frame();
    ToggleBorderlessWindowed();
    Frame();
    EXPECT_TRUE(IsWindowState(FLAG_BORDERLESS_WINDOWED_MODE));
    EXPECT_TRUE(IsWindowResized());
    EXPECT_NE(std::pair(GetScreenWidth(), GetScreenHeight()), std::pair(1000, 700)) << "the display's size";
    EXPECT_EQ(FrameSize(), std::pair(GetScreenWidth(), GetScreenHeight()));

    ToggleBorderlessWindowed();
    Frame();
    EXPECT_FALSE(IsWindowState(FLAG_BORDERLESS_WINDOWED_MODE));
    // Leaving borderless mode restores the window size set before entering it, not the display's
    // size.
    EXPECT_EQ(GetScreenWidth(), 1000);
    EXPECT_EQ(GetScreenHeight(), 700);
}
