// gui_test.cpp: the GUI controls drawn headless: style table, button input and looks, icons, progress bar,
// status bar and label, checked by reading pixels back.
#include "platform/core.h"
#include "platform/gui.h"
#include "platform/gui_icons.h"
#include "support/screen_capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

using test_support::ColorNear;
using test_support::DrawFrame;
using test_support::Screenshot;

namespace
{
// Style properties hold colours packed as 0xRRGGBBAA in an int; casting to unsigned keeps the bits
// so GetColor can split them into a Color.
Color Style(int control, int property)
{
    return GetColor(static_cast<unsigned int>(GuiGetStyle(control, property)));
}

// Pixels of the 16 x 16 square at (left, top) that differ from the icon image drawn in `ink`.
int WrongIconPixels(const Screenshot& shot, const GuiIconBits& bits, int left, int top, Color ink)
{
    // Counts both kinds of mismatch, ink where the icon bit is clear and no ink where it is set,
    // so 0 means the square matches the icon exactly.
    int wrong = 0;
    for (int y = 0; y < kGuiIconSize; ++y)
    {
        for (int x = 0; x < kGuiIconSize; ++x)
        {
            // Exact equality, not ColorNear: a blended pixel counts as not drawn.
            const bool drawn = shot.At(left + x, top + y) == ink;
            wrong += drawn == GuiIconPixel(bits, x, y) ? 0 : 1;
        }
    }
    return wrong;
}
} // namespace

