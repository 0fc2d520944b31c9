// ui_button_test.cpp: the button's caption, tooltip placement, scripted clicks and hovers, and its looks.
#include "platform/core.h"
#include "platform/gui.h"
#include "support/screen_capture.h"
#include "ui/ui_button.h"

#include <gtest/gtest.h>
#include <tuple>

using test_support::ColorNear;
using test_support::DrawFrame;
using test_support::Screenshot;
using ui_button_detail::ButtonCaption;
using ui_button_detail::TooltipBox;

TEST(UiButtonCaption, PutsTheIconBeforeOrAfterTheLabel)
{
    // A negative icon leaves the label alone; icon 0 is still an icon; the "#N#" code is joined to
    // the label by one space, and that space stays even when the label is empty.
    const std::tuple<const char*, int, bool, const char*> cases[] = {
        {"OK", -1, false, "OK"},        {"OK", 5, false, "#5# OK"},    {"OK", 5, true, "OK #5#"},
        {"OK", 0, false, "#0# OK"},     {"OK", 186, true, "OK #186#"}, {"", 112, false, "#112# "},
        {"Кнопка", -3, true, "Кнопка"},
    };
    for (const auto& [label, icon, onRight, expected] : cases)
        EXPECT_EQ(ButtonCaption(label, icon, onRight), expected) << label << " " << icon;
}

TEST(UiButtonTooltip, StaysOnScreen)
{
    // Text 50 wide at size 10 with a 6-pixel margin: a 62 x 22 box, 12 pixels right of and below the pointer.
    const std::tuple<const char*, Vector2, int, Rectangle> cases[] = {
        {"free", {100, 100}, 50, {112, 112, 62, 22}},
        {"bottom-right corner", {790, 590}, 50, {738, 578, 62, 22}},
        {"right edge", {780, 100}, 50, {738, 112, 62, 22}},
        {"wider than the window", {400, 100}, 900, {0, 112, 912, 22}},
        {"above the top-left", {-30, -30}, 50, {0, 0, 62, 22}},
    };
    // The arguments after the text width are font size 10, margin 6, offset 12 and a window of 800
    // x 600. For the corner case, 790 + 12 would overflow, so x = 800 - 62 = 738 and y = 600 - 22
    // = 578. A box 912 wide is pinned at x = 0 with its width kept, and the pointer at -30 gives
    // -18, which is clamped to 0.
    for (const auto& [name, mouse, textWidth, expected] : cases)
        EXPECT_EQ(TooltipBox(mouse, textWidth, 10, 6, 12, 800, 600), expected) << name;
}

class UiButtonDrawing : public test_support::HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        // The default style, normal state and a reset mouse give every test the same colours and
        // pointer.
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
        test_support::ResetMouse();
    }
    void TearDown() override
    {
        // The scripted mouse is reset afterwards too, so a pressed button or pointer position does
        // not carry over.
        test_support::ResetMouse();
    }

    // Presses and releases the left button over `at`, drawing `frames` frames after each step.
    static void Click(UiButton& button, Vector2 at, int frames = 2)
    {
        test_support::MoveMouse(at);
        test_support::SetLeftButton(true);
        // Frames are drawn with the button still held, so the press is seen on a frame before the
        // release.
        for (int i = 0; i < frames; ++i) DrawFrame([&button] { button.Draw(); });
        test_support::SetLeftButton(false);
        for (int i = 0; i < frames; ++i) DrawFrame([&button] { button.Draw(); });
    }

    // Counted by the callbacks, which capture this.
    int clicks = 0;
    int hovers = 0;
};

TEST_F(UiButtonDrawing, ScriptedClickCallsOnClickOnce)
{
    UiButton button(10, 10, 100, 20, "Кнопка", [this] { ++clicks; });
    test_support::MoveMouse({50, 20});
    test_support::SetLeftButton(true);
    DrawFrame([&button] { button.Draw(); });
    DrawFrame([&button] { button.Draw(); });
    EXPECT_EQ(clicks, 0) << "held, not yet released";
    test_support::SetLeftButton(false);
    DrawFrame([&button] { button.Draw(); });
    // The click fires in the frame where the release is seen, not while the button is held, and a
    // later frame does not fire it again.
    EXPECT_EQ(clicks, 1) << "in the frame of the release";
    DrawFrame([&button] { button.Draw(); });
    EXPECT_EQ(clicks, 1);
    Click(button, {50, 20});
    EXPECT_EQ(clicks, 2);
    // x = 150 is right of the button, which spans x 10 to 110, so the press and release never land
    // on it.
    Click(button, {150, 20});
    EXPECT_EQ(clicks, 2) << "released beside the button";
}

