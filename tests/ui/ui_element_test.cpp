// ui_element_test.cpp: scaling, scaled metrics, the style push and restore, and the decorative texture's placement.
#include "platform/core.h"
#include "platform/gui.h"
#include "support/screen_capture.h"
#include "ui/ui_button.h"
#include "ui/ui_element.h"
#include "ui/ui_label.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_status_bar.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

using test_support::ColorNear;
using test_support::DrawFrame;
using test_support::Screenshot;

namespace
{
// The base alone, drawing only its texture passes around an empty control.
class PlainElement : public UiElement
{
  public:
    using UiElement::UiElement;
    void Draw() override
    {
        // Passes LABEL and a body that draws nothing, so any pixels this element produces come
        // from its texture passes alone; the texture tests below treat every kTextureColor pixel
        // as texture.
        DrawStyled(LABEL, [](Rectangle) {});
    }
    void Update() override
    {
    }
};

using StyleTable = std::array<std::array<int, kGuiPropertyCount>, kGuiControlCount>;

// Snapshots every property of every control through GuiGetStyle, so one equality compares the
// whole global style before and after a push, a restore or a draw.
StyleTable ReadStyleTable()
{
    StyleTable table{};
    for (int control = 0; control < kGuiControlCount; ++control)
    {
        for (int property = 0; property < kGuiPropertyCount; ++property)
            table[control][property] = GuiGetStyle(control, property);
    }
    return table;
}
} // namespace

// Each axis is clamped on its own into 0.01 to 100: zero and negative requests become 0.01, 500
// becomes 100, and an in-range pair such as 0.25 and 4 is kept as given.
TEST(UiElementScale, ClampsEachFactor)
{
    const std::tuple<const char*, Vector2, Vector2> cases[] = {
        {"zero", {0, 0}, {0.01f, 0.01f}},
        {"too large", {500, 2}, {100, 2}},
        {"negative", {-3, 0.5f}, {0.01f, 0.5f}},
        {"in range", {0.25f, 4}, {0.25f, 4}},
    };
    for (const auto& [name, requested, expected] : cases)
    {
        PlainElement element(0, 0, 10, 10);
        element.SetScale(requested);
        EXPECT_EQ(element.GetScale(), expected) << name;
    }
    // The single-value overload applies the same floor to both axes.
    PlainElement uniform(0, 0, 10, 10);
    uniform.SetScale(0.0f);
    EXPECT_EQ(uniform.GetScale(), (Vector2{0.01f, 0.01f}));
}

TEST(UiElementScale, GrowsTheSizeFromTheTopLeftCorner)
{
    PlainElement element(10, 20, 100, 40);
    element.SetScale(2, 0.5f);
    // Scaling keeps x and y and multiplies only the size: 100 x 40 at 2 by 0.5 gives 200 x 20,
    // while GetBounds still returns the unscaled rectangle.
    EXPECT_EQ(element.GetScaledBounds(), (Rectangle{10, 20, 200, 20}));
    EXPECT_EQ(element.GetBounds(), (Rectangle{10, 20, 100, 40}));
    // The content scale is the smaller factor, 0.5 here; the natural-size test below, at 2 by 3,
    // gets 2 the same way.
    EXPECT_FLOAT_EQ(element.GetContentScale(), 0.5f);
    // A text size of 10 times the content scale 0.5 gives 5.
    EXPECT_EQ(element.GetScaledTextSize(), 5);
    // A border of 1 at 0.5 is 0.5, which rounds up to 1 and is also held there by the minimum of
    // 1.
    EXPECT_EQ(element.ScaleStyleMetric(element.GetStyle().borderWidth, 1), 1);
}

// The metric is value times content scale, rounded half up and raised to the minimum, except that
// zero or negative values give 0: 1.25 x 10 = 12.5 gives 13, 0.04 x 10 = 0.4 is lifted to 1, and 2
// with a minimum of 5 gives 5.
TEST(UiElementScale, ScalesMetricsWithRoundingAndAFloor)
{
    const std::tuple<const char*, float, int, int, int> cases[] = {
        {"half rounds up", 1.25f, 10, 1, 13},
        {"tiny scale keeps the minimum", 0.04f, 10, 1, 1},
        {"zero stays zero", 3, 0, 1, 0},
        {"negative gives zero", 3, -4, 1, 0},
        {"minimum above the scaled value", 1, 2, 5, 5},
        {"plain doubling", 2, 6, 1, 12},
    };
    for (const auto& [name, scale, value, minimum, expected] : cases)
    {
        PlainElement element(0, 0, 10, 10);
        element.SetScale(scale);
        EXPECT_EQ(element.ScaleStyleMetric(value, minimum), expected) << name;
    }
}