TEST(GuiStyle, StartsWithTheDefaultStyle)
{
    GuiLoadStyleDefault();
    // Colours are written as packed RGBA hex; values above 0x7fffffff become negative ints through
    // the cast, the form GuiGetStyle must return for these rows to pass.
    const std::tuple<const char*, int, int, int> cases[] = {
        {"button border", BUTTON, BORDER_WIDTH, 2},
        {"label border", LABEL, BORDER_WIDTH, 1},
        {"label alignment", LABEL, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
        {"button alignment", BUTTON, TEXT_ALIGNMENT, TEXT_ALIGN_CENTER},
        {"progress bar padding", PROGRESSBAR, TEXT_PADDING, 4},
        {"progress padding", PROGRESSBAR, PROGRESS_PADDING, 1},
        {"status bar padding", STATUSBAR, TEXT_PADDING, 8},
        {"status bar alignment", STATUSBAR, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
        {"text size", DEFAULT, TEXT_SIZE, 10},
        {"text spacing", DEFAULT, TEXT_SPACING, 1},
        {"button base colour", BUTTON, BASE_COLOR_NORMAL, static_cast<int>(0xc9c9c9ffu)},
        {"label pressed text colour", LABEL, TEXT_COLOR_PRESSED, static_cast<int>(0x368bafffu)},
        {"status bar disabled border", STATUSBAR, BORDER_COLOR_DISABLED, static_cast<int>(0xb5c1c2ffu)},
    };
    // Streaming the row's name makes a failed check say which property it was.
    for (const auto& [name, control, property, expected] : cases)
        EXPECT_EQ(GuiGetStyle(control, property), expected) << name;
}

TEST(GuiStyle, DefaultBasePropertiesReachEveryControl)
{
    GuiLoadStyleDefault();
    // Read before the DEFAULT writes so the last check can tell whether they reached it.
    const int progressPadding = GuiGetStyle(PROGRESSBAR, PROGRESS_PADDING);
    // A base property written on DEFAULT must show on every control; the loop checks each control
    // id from DEFAULT through STATUSBAR, DEFAULT included.
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 7);
    GuiSetStyle(DEFAULT, TEXT_SIZE, 31);
    for (int control = DEFAULT; control <= STATUSBAR; ++control)
        EXPECT_EQ(GuiGetStyle(control, BORDER_WIDTH), 7) << "control " << control;
    // TEXT_SIZE is checked only on DEFAULT; the next line shows that writing it left the progress
    // bar's own extended property untouched.
    EXPECT_EQ(GuiGetStyle(DEFAULT, TEXT_SIZE), 31);
    EXPECT_EQ(GuiGetStyle(PROGRESSBAR, PROGRESS_PADDING), progressPadding) << "extended ids stay with DEFAULT";
    // The style table is global; reloading it keeps the 7 and 31 out of later tests.
    GuiLoadStyleDefault();
}

TEST(GuiStyle, ControlPropertiesStayWithTheirControl)
{
    GuiLoadStyleDefault();
    // A write on one control: only BUTTON's slot changes, while LABEL and DEFAULT keep the default
    // focused colour 0xc9effeff.
    GuiSetStyle(BUTTON, BASE_COLOR_FOCUSED, 0x11223344);
    EXPECT_EQ(GuiGetStyle(BUTTON, BASE_COLOR_FOCUSED), 0x11223344);
    EXPECT_EQ(GuiGetStyle(LABEL, BASE_COLOR_FOCUSED), static_cast<int>(0xc9effeffu));
    EXPECT_EQ(GuiGetStyle(DEFAULT, BASE_COLOR_FOCUSED), static_cast<int>(0xc9effeffu));
    // Reloading the default style also undoes writes made on single controls.
    GuiLoadStyleDefault();
    EXPECT_EQ(GuiGetStyle(BUTTON, BASE_COLOR_FOCUSED), static_cast<int>(0xc9effeffu));
}

TEST(GuiStyle, IgnoresIdsOutsideTheTable)
{
    GuiLoadStyleDefault();
    // Control 16 and property 24 lie past the table and -1 before it; each write must be dropped,
    // not land in a neighbouring slot.
    GuiSetStyle(16, 0, 5);
    GuiSetStyle(BUTTON, 24, 5);
    GuiSetStyle(-1, BORDER_WIDTH, 5);
    // Reads outside the table give 0.
    EXPECT_EQ(GuiGetStyle(16, 0), 0);
    EXPECT_EQ(GuiGetStyle(BUTTON, -1), 0);
    // Still the default 2, so the write with control -1 did not reach BUTTON's border width.
    EXPECT_EQ(GuiGetStyle(BUTTON, BORDER_WIDTH), 2);
}

class GuiControls : public test_support::HeadlessWindowTest
{
  protected:
    // Style, GUI state and mouse are all global, so each test starts from the default style, the
    // normal state and a reset mouse.
    void SetUp() override
    {
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
        test_support::ResetMouse();
    }
    void TearDown() override
    {
        GuiSetState(STATE_NORMAL);
        test_support::ResetMouse();
    }

    // Spans x 40 to 160 and y 40 to 80: (100, 60) is its middle, (50, 50) lies inside, (40, 60) on
    // its left border and (10, 10) outside.
    static constexpr Rectangle kButton{40, 40, 120, 40};
};

TEST_F(GuiControls, ButtonShowsItsStateInItsBaseColour)
{
    // Each case gives the pointer, whether the left button is down, and the base colour id the
    // button should show; a press away from the button leaves it normal.
    const std::tuple<const char*, Vector2, bool, int> cases[] = {
        {"away", {10, 10}, false, BASE_COLOR_NORMAL},
        {"hovered", {100, 60}, false, BASE_COLOR_FOCUSED},
        {"held", {100, 60}, true, BASE_COLOR_PRESSED},
        {"held elsewhere", {10, 10}, true, BASE_COLOR_NORMAL},
    };
    for (const auto& [name, mouse, held, baseColor] : cases)
    {
        test_support::MoveMouse(mouse);
        test_support::SetLeftButton(held);
        // A null caption draws only the box, so the probed pixels see no text.
        const Screenshot shot = DrawFrame([] { GuiButton(kButton, nullptr); });
        EXPECT_TRUE(ColorNear(shot.At(50, 50), Style(BUTTON, baseColor))) << name;
        // baseColor - 1 takes the border colour of the same state, which relies on each state's
        // border colour id lying one below its base colour id.
        EXPECT_TRUE(ColorNear(shot.At(40, 60), Style(BUTTON, baseColor - 1))) << name << ": border";
        // Releases the button so a held button does not carry into the next case.
        test_support::ResetMouse();
    }
}

TEST_F(GuiControls, ButtonClicksOnceWhenReleasedOverIt)
{
    int clicks = 0;
    // Each call draws one frame and adds GuiButton's result, nonzero only on a frame that reports
    // a click.
    const auto frame = [&clicks] { DrawFrame([&clicks] { clicks += GuiButton(kButton, "OK"); }); };
    test_support::MoveMouse({100, 60});
    test_support::SetLeftButton(true);
    // Two frames with the button held over the control.
    frame();
    frame();
    EXPECT_EQ(clicks, 0) << "a press alone is no click";
    test_support::SetLeftButton(false);
    // Three frames after the release: exactly one may report the click, so it is not repeated
    // while the button stays up.
    frame();
    frame();
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiControls, ButtonIgnoresAReleaseOutsideIt)
{
    int clicks = 0;
    test_support::MoveMouse({100, 60});
    test_support::SetLeftButton(true);
    // The pointer leaves before the release, so the one frame drawn sees the button released
    // outside the control.
    test_support::MoveMouse({10, 10});
    test_support::SetLeftButton(false);
    DrawFrame([&clicks] { clicks += GuiButton(kButton, "OK"); });
    EXPECT_EQ(clicks, 0);
}

TEST_F(GuiControls, DisabledButtonNeitherReactsNorClicks)
{
    // Set before drawing; TearDown puts the state back to normal.
    GuiSetState(STATE_DISABLED);
    int clicks = 0;
    test_support::MoveMouse({100, 60});
    test_support::SetLeftButton(true);
    // This frame and the next give a press and then a release over the button, which would click
    // an enabled one.
    DrawFrame([&clicks] { clicks += GuiButton(kButton, "OK"); });
    test_support::SetLeftButton(false);
    const Screenshot shot = DrawFrame([&clicks] { clicks += GuiButton(kButton, "OK"); });
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ColorNear(shot.At(50, 50), Style(BUTTON, BASE_COLOR_DISABLED)));
    EXPECT_TRUE(ColorNear(shot.At(40, 60), Style(BUTTON, BORDER_COLOR_DISABLED)));
}

