// screen_capture.h: a hidden window per test suite for drawing tests, pixel read-back, and frame and mouse helpers.
// Input follows the platform's rule: injected events take effect at the next poll (PollInputEvents or EndDrawing).
#pragma once

#include "platform/core.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace test_support
{
inline constexpr int kWindowWidth = 320;
inline constexpr int kWindowHeight = 240;

// One window per test suite: opening a window is the slow part of a drawing test.
class HeadlessWindowTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        SetHeadlessMode(true);
        InitWindow(kWindowWidth, kWindowHeight, "Gloamreach tests");
    }
    static void TearDownTestSuite()
    {
        CloseWindow();
    }
};

// The pixels of one frame, read back before the frame was presented.
class Screenshot
{
  public:
    explicit Screenshot(Image image) : width_(image.width), height_(image.height)
    {
        pixels_.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        for (int y = 0; y < height_; ++y)
        {
            for (int x = 0; x < width_; ++x) pixels_.push_back(GetImageColor(image, x, y));
        }
        UnloadImage(image);
    }

    Color At(int x, int y) const
    {
        return pixels_.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x));
    }
    int Width() const
    {
        return width_;
    }
    int Height() const
    {
        return height_;
    }
    bool operator==(const Screenshot& other) const = default;

    // Pixels inside the rectangle (x, y, width, height) that are not `color`.
    int CountOtherThan(Color color, int x, int y, int width, int height) const
    {
        int count = 0;
        for (int row = y; row < y + height; ++row)
        {
            for (int column = x; column < x + width; ++column) count += At(column, row) == color ? 0 : 1;
        }
        return count;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Color> pixels_;
};

// Draws one frame over `background` and returns what it shows.
inline Screenshot DrawFrame(const std::function<void()>& draw, Color background = WHITE)
{
    BeginDrawing();
    ClearBackground(background);
    draw();
    Screenshot shot(LoadImageFromScreen());
    EndDrawing();
    return shot;
}

inline void MoveMouse(Vector2 position)
{
    InjectMouseMove(position);
    PollInputEvents();
}

inline void SetLeftButton(bool down)
{
    InjectMouseButtonEvent(MOUSE_BUTTON_LEFT, down);
    PollInputEvents();
}

// Button up, no pending press or release, pointer off every widget.
inline void ResetMouse()
{
    SetLeftButton(false);
    PollInputEvents();
    MoveMouse({-100, -100});
}

inline ::testing::AssertionResult ColorNear(Color actual, Color expected, int tolerance = 2)
{
    const auto near = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                                         << int(expected.b) << ")";
}
} // namespace test_support
