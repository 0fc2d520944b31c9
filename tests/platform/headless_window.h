// headless_window.h: a test fixture that opens a small headless window and reads drawn pixels back.
#pragma once

#include "platform/core.h"

#include <gtest/gtest.h>
#include <vector>

// The colours of QuadrantTexture's quarters besides RED and WHITE.
inline constexpr Color kQuadGreen{0, 255, 0, 255};
inline constexpr Color kQuadBlue{0, 0, 255, 255};

class HeadlessWindow : public ::testing::Test
{
  protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(kWidth, kHeight, "platform test");
        ASSERT_TRUE(IsWindowReady());
        BeginDrawing();
        ClearBackground(BLACK);
    }

    void TearDown() override
    {
        EndDrawing();
        CloseWindow();
    }

    // The colour at (x, y) of the frame drawn so far.
    static Color PixelAt(int x, int y)
    {
        const Image screen = LoadImageFromScreen();
        const Color color = GetImageColor(screen, x, y);
        UnloadImage(screen);
        return color;
    }

    // Every pixel of the frame drawn so far, row by row.
    static std::vector<Color> Screen()
    {
        const Image screen = LoadImageFromScreen();
        std::vector<Color> pixels;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x) pixels.push_back(GetImageColor(screen, x, y));
        UnloadImage(screen);
        return pixels;
    }

    // A texture of 2x2 blocks of `block` pixels each: red top-left, green top-right, blue bottom-left, white
    // bottom-right, so every mirror and quarter turn puts a different colour in each corner.
    static Texture2D QuadrantTexture(int block)
    {
        Image image = GenImageColor(2 * block, 2 * block, RED);
        for (int y = 0; y < 2 * block; ++y)
        {
            for (int x = 0; x < 2 * block; ++x)
            {
                const bool right = x >= block;
                const bool bottom = y >= block;
                if (right && !bottom) ImageDrawPixel(&image, x, y, kQuadGreen);
                if (!right && bottom) ImageDrawPixel(&image, x, y, kQuadBlue);
                if (right && bottom) ImageDrawPixel(&image, x, y, WHITE);
            }
        }
        const Texture2D texture = LoadTextureFromImage(image);
        UnloadImage(image);
        return texture;
    }
};

inline bool operator!=(Color a, Color b)
{
    return !(a == b);
}

inline std::ostream& operator<<(std::ostream& out, Color color)
{
    return out << "(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a) << ")";
}