// A label's text box is its rectangle less the 1-pixel border; icons sit 8 pixels above its middle, 4 pixels from
// the text.
TEST_F(GuiControls, IconNotationDrawsTheIconImage)
{
    // Each case gives the text, the icon it names and the icon's left edge, 20 + 1 border = 21;
    // the top row 29 is the label's middle, 20 + 34 / 2 = 37, less 8.
    const std::tuple<const char*, int, int> cases[] = {
        {"#112#", 112, 21},
        {"#5#OK", 5, 21},
        {"#186# heart", 186, 21},
    };
    for (const auto& [text, icon, iconX] : cases)
    {
        const GuiIconBits* bits = GuiIconImage(icon);
        // The assert stops before the dereference below when GuiIconImage gives null.
        ASSERT_NE(bits, nullptr) << text;
        const Screenshot shot = DrawFrame([text] { GuiLabel({20, 20, 200, 34}, text); });
        // Icons are expected in the label's normal text colour, pixel for pixel.
        EXPECT_EQ(WrongIconPixels(shot, *bits, iconX, 29, Style(LABEL, TEXT_COLOR_NORMAL)), 0) << text;
    }
}

// Only a button whose widget asked for its icon on the right reads " #N#" at the end of its caption as that icon.
TEST_F(GuiControls, TrailingIconNotationDrawsTheIconAfterTheText)
{
    const GuiIconBits* bits = GuiIconImage(113);
    ASSERT_NE(bits, nullptr);
    // Left alignment puts the caption at a known x.
    GuiSetStyle(BUTTON, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT);
    // Width of "A " in the default font at size 10 and spacing 1, plus one pixel.
    const int textBeforeIcon = static_cast<int>(MeasureTextEx(GetFontDefault(), "A ", 10, 1).x + 1);
    const Screenshot shot = DrawFrame([] { GuiButtonIconRight({20, 20, 200, 34}, "A #113#"); });
    // Icon left edge: 20 + 2 border = 22, then past the caption and the 4-pixel gap.
    EXPECT_EQ(WrongIconPixels(shot, *bits, 22 + textBeforeIcon + 4, 29, Style(BUTTON, TEXT_COLOR_NORMAL)), 0);
}

TEST_F(GuiControls, OtherHashesAreDrawnAsText)
{
    // None of these is read as an icon on a label: four digits or a letter between the hashes,
    // notation that does not start the text, and a trailing " #N#", which only an icon-right
    // button takes.
    for (const char* text : {"#1121#", "#12a#", "A#113#", "A #1131#", "Room #12#", "A #113#"})
    {
        const Screenshot shot = DrawFrame([text] { GuiLabel({20, 20, 200, 34}, text); });
        // The reference draws the text straight at the label's text origin: x 21 past the border,
        // y 32 = middle 37 less half of the size 10.
        const Screenshot withoutIcons = DrawFrame([text] {
            DrawTextEx(GuiGetFont(), text, {21, 32}, 10, 1, Style(LABEL, TEXT_COLOR_NORMAL));
        });
        // Whole frames are compared, so any icon pixel or shifted glyph fails.
        EXPECT_EQ(shot, withoutIcons) << text;
    }
}

