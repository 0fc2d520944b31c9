// ui_status_bar_test.cpp: the status bar's caption and border.
#include "platform/core.h"
#include "platform/gui.h"
#include "support/screen_capture.h"
#include "ui/ui_status_bar.h"

#include <gtest/gtest.h>

using test_support::DrawFrame;
using test_support::Screenshot;

// Default style and normal state before each test, so both drawings start from the same global
// style.
class UiStatusBarDrawing : public test_support::HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
    }

    // Its own style pushed around a direct call with the expected caption.
    static Screenshot Expected(const UiStatusBar& bar, const char* caption)
    {
        // Reference drawn with the bar's pushed style and GuiStatusBar on its scaled bounds, so
        // equal screenshots pin the caption that Draw passes.
        return DrawFrame([&] {
            const auto saved = bar.ApplyStyle(STATUSBAR);
            GuiStatusBar(bar.GetScaledBounds(), caption);
            bar.ResetStyle(STATUSBAR, saved);
        });
    }
    static Screenshot Drawn(UiStatusBar& bar)
    {
        return DrawFrame([&bar] { bar.Draw(); });
    }
};

// The caption is the prefix followed by the text; the mismatch with a space shows none is
// inserted, and both parts read back unchanged.
TEST_F(UiStatusBarDrawing, JoinsPrefixAndTextWithNothingBetween)
{
    UiStatusBar bar(10, 10, 200, 24, "Ready");
    EXPECT_EQ(Drawn(bar), Expected(bar, "Ready"));
    bar.SetPrefix("Map:");
    EXPECT_EQ(Drawn(bar), Expected(bar, "Map:Ready"));
    EXPECT_NE(Drawn(bar), Expected(bar, "Map: Ready"));
    EXPECT_EQ(bar.GetPrefix(), "Map:");
    EXPECT_EQ(bar.GetText(), "Ready");
}

// SetShowBorder alone decides the width: on gives 1 whatever SetBorderWidth asked for, off gives
// 0.
TEST_F(UiStatusBarDrawing, ShowsOrHidesItsBorder)
{
    UiStatusBar bar(10, 10, 200, 24, "");
    bar.SetBorderWidth(4);
    bar.SetShowBorder(true);
    EXPECT_EQ(bar.GetStyle().borderWidth, 1);
    const Screenshot bordered = Drawn(bar);
    // A 1-pixel border: column 10 has the border colour and column 11 is already the face.
    EXPECT_EQ(bordered.At(10, 20), (Color{130, 130, 130, 255}));
    EXPECT_EQ(bordered.At(11, 20), (Color{200, 200, 200, 255}));

    bar.SetShowBorder(false);
    EXPECT_EQ(bar.GetStyle().borderWidth, 0);
    const Screenshot plain = Drawn(bar);
    EXPECT_EQ(plain.At(10, 20), (Color{200, 200, 200, 255}));
}
