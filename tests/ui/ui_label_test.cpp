// ui_label_test.cpp: the label's text and optional background.
#include "platform/core.h"
#include "platform/gui.h"
#include "support/screen_capture.h"
#include "ui/ui_label.h"

#include <gtest/gtest.h>

using test_support::DrawFrame;
using test_support::Screenshot;

// Default style and normal state before each test, so the label draws against a known global
// style.
class UiLabelDrawing : public test_support::HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
    }
};

// With the background off, a pixel near the corner stays white while the text inks; turned on, the
// fill covers the scaled 200 x 20 rectangle from x 10 to 209, so x 205 is filled and x 212 isn't.
TEST_F(UiLabelDrawing, FillsItsScaledRectangleOnlyWithTheBackgroundOn)
{
    UiLabel label(10, 10, 100, 20, "Label");
    label.SetScale(2, 1);
    const Screenshot bare = DrawFrame([&label] { label.Draw(); });
    EXPECT_EQ(bare.At(12, 12), WHITE);
    EXPECT_GT(bare.CountOtherThan(WHITE, 10, 10, 200, 20), 0) << "the text";

    label.SetDrawBackground(true, {30, 60, 90, 255});
    const Screenshot filled = DrawFrame([&label] { label.Draw(); });
    EXPECT_EQ(filled.At(12, 12), (Color{30, 60, 90, 255}));
    EXPECT_EQ(filled.At(205, 25), (Color{30, 60, 90, 255})) << "scaled width";
    EXPECT_EQ(filled.At(212, 25), WHITE);
    EXPECT_GT(filled.CountOtherThan(Color{30, 60, 90, 255}, 10, 10, 200, 20), 0) << "text over the background";
}

// Only the normal text colour is red, so requiring red to lead in every clearly non-white pixel of
// the 100 x 20 rectangle shows the text was drawn in it.
TEST_F(UiLabelDrawing, DrawsItsTextInItsStyle)
{
    UiLabel label(10, 10, 100, 20, "Label");
    label.SetTextColor({200, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255});
    const Screenshot shot = DrawFrame([&label] { label.Draw(); });
    int ink = 0;
    int notRed = 0;
    for (int y = 10; y < 30; ++y)
    {
        for (int x = 10; x < 110; ++x)
        {
            const Color pixel = shot.At(x, y);
            // The faintest edge pixels of anti-aliased glyphs round to grey within a step or two of white.
            if (pixel.r >= 252 && pixel.g >= 252 && pixel.b >= 252) continue;
            ++ink;
            // Blending (200, 0, 0) with white adds the same 255 x (1 - alpha) to each channel, so
            // red stays highest in any such mix.
            notRed += pixel.r > pixel.g && pixel.r > pixel.b ? 0 : 1;
        }
    }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(notRed, 0) << "text in the normal text colour, blended at most with the white behind it";
}