// " #N#" at the end of a status bar's or a plain button's text is part of the text: "Room #12#" keeps its number.
TEST_F(GuiControls, TrailingHashesOfOtherControlsAreDrawnAsText)
{
    const char* text = "Room #12#";
    // Reference text origin (29, 27): 20 + 1 border + 8 padding, and the bar's middle 32 less 5.
    const Color statusInk = Style(STATUSBAR, TEXT_COLOR_NORMAL);
    EXPECT_EQ(DrawFrame([text] {
                  GuiStatusBar({20, 20, 200, 24}, text);
              }),
              DrawFrame([text, statusInk] {
                  GuiStatusBar({20, 20, 200, 24}, nullptr);
                  DrawTextEx(GuiGetFont(), text, {29, 27}, 10, 1, statusInk);
              }));
    // Left alignment for the plain button, whose reference text starts at 22 = 20 + 2 border, y
    // 32.
    GuiSetStyle(BUTTON, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT);
    const Color buttonInk = Style(BUTTON, TEXT_COLOR_NORMAL);
    EXPECT_EQ(DrawFrame([text] {
                  GuiButton({20, 20, 200, 34}, text);
              }),
              DrawFrame([text, buttonInk] {
                  GuiButton({20, 20, 200, 34}, nullptr);
                  DrawTextEx(GuiGetFont(), text, {22, 32}, 10, 1, buttonInk);
              }));
}

// raygui moves the box of right-aligned text left by the padding: the text's pen ends one border and three paddings
// in from the control's right edge.
TEST_F(GuiControls, RightAlignedTextEndsThreePaddingsFromTheRightEdge)
{
    const char* text = "OK";
    // Pixel width of "OK", with the same extra pixel the trailing icon test adds.
    const int width = static_cast<int>(MeasureTextEx(GuiGetFont(), text, 10, 1).x + 1);
    GuiSetStyle(STATUSBAR, TEXT_ALIGNMENT, TEXT_ALIGN_RIGHT);
    const Color statusInk = Style(STATUSBAR, TEXT_COLOR_NORMAL);
    // Pen x: right edge 220, less the 1-pixel border and three 8-pixel paddings = 195, less the
    // text width.
    const auto statusX = static_cast<float>(20 + 200 - 1 - 3 * 8 - width);
    EXPECT_EQ(DrawFrame([text] {
                  GuiStatusBar({20, 20, 200, 24}, text);
              }),
              DrawFrame([text, statusInk, statusX] {
                  GuiStatusBar({20, 20, 200, 24}, nullptr);
                  DrawTextEx(GuiGetFont(), text, {statusX, 27}, 10, 1, statusInk);
              }))
        << "status bar: border 1, padding 8";
    GuiSetStyle(BUTTON, TEXT_ALIGNMENT, TEXT_ALIGN_RIGHT);
    // A padding other than the status bar's makes the three-padding rule show in the numbers.
    GuiSetStyle(BUTTON, TEXT_PADDING, 5);
    const Color buttonInk = Style(BUTTON, TEXT_COLOR_NORMAL);
    // Right edge 160, less border 2 and 3 * 5 = 143, less the width; y 55 is the button's middle
    // 60 less 5.
    const auto buttonX = static_cast<float>(40 + 120 - 2 - 3 * 5 - width);
    EXPECT_EQ(DrawFrame([text] { GuiButton(kButton, text); }), DrawFrame([text, buttonInk, buttonX] {
                  GuiButton(kButton, nullptr);
                  DrawTextEx(GuiGetFont(), text, {buttonX, 55}, 10, 1, buttonInk);
              }))
        << "button: border 2, padding 5";
}