TEST(UiElementStyle, ApplyPushesTheScaledStyleAndResetRestoresAll)
{
    // Starting from the library defaults makes the snapshot a known baseline whatever earlier
    // tests left in the global style.
    GuiLoadStyleDefault();
    const StyleTable before = ReadStyleTable();
    PlainElement element(0, 0, 10, 10);
    element.SetScale(2);
    // The first and last colours land in BASE_COLOR_NORMAL and BASE_COLOR_DISABLED below, packed
    // as RGBA bytes into one int, so {1, 2, 3, 4} reads back as 0x01020304.
    element.SetBaseColor({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
    element.SetPadding(0);
    element.SetTextAlignment(2);

    const UiElement::GuiStyleState saved = element.ApplyStyle(BUTTON);
    EXPECT_EQ(GuiGetStyle(BUTTON, BASE_COLOR_NORMAL), 0x01020304);
    EXPECT_EQ(GuiGetStyle(BUTTON, BASE_COLOR_DISABLED), 0x0D0E0F10);
    EXPECT_EQ(GuiGetStyle(BUTTON, TEXT_COLOR_PRESSED), static_cast<int>(0xFFFFFFFFu));
    EXPECT_EQ(GuiGetStyle(BUTTON, BORDER_COLOR_FOCUSED), 0x646464FF);
    // The border width is an int, and 2 pushed at scale 2 means the element's own border is 1.
    EXPECT_EQ(GuiGetStyle(BUTTON, BORDER_WIDTH), 2);
    EXPECT_EQ(GuiGetStyle(BUTTON, TEXT_PADDING), 0) << "a padding of 0 stays 0 at any scale";
    EXPECT_EQ(GuiGetStyle(BUTTON, TEXT_ALIGNMENT), 2);
    // The text size is pushed to DEFAULT rather than BUTTON: the element's 10 doubled.
    EXPECT_EQ(GuiGetStyle(DEFAULT, TEXT_SIZE), 20);
    EXPECT_EQ(GuiGetStyle(LABEL, BASE_COLOR_NORMAL), before[LABEL][BASE_COLOR_NORMAL]) << "other controls untouched";
    // The returned state holds the values from before the push, so restoring needs no other
    // record.
    EXPECT_EQ(saved.baseColor[0], before[BUTTON][BASE_COLOR_NORMAL]);
    EXPECT_EQ(saved.borderWidth, 2);
    EXPECT_EQ(saved.textSize, 10);

    // Comparing the whole table also catches a write to a control or property that the saved state
    // doesn't cover.
    element.ResetStyle(BUTTON, saved);
    EXPECT_EQ(ReadStyleTable(), before);
}

// Each drawing test starts from the default style, the normal GUI state and a reset mouse, so
// hover or focus left by earlier tests can't change the colours a widget is drawn in.
class UiElementDrawing : public test_support::HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
        test_support::ResetMouse();
        // A 32 x 32 solid image, so any pixel of kTextureColor on screen came from this texture.
        Image image = GenImageColor(32, 32, kTextureColor);
        texture = LoadTextureFromImage(image);
        // LoadTextureFromImage uploads the pixels to the GPU, so the CPU copy can be freed at
        // once.
        UnloadImage(image);
    }
    // Releases the texture and puts the global state and mouse back for the next test.
    void TearDown() override
    {
        UnloadTexture(texture);
        GuiSetState(STATE_NORMAL);
        test_support::ResetMouse();
    }

    static constexpr Color kTextureColor{200, 30, 40, 255};
    Texture texture{};
};