TEST_F(UiButtonDrawing, ClickOnAButtonWithoutCallbackIsHarmless)
{
    // A null callback must survive a click; a callback attached later is called on the next click.
    UiButton button(10, 10, 100, 20, "OK", nullptr);
    Click(button, {50, 20});
    button.SetOnClick([this] { ++clicks; });
    Click(button, {50, 20});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiButtonDrawing, DisabledButtonNeverClicksButStillHovers)
{
    UiButton button(10, 10, 100, 20, "OK", [this] { ++clicks; });
    button.SetEnabled(false);
    button.SetTooltip("Locked");
    button.SetOnHover([this] { ++hovers; });
    // Three held frames and three released frames make six frames with the pointer over the
    // button, and the hover callback fires on each of them even though the button is disabled.
    Click(button, {50, 20}, 3);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(hovers, 6) << "every drawn frame under the pointer";

    const Screenshot shot = DrawFrame([&button] { button.Draw(); });
    // (12, 12) is inside the button, and (10, 15) is on its left border column.
    EXPECT_TRUE(ColorNear(shot.At(12, 12), {220, 220, 220, 255})) << "disabled base colour";
    EXPECT_TRUE(ColorNear(shot.At(10, 15), {180, 180, 180, 255})) << "disabled border colour";
    // The tooltip box starts 12 pixels right of and below the pointer at (50, 20).
    EXPECT_TRUE(ColorNear(shot.At(64, 34), {69, 69, 69, 255}, 4)) << "dark tooltip over white";
}

// The hover callback fires only while the tooltip is non-empty; setting an empty string turns it
// off again.
TEST_F(UiButtonDrawing, HoverNeedsATooltip)
{
    UiButton button(10, 10, 100, 20, "OK", nullptr);
    button.SetOnHover([this] { ++hovers; });
    test_support::MoveMouse({50, 20});
    DrawFrame([&button] { button.Draw(); });
    EXPECT_EQ(hovers, 0);
    button.SetTooltip("Tip");
    DrawFrame([&button] { button.Draw(); });
    EXPECT_EQ(hovers, 1);
    button.SetTooltip("");
    DrawFrame([&button] { button.Draw(); });
    EXPECT_EQ(hovers, 1);
}

TEST_F(UiButtonDrawing, HiddenButtonDrawsAndCallsNothing)
{
    UiButton button(10, 10, 100, 20, "OK", [this] { ++clicks; });
    button.SetTooltip("Tip");
    button.SetOnHover([this] { ++hovers; });
    button.SetVisible(false);
    Click(button, {50, 20});
    const Screenshot shot = DrawFrame([&button] { button.Draw(); });
    EXPECT_EQ(clicks + hovers, 0);
    // The whole window stays white, so neither the button nor its tooltip is drawn.
    EXPECT_EQ(shot.CountOtherThan(WHITE, 0, 0, shot.Width(), shot.Height()), 0);
}

TEST_F(UiButtonDrawing, TooltipScalesWithTheButton)
{
    UiButton button(10, 10, 50, 10, "", nullptr);
    button.SetTooltip("Tip");
    button.SetScale(2);
    test_support::MoveMouse({50, 20});
    const Screenshot shot = DrawFrame([&button] { button.Draw(); });
    // Offset and margin double to 24 and 12 pixels, the text to 20 pixels: a box from (74, 44), 44 pixels high.
    EXPECT_EQ(shot.At(66, 36), WHITE) << "where an unscaled box would begin";
    // The box spans y 44 to 88 (44 + 44), so y = 86 is still in its bottom margin and y = 89 falls
    // below it.
    EXPECT_TRUE(ColorNear(shot.At(76, 60), {69, 69, 69, 255}, 4)) << "the box over white";
    EXPECT_TRUE(ColorNear(shot.At(76, 86), {69, 69, 69, 255}, 4)) << "its bottom margin";
    EXPECT_EQ(shot.At(76, 89), WHITE) << "below the box";
}

