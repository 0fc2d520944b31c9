// ui_progress_bar_test.cpp: value clamps, percentages, and the texts and fill the bar is drawn with.
#include "platform/core.h"
#include "platform/gui.h"
#include "support/screen_capture.h"
#include "ui/ui_progress_bar.h"

#include <gtest/gtest.h>
#include <tuple>

using test_support::DrawFrame;
using test_support::Screenshot;

// SetValue clamps to the range and SetRange clamps the current value again: 150 of 0..100 becomes
// 100, then 10 once the range is 0..10; with a minimum of 20 above a maximum of 10 the value goes
// to the maximum.
TEST(UiProgressBar, ClampsValuesIntoTheRange)
{
    UiProgressBar bar(0, 0, 100, 20, 0, 100, 40);
    bar.SetValue(150);
    EXPECT_EQ(bar.GetValue(), 100);
    bar.SetRange(0, 10);
    EXPECT_EQ(bar.GetValue(), 10);
    EXPECT_EQ(bar.GetMinValue(), 0);
    EXPECT_EQ(bar.GetMaxValue(), 10);
    bar.SetValue(-5);
    EXPECT_EQ(bar.GetValue(), 0);
    bar.SetRange(20, 10);
    EXPECT_EQ(bar.GetValue(), 10) << "an inverted range clamps to its maximum";
}

// Unlike SetValue, the constructor doesn't clamp, so 150 of 0..100 stays and reads as 150 percent.
TEST(UiProgressBar, KeepsTheConstructorValueAsGiven)
{
    const UiProgressBar bar(0, 0, 100, 20, 0, 100, 150);
    EXPECT_EQ(bar.GetValue(), 150);
    EXPECT_FLOAT_EQ(bar.GetPercent(), 150);
}

// The percentage is (value - min) / (max - min) x 100 with no clamping, so -5 of 0..10 gives -50;
// an empty or inverted range gives 0, even where the formula would give 50 for 5 in 10..0.
TEST(UiProgressBar, ReportsThePercentageOfTheRange)
{
    const std::tuple<const char*, float, float, float, float> cases[] = {
        {"quarter of 0..200", 0, 200, 50, 25},
        {"offset range", 100, 300, 250, 75},
        {"empty range", 5, 5, 5, 0},
        {"inverted range", 10, 0, 5, 0},
        {"full", -1, 1, 1, 100},
        {"below", 0, 10, -5, -50},
    };
    for (const auto& [name, minValue, maxValue, value, expected] : cases)
        EXPECT_FLOAT_EQ(UiProgressBar(0, 0, 100, 20, minValue, maxValue, value).GetPercent(), expected) << name;
}

class UiProgressBarDrawing : public test_support::HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
    }

    // What the bar should look like: its own style pushed around a direct call with the expected texts.
    static Screenshot Expected(const UiProgressBar& bar, const char* left, const char* right)
    {
        // Pushes the bar's own scaled style, draws with GuiProgressBar on its scaled bounds and
        // restores, so equal screenshots mean Draw produced exactly these texts.
        return DrawFrame([&] {
            const auto saved = bar.ApplyStyle(PROGRESSBAR);
            // A copy, because GuiProgressBar takes the value by pointer; the bar's own value is
            // never handed over.
            float value = bar.GetValue();
            GuiProgressBar(bar.GetScaledBounds(), left, right, &value, bar.GetMinValue(), bar.GetMaxValue());
            bar.ResetStyle(PROGRESSBAR, saved);
        });
    }
    static Screenshot Drawn(UiProgressBar& bar)
    {
        return DrawFrame([&bar] { bar.Draw(); });
    }
};

TEST_F(UiProgressBarDrawing, ShowsThePercentageOrTheFixedText)
{
    UiProgressBar bar(60, 20, 150, 20, 0, 200, 50);
    bar.SetTextLeft("HP");
    bar.SetShowPercent(true);
    // 50 of 0..200 is 25%; the mismatch with 26% shows the comparison notices a one-character
    // change.
    EXPECT_EQ(Drawn(bar), Expected(bar, "HP", "25%"));
    EXPECT_NE(Drawn(bar), Expected(bar, "HP", "26%"));

    // 85.2 of 200 is 42.6 percent.
    bar.SetValue(85.2f);
    EXPECT_EQ(Drawn(bar), Expected(bar, "HP", "43%")) << "rounded to a whole percent";

    bar.SetTextRight("of 200");
    EXPECT_EQ(Drawn(bar), Expected(bar, "HP", "of 200")) << "a fixed text turns the percentage off";

    // With both texts empty the percentage stays off until SetShowPercent is called again.
    bar.SetTextLeft("");
    bar.SetTextRight("");
    EXPECT_EQ(Drawn(bar), Expected(bar, nullptr, nullptr)) << "empty texts are no texts";

    // The range 5..5 clamps the value to 5, and an empty range reads as 0%.
    bar.SetRange(5, 5);
    bar.SetShowPercent(true);
    EXPECT_EQ(Drawn(bar), Expected(bar, nullptr, "0%"));
}

TEST_F(UiProgressBarDrawing, DrawingNeverChangesTheValue)
{
    UiProgressBar bar(60, 20, 150, 20, 0, 100, 140);
    const Screenshot shot = Drawn(bar);
    EXPECT_EQ(bar.GetValue(), 140);
    // The constructor keeps 140 above the maximum of 100, and the bar from x 60 to 209 is filled
    // past x 200.
    EXPECT_EQ(shot.At(200, 30), (Color{100, 100, 100, 255})) << "drawn full, in the default fill colour";
}

// At 50 of 0..100 the fill covers about half the width from x 60, so x 70 is filled while x 200
// shows the unfilled white; the fill colour is stored as the style's third base colour.
TEST_F(UiProgressBarDrawing, FillsWithTheFillColour)
{
    UiProgressBar bar(60, 20, 150, 20, 0, 100, 50);
    bar.SetFillColor({10, 200, 30, 255});
    const Screenshot shot = Drawn(bar);
    EXPECT_EQ(shot.At(70, 30), (Color{10, 200, 30, 255}));
    EXPECT_EQ(shot.At(200, 30), WHITE);
    EXPECT_EQ(bar.GetStyle().baseColor[2], (Color{10, 200, 30, 255}));
}