// A non-default colour, text size and focused state are set first, so a widget that reset to
// library defaults instead of the saved values, or left its own state set, would fail.
TEST_F(UiElementDrawing, DrawingAWidgetLeavesTheStyleAsItWas)
{
    GuiSetStyle(BUTTON, BASE_COLOR_NORMAL, 0x12345678);
    GuiSetStyle(DEFAULT, TEXT_SIZE, 17);
    GuiSetState(STATE_FOCUSED);
    const StyleTable before = ReadStyleTable();

    std::vector<std::unique_ptr<UiElement>> widgets;
    widgets.push_back(std::make_unique<UiButton>(10, 10, 100, 20, "OK", [] {}));
    widgets.push_back(std::make_unique<UiButton>(10, 40, 100, 20, "Off", nullptr));
    // A disabled button with no callback covers the disabled case.
    widgets.back()->SetEnabled(false);
    widgets.push_back(std::make_unique<UiLabel>(10, 70, 100, 20, "Label"));
    widgets.push_back(std::make_unique<UiProgressBar>(40, 100, 100, 20, 0, 10, 4));
    widgets.push_back(std::make_unique<UiStatusBar>(10, 130, 100, 20, "Status"));
    // Only the status bar is scaled, so metrics pushed at 1.5 must be undone as well.
    widgets.back()->SetScale(1.5f);
    for (const auto& widget : widgets)
    {
        DrawFrame([&widget] { widget->Draw(); });
        // Checked after each widget, so a failure points at the one that leaked.
        EXPECT_EQ(ReadStyleTable(), before);
        EXPECT_EQ(GuiGetState(), STATE_FOCUSED);
    }
}

// A 32 x 32 texture fitted into 100 x 20 becomes 20 x 20, set by the shorter side; the alignment
// places it within the 80 pixels left over, so 0.5 shifts it 40, 1 shifts it 80, and -1 and 2
// clamp to 0 and 1.
TEST_F(UiElementDrawing, FitScalesUniformlyAndAligns)
{
    const std::tuple<const char*, Vector2, Vector2, int, int> cases[] = {
        {"centred", {100, 20}, {0.5f, 0.5f}, 40, 0},
        {"left", {100, 20}, {0, 0.5f}, 0, 0},
        {"right", {100, 20}, {1, 0}, 80, 0},
        {"clamped to the left", {100, 20}, {-1, 0}, 0, 0},
        {"clamped to the bottom", {20, 100}, {0.5f, 2}, 0, 80},
    };
    for (const auto& [name, size, align, offsetX, offsetY] : cases)
    {
        PlainElement element(100, 100, size.x, size.y);
        element.SetCustomTexture(&texture);
        element.SetTextureMode(UiTextureMode::Fit);
        element.SetTextureAlign(align.x, align.y);
        const Screenshot shot = DrawFrame([&element] { element.Draw(); });
        const int left = 100 + offsetX;
        const int top = 100 + offsetY;
        // The 18 x 18 interior, one pixel in from each edge, must be all texture; the outer ring
        // may be blended by filtering.
        EXPECT_EQ(shot.CountOtherThan(kTextureColor, left + 1, top + 1, 18, 18), 0) << name << ": a 20 x 20 image";
        // Textured pixels are the whole screen minus those of any other colour; 22 x 22 allows one
        // pixel of fringe per side, so an oversized or doubled image fails.
        const int textured =
            shot.Width() * shot.Height() - shot.CountOtherThan(kTextureColor, 0, 0, shot.Width(), shot.Height());
        EXPECT_LE(textured, 22 * 22) << name << ": and nothing more";
    }
}

// In natural size the image is its pixel size times the content scale, the smaller factor 2, so 64
// x 64; right-aligned in the 200-wide rectangle from x 100 it spans x 236 to 299 and y 100 to 163.
TEST_F(UiElementDrawing, NaturalSizeFollowsTheContentScaleAndMayOverhang)
{
    PlainElement element(100, 100, 100, 20);
    element.SetCustomTexture(&texture);
    element.SetTextureMode(UiTextureMode::NaturalSize);
    element.SetTextureAlign(1, 0);
    element.SetScale(2, 3);
    const Screenshot shot = DrawFrame([&element] { element.Draw(); });
    // Scaled rectangle 200 x 60, image 64 x 64 at its right edge, running 4 pixels below it.
    EXPECT_EQ(shot.CountOtherThan(kTextureColor, 237, 101, 62, 62), 0);
    // x 100 to 234 and y 100 to 169 stay white: the image is neither stretched nor placed at the
    // left.
    EXPECT_EQ(shot.CountOtherThan(WHITE, 100, 100, 135, 70), 0);
    // Row 166 lies below the image's last row, 163.
    EXPECT_EQ(shot.At(270, 166), WHITE);
}