TEST_F(GuiControls, CarriageReturnEndsTheDrawnLine)
{
    // Text written with CR LF line ends looks as if it had plain LF ones, centred or not.
    const auto button = [](const char* text) { return DrawFrame([text] { GuiButton(kButton, text); }); };
    const auto label = [](const char* text) { return DrawFrame([text] { GuiLabel({20, 20, 200, 34}, text); }); };
    // Each text must look like its CR-free partner: CR hides the rest of its line, so in "A\rB"
    // the B never shows, while after "\r\n" the next line still draws.
    const std::tuple<const char*, const char*> cases[] = {{"OK\r", "OK"}, {"OK\r\nGo\r", "OK\nGo"}, {"A\rB", "A"}};
    for (const auto& [text, shown] : cases)
    {
        EXPECT_EQ(button(text), button(shown)) << shown;
        EXPECT_EQ(label(text), label(shown)) << shown;
    }
}

TEST_F(GuiControls, BlankIconStillTakesItsRoom)
{
    // Icon 0 draws no pixels but still shifts the text, so this must equal the plain label moved
    // 20 pixels right.
    const Screenshot withBlankIcon = DrawFrame([] { GuiLabel({20, 20, 200, 34}, "#0#A"); });
    const Screenshot shifted = DrawFrame([] { GuiLabel({40, 20, 200, 34}, "A"); });
    EXPECT_EQ(withBlankIcon, shifted) << "16 pixels of icon and a 4-pixel gap before the text";
}

TEST_F(GuiControls, ProgressBarFillsTheShareOfTheRange)
{
    // Each case gives value, range and the count of fill-coloured pixels across the 198 inner
    // columns: half gives 99, a quarter 49.5 counted as 49, a value below the range none.
    const std::tuple<const char*, float, float, float, int> cases[] = {
        {"half of 0..100", 50, 0, 100, 99},
        {"half of 100..200", 150, 100, 200, 99},
        {"a quarter", 25, 0, 100, 49},
        {"below the range", -10, 0, 100, 0},
    };
    const Rectangle bar{20, 20, 200, 20};
    for (const auto& [name, value, minValue, maxValue, filled] : cases)
    {
        // A copy, since GuiProgressBar takes a pointer and can write the value back.
        float v = value;
        const Screenshot shot = DrawFrame([&] { GuiProgressBar(bar, nullptr, nullptr, &v, minValue, maxValue); });
        const Color fill = Style(PROGRESSBAR, BASE_COLOR_PRESSED);
        int fillPixels = 0;
        // Row 30 is the bar's middle; columns 21 to 218 are the inside between the 1-pixel
        // borders.
        for (int x = 21; x < 219; ++x) fillPixels += shot.At(x, 30) == fill ? 1 : 0;
        EXPECT_EQ(fillPixels, filled) << name;
        EXPECT_EQ(shot.At(218, 30), WHITE) << name << ": the rest stays unpainted";
    }
}

TEST_F(GuiControls, ProgressBarWritesBackAValueAboveItsMaximum)
{
    // Above the maximum; the call clamps it and stores 100 back into the variable.
    float value = 140;
    const Screenshot shot = DrawFrame([&value] {
        GuiProgressBar({20, 20, 200, 20}, nullptr, nullptr, &value, 0, 100);
    });
    EXPECT_EQ(value, 100);
    // The last inner column is filled, so the bar shows as full.
    EXPECT_EQ(shot.At(218, 30), Style(PROGRESSBAR, BASE_COLOR_PRESSED)) << "full";
}

TEST_F(GuiControls, ProgressBarTextsSitOutsideTheBar)
{
    float value = 0;
    // Bar from x 100 to 200 with value 0, so nothing inside is filled.
    const Screenshot bare = DrawFrame([&value] { GuiProgressBar({100, 20, 100, 20}, nullptr, nullptr, &value, 0, 1); });
    const Screenshot texts = DrawFrame([&value] { GuiProgressBar({100, 20, 100, 20}, "Left", "Right", &value, 0, 1); });
    // Without texts nothing is drawn left of the bar.
    EXPECT_EQ(bare.CountOtherThan(WHITE, 0, 20, 100, 20), 0);
    // Columns 40 to 95 hold some of the left text while 97 to 99 stay blank, so the text ends
    // short of the bar.
    EXPECT_GT(texts.CountOtherThan(WHITE, 40, 20, 56, 20), 0) << "left text ends 4 pixels before the bar";
    EXPECT_EQ(texts.CountOtherThan(WHITE, 97, 20, 3, 20), 0);
    // The right text appears from 204 and columns 200 to 203 stay blank.
    EXPECT_GT(texts.CountOtherThan(WHITE, 204, 20, 60, 20), 0) << "right text starts 4 pixels after it";
    EXPECT_EQ(texts.CountOtherThan(WHITE, 200, 20, 4, 20), 0);
}