TEST_F(UiButtonDrawing, TooltipNearTheCornerStaysFullyOnScreen)
{
    const int width = test_support::kWindowWidth;
    const int height = test_support::kWindowHeight;
    // The button fills the window's bottom-right corner, and the pointer is 3 pixels from that
    // corner, so the tooltip must be pushed left and up.
    UiButton button(static_cast<float>(width - 200), static_cast<float>(height - 40), 200, 40, "", nullptr);
    button.SetTooltip("A rather long tooltip");
    test_support::MoveMouse({static_cast<float>(width - 3), static_cast<float>(height - 3)});
    const Screenshot shot = DrawFrame([&button] { button.Draw(); });
    // The box is the text width plus a margin of 6 on each side, and the text size 10 plus the
    // same margins.
    const int boxWidth = MeasureText("A rather long tooltip", 10) + 12;
    const int boxHeight = 10 + 12;
    const Color buttonBase{180, 180, 180, 255}; // hovered
    EXPECT_LT(shot.At(width - 2, height - 2).r, 100) << "box reaches the corner";
    EXPECT_LT(shot.At(width - boxWidth + 2, height - boxHeight + 2).r, 100) << "its top-left corner is on screen";
    // Three pixels left of the box and three above it, the hovered button's colour must show, so
    // the box is no larger than computed.
    EXPECT_TRUE(ColorNear(shot.At(width - boxWidth - 3, height - 10), buttonBase)) << "left of the box";
    EXPECT_TRUE(ColorNear(shot.At(width - 10, height - boxHeight - 3), buttonBase)) << "above the box";
    // Pixels inside the box that differ from its corner colour can only come from the tooltip
    // text.
    EXPECT_GT(
        shot.CountOtherThan(shot.At(width - 2, height - 2), width - boxWidth, height - boxHeight, boxWidth, boxHeight),
        0)
        << "white text in the box";
}

TEST_F(UiButtonDrawing, PresetsChangeTheDrawnColours)
{
    const std::tuple<const char*, void (UiButton::*)(), Color> cases[] = {
        {"primary", &UiButton::SetStylePrimary, {52, 120, 235, 255}},
        {"danger", &UiButton::SetStyleDanger, {210, 50, 50, 255}},
        {"success", &UiButton::SetStyleSuccess, {50, 190, 80, 255}},
        {"ghost", &UiButton::SetStyleGhost, {255, 255, 255, 255}},
    };
    // Each preset is sampled at (60, 20), the centre of the button (x 10 to 110, y 10 to 30), and
    // a border width set beforehand must survive the preset.
    for (const auto& [name, preset, base] : cases)
    {
        UiButton button(10, 10, 100, 20, "", nullptr);
        button.SetBorderWidth(3);
        (button.*preset)();
        const Screenshot shot = DrawFrame([&button] { button.Draw(); });
        EXPECT_TRUE(ColorNear(shot.At(60, 20), base)) << name;
        EXPECT_EQ(button.GetStyle().borderWidth, 3) << name << ": metrics stay";
    }
}

TEST_F(UiButtonDrawing, IconCaptionDrawsTheIcon)
{
    // All four buttons share one rectangle and are drawn in separate frames, so their screenshots
    // are compared pixel for pixel.
    UiButton withIcon(10, 10, 150, 40, "OK", nullptr);
    withIcon.SetIcon(113, false);
    UiButton onRight(10, 10, 150, 40, "OK", nullptr);
    onRight.SetIcon(113, true);
    UiButton removed(10, 10, 150, 40, "OK", nullptr);
    removed.SetIcon(113, false);
    removed.RemoveIcon();
    UiButton plain(10, 10, 150, 40, "OK", nullptr);

    const Screenshot left = DrawFrame([&withIcon] { withIcon.Draw(); });
    const Screenshot right = DrawFrame([&onRight] { onRight.Draw(); });
    const Screenshot none = DrawFrame([&removed] { removed.Draw(); });
    const Screenshot label = DrawFrame([&plain] { plain.Draw(); });
    // Removing an icon must give exactly the plain label's frame, and the icon's side must change
    // the picture.
    EXPECT_EQ(none, label);
    EXPECT_NE(left, label);
    EXPECT_NE(right, label);
    EXPECT_NE(left, right);
}