// No mode is set, so this checks the default: 50 x 20 scaled by 2 and 1 is 100 x 20 covering x 100
// to 199, and the alignment of 0, 0 moves nothing.
TEST_F(UiElementDrawing, StretchFillsTheScaledRectangleWhateverTheAlignment)
{
    PlainElement element(100, 100, 50, 20);
    element.SetCustomTexture(&texture);
    element.SetTextureAlign(0, 0);
    element.SetScale(2, 1);
    const Screenshot shot = DrawFrame([&element] { element.Draw(); });
    EXPECT_EQ(shot.CountOtherThan(kTextureColor, 101, 101, 98, 18), 0);
    // x 202 is just past the rectangle's right edge at 200.
    EXPECT_EQ(shot.At(202, 110), WHITE);
}

// A texture with id 0, a zero-width source and a hidden element each leave the frame white;
// clearing the source then brings back the full texture.
TEST_F(UiElementDrawing, UnusableTexturesAndEmptySourcesDrawNothing)
{
    // Fields in raylib's order, id, width, height, mipmaps, format; id 0 marks a texture never
    // uploaded despite its real size.
    Texture unloaded{0, 32, 32, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    PlainElement noId(100, 100, 50, 20);
    noId.SetCustomTexture(&unloaded);
    PlainElement emptySource(100, 100, 50, 20);
    emptySource.SetCustomTexture(&texture);
    // A width of 0 makes the source empty even though its height is 32.
    emptySource.SetTextureSource({0, 0, 0, 32});
    PlainElement hidden(100, 100, 50, 20);
    hidden.SetCustomTexture(&texture);
    hidden.SetVisible(false);
    for (PlainElement* element : {&noId, &emptySource, &hidden})
    {
        const Screenshot shot = DrawFrame([element] { element->Draw(); });
        EXPECT_EQ(shot.CountOtherThan(WHITE, 0, 0, shot.Width(), shot.Height()), 0);
    }
    emptySource.ClearTextureSource();
    const Screenshot whole = DrawFrame([&emptySource] { emptySource.Draw(); });
    EXPECT_EQ(whole.At(120, 110), kTextureColor) << "the whole texture again";
}

// A half-transparent texture over a see-through button shows once: drawn in both passes it would be darker.
TEST_F(UiElementDrawing, TextureIsDrawnBehindOrOnTopButNeverBoth)
{
    // Tint alpha 128 blends the texture about half over what lies below: behind the opaque face
    // only the face's grey shows, and on top each channel is (128 x texture + 127 x 200) / 255, so
    // green 30 gives about 115 and blue 40 about 120.
    const std::tuple<const char*, bool, Color> cases[] = {
        {"behind the opaque button", false, Color{200, 200, 200, 255}},
        {"on top of it", true, Color{200, 115, 120, 255}},
    };
    for (const auto& [name, onTop, expected] : cases)
    {
        UiButton button(100, 100, 100, 20, "", nullptr);
        button.SetCustomTexture(&texture);
        button.SetTextureTint({255, 255, 255, 128});
        button.SetTextureDrawOnTop(onTop);
        const Screenshot shot = DrawFrame([&button] { button.Draw(); });
        // A tolerance of 3 absorbs rounding in the blend.
        EXPECT_TRUE(ColorNear(shot.At(150, 110), expected, 3)) << name;
    }

    UiButton ghost(100, 100, 100, 20, "", nullptr);
    // The ghost style leaves the white background under the texture, so one pass gives 200 over
    // 255 as 227, 30 as 142 and 40 as 147 in either mode; a second pass would pull these nearer
    // the texture colour.
    ghost.SetStyleGhost();
    ghost.SetCustomTexture(&texture);
    ghost.SetTextureTint({255, 255, 255, 128});
    for (const bool onTop : {false, true})
    {
        ghost.SetTextureDrawOnTop(onTop);
        const Screenshot shot = DrawFrame([&ghost] { ghost.Draw(); });
        EXPECT_TRUE(ColorNear(shot.At(150, 110), {227, 142, 147, 255}, 3)) << "on top: " << onTop;
    }
}