TEST_F(GuiControls, ProgressBarSurvivesValuesThatAreNoNumbers)
{
    const Color fill = Style(PROGRESSBAR, BASE_COLOR_PRESSED);
    // A NaN value must not be taken as any fill.
    float notANumber = std::nanf("");
    const Screenshot nan = DrawFrame([&] { GuiProgressBar({20, 20, 200, 20}, nullptr, nullptr, &notANumber, 0, 100); });
    // All 198 inner columns of the middle row differ from the fill colour.
    EXPECT_EQ(nan.CountOtherThan(fill, 21, 30, 198, 1), 198) << "nothing filled";

    float infinite = std::numeric_limits<float>::infinity();
    const Screenshot full = DrawFrame([&] {
        // An infinite value on a bar 1e30 wide, reaching far past the screen; the value is written
        // back as the maximum.
        GuiProgressBar({20, 20, 1e30f, 20}, nullptr, nullptr, &infinite, 0, 100);
    });
    EXPECT_EQ(infinite, 100);
    // Every column from 21 to the window's right edge carries the fill colour.
    EXPECT_EQ(full.CountOtherThan(fill, 21, 30, test_support::kWindowWidth - 21, 1), 0)
        << "filled to the screen's edge";
}

TEST_F(GuiControls, DisabledProgressBarShowsOnlyItsOutline)
{
    // Disabled with a full value: the border takes the disabled colour while the inside at x 120
    // stays unfilled.
    GuiSetState(STATE_DISABLED);
    float value = 100;
    const Screenshot shot = DrawFrame([&value] {
        GuiProgressBar({20, 20, 200, 20}, nullptr, nullptr, &value, 0, 100);
    });
    EXPECT_EQ(shot.At(20, 30), Style(PROGRESSBAR, BORDER_COLOR_DISABLED));
    EXPECT_EQ(shot.At(120, 30), WHITE);
}

TEST_F(GuiControls, StatusBarDrawsBoxBorderAndText)
{
    const Screenshot empty = DrawFrame([] { GuiStatusBar({20, 20, 200, 24}, nullptr); });
    const Screenshot text = DrawFrame([] { GuiStatusBar({20, 20, 200, 24}, "Ready"); });
    // x 20 is the bar's left border; x 100 lies inside it.
    EXPECT_EQ(empty.At(20, 30), Style(STATUSBAR, BORDER_COLOR_NORMAL));
    EXPECT_EQ(empty.At(100, 30), Style(STATUSBAR, BASE_COLOR_NORMAL));
    // Without text the whole inside, 198 x 22 from (21, 21), is base colour.
    EXPECT_EQ(empty.CountOtherThan(Style(STATUSBAR, BASE_COLOR_NORMAL), 21, 21, 198, 22), 0);
    EXPECT_GT(text.CountOtherThan(Style(STATUSBAR, BASE_COLOR_NORMAL), 21, 21, 60, 22), 0) << "left-aligned text";
    // Columns 150 to 218 stay plain, so the text sits on the left.
    EXPECT_EQ(text.CountOtherThan(Style(STATUSBAR, BASE_COLOR_NORMAL), 150, 21, 69, 22), 0);
}

TEST_F(GuiControls, LabelDrawsNoBox)
{
    const Screenshot shot = DrawFrame([] { GuiLabel({20, 20, 200, 24}, "Label"); });
    // Neither the left edge nor the first inner pixel is painted: no border and no background.
    EXPECT_EQ(shot.At(20, 30), WHITE);
    EXPECT_EQ(shot.At(21, 21), WHITE);
    EXPECT_GT(shot.CountOtherThan(WHITE, 20, 20, 60, 24), 0);
}

TEST_F(GuiControls, SetFontIgnoresAFontWithoutTexture)
{
    const unsigned int before = GuiGetFont().texture.id;
    // A default-constructed Font has texture id 0; the call must keep the current font.
    GuiSetFont(Font{});
    EXPECT_EQ(GuiGetFont().texture.id, before);
    // The font in use is the library's default font.
    EXPECT_EQ(before, GetFontDefault().texture.id);
}
