// gui_russian_font_test.cpp: the GUI font's glyph set, its load states, and Cyrillic text read back from the screen.
#include "platform/core.h"
#include "platform/gui.h"
#include "support/screen_capture.h"
#include "ui/gui_russian_font.h"
#include "ui/ui_button.h"
#include "ui/ui_label.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using test_support::DrawFrame;
using test_support::Screenshot;

namespace
{
// The build copies Debian's DejaVu Sans into the build folder's assets.
const std::string kFontPath = std::string(GLOAMREACH_BUILD_DIR) + "/assets/fonts/DejaVuSans.ttf";
// A file with a .ttf name that does not hold a font, so loading fails even though the file exists.
const std::string kNotAFont = std::string(GLOAMREACH_TEST_DATA_DIR) + "/ui/not_a_font.ttf";

// The GUI font counts as the default one when it shares the default font's texture id.
bool UsesDefaultFont()
{
    return GuiGetFont().texture.id == GetFontDefault().texture.id;
}
} // namespace

TEST(GuiCodepoints, HoldAsciiCyrillicAndTheTypographicExtras)
{
    const std::vector<int> codepoints = BuildGuiCodepoints();
    // 95 printable ASCII codepoints (space to '~', indices 0 to 94) plus the 256 of the Cyrillic
    // block 0x0400 to 0x04FF (indices 95 to 350) plus 6 extras: 95 + 256 + 6 = 357.
    ASSERT_EQ(codepoints.size(), 357u);
    EXPECT_EQ(codepoints.front(), ' ');
    EXPECT_EQ(codepoints[94], '~');
    EXPECT_EQ(codepoints[95], 0x0400);
    EXPECT_EQ(codepoints[350], 0x04FF);
    const std::vector<int> tail(codepoints.end() - 6, codepoints.end());
    // The six extras are the two guillemets, the en and em dashes, the ellipsis and the numero
    // sign, appended after the Cyrillic block.
    EXPECT_EQ(tail, (std::vector<int>{0x00AB, 0x00BB, 0x2013, 0x2014, 0x2026, 0x2116}));
    // Every letter of the button caption used below must be in the set, including Ё and ё.
    for (const char32_t letter : std::u32string_view(U"КнопкаЁё"))
        EXPECT_NE(std::count(codepoints.begin(), codepoints.end(), int(letter)), 0);
}

class GuiRussianFont : public test_support::HeadlessWindowTest
{
  protected:
    // The GUI style, state and mouse are reset so one test's changes cannot leak into the next; a
    // skip from SetUp skips the test body, but TearDown still runs.
    void SetUp() override
    {
        GuiLoadStyleDefault();
        GuiSetState(STATE_NORMAL);
        test_support::ResetMouse();
        if (!FileExists(kFontPath.c_str())) GTEST_SKIP() << "no font at " << kFontPath << " (fonts-dejavu-core)";
    }
    void TearDown() override
    {
        // Runs after every test, including failed and skipped ones, so each test starts from the
        // default font; ShutdownWithoutInit shows that this is harmless when nothing was loaded.
        ShutdownGuiRussianFont();
    }
};

TEST_F(GuiRussianFont, InstallsTheFontAndItsSize)
{
    ASSERT_TRUE(InitGuiRussianFont(kFontPath, 20));
    EXPECT_FALSE(UsesDefaultFont());
    EXPECT_EQ(GuiGetFont().baseSize, 20);
    // One glyph for each codepoint from BuildGuiCodepoints.
    EXPECT_EQ(GuiGetFont().glyphCount, 357);
    // Installing the font also sets the default GUI text size to the font's size.
    EXPECT_EQ(GuiGetStyle(DEFAULT, TEXT_SIZE), 20);
}

TEST_F(GuiRussianFont, SizeOfZeroOrLessMeans24)
{
    // Shutting down inside the loop matters because an init while a font is installed changes
    // nothing, so -7 would otherwise never be tried.
    for (const int size : {0, -7})
    {
        ASSERT_TRUE(InitGuiRussianFont(kFontPath, size)) << size;
        EXPECT_EQ(GuiGetFont().baseSize, 24) << size;
        EXPECT_EQ(GuiGetStyle(DEFAULT, TEXT_SIZE), 24) << size;
        ShutdownGuiRussianFont();
    }
}

TEST_F(GuiRussianFont, SecondInitChangesNothing)
{
    ASSERT_TRUE(InitGuiRussianFont(kFontPath, 20));
    const Font installed = GuiGetFont();
    GuiSetStyle(DEFAULT, TEXT_SIZE, 12);
    // A repeat init returns true without loading, even from a non-font path with another size, and
    // it does not reapply the text size set in between.
    EXPECT_TRUE(InitGuiRussianFont(kNotAFont, 40));
    EXPECT_EQ(GuiGetFont().texture.id, installed.texture.id);
    EXPECT_EQ(GuiGetFont().baseSize, 20);
    EXPECT_EQ(GuiGetStyle(DEFAULT, TEXT_SIZE), 12);
}

TEST_F(GuiRussianFont, FailedInitKeepsTheDefaultFontAndRetriesLater)
{
    // An unusual size makes it visible if a failed init touches the style.
    GuiSetStyle(DEFAULT, TEXT_SIZE, 13);
    // A missing path and a file that exists but is not a font both fail the same way.
    for (const std::string& path : {std::string("assets/fonts/no_such_font.ttf"), kNotAFont})
    {
        EXPECT_FALSE(InitGuiRussianFont(path, 20)) << path;
        EXPECT_TRUE(UsesDefaultFont()) << path;
        EXPECT_EQ(GuiGetStyle(DEFAULT, TEXT_SIZE), 13) << path;
    }
    // A failed attempt leaves no font counted as installed, so a later call with a good path still
    // loads.
    EXPECT_TRUE(InitGuiRussianFont(kFontPath, 20));
    EXPECT_FALSE(UsesDefaultFont());
}

TEST_F(GuiRussianFont, ShutdownPutsTheDefaultFontBackOnce)
{
    ASSERT_TRUE(InitGuiRussianFont(kFontPath, 20));
    ShutdownGuiRussianFont();
    EXPECT_TRUE(UsesDefaultFont());
    ShutdownGuiRussianFont(); // nothing left to unload: a second unload would free the glyphs twice
    EXPECT_TRUE(UsesDefaultFont());
    // A shutdown clears the installed state, so init loads again and uses the new size.
    EXPECT_TRUE(InitGuiRussianFont(kFontPath, 18)) << "loads again after a shutdown";
    EXPECT_EQ(GuiGetFont().baseSize, 18);
}

TEST_F(GuiRussianFont, ShutdownWithoutInitOnlyResetsTheGuiFont)
{
    // A font loaded here, outside the GUI font code, and handed to the GUI directly.
    const Font borrowed = LoadFontEx(kFontPath.c_str(), 16, nullptr, 0);
    ASSERT_NE(borrowed.texture.id, 0u);
    GuiSetFont(borrowed);
    // Shutdown with nothing of its own loaded must only switch the GUI back to the default font;
    // the draw below shows the borrowed font's texture is still usable.
    ShutdownGuiRussianFont();
    EXPECT_TRUE(UsesDefaultFont());
    const Screenshot shot = DrawFrame([&borrowed] { DrawTextEx(borrowed, "Still here", {10, 10}, 16, 1, BLACK); });
    EXPECT_GT(shot.CountOtherThan(WHITE, 10, 10, 100, 20), 0) << "the borrowed font was left loaded";
    UnloadFont(borrowed);
}

// Headless screenshot of the game's button: its Cyrillic caption shows as glyphs on the button's base colour.
TEST_F(GuiRussianFont, ButtonShowsItsCyrillicCaption)
{
    ASSERT_TRUE(InitGuiRussianFont(kFontPath, 20));
    UiButton button(10, 10, 100, 20, "Кнопка", [] {});
    const Screenshot shot = DrawFrame([&button] { button.Draw(); });
    const Color base{200, 200, 200, 255};
    // (13, 13) lies inside the button's top-left corner, away from the centred caption, so it
    // shows the plain base colour.
    EXPECT_EQ(shot.At(13, 13), base);
    const int ink = shot.CountOtherThan(base, 12, 12, 96, 16);
    EXPECT_GT(ink, 30) << "glyph pixels inside the button";

    // Six question marks, one per letter of the caption, so a caption drawn as replacement glyphs
    // would give this same frame.
    button.SetLabel("??????");
    const Screenshot replacement = DrawFrame([&button] { button.Draw(); });
    EXPECT_NE(shot, replacement) << "the letters, not the replacement glyph";
}

TEST_F(GuiRussianFont, CyrillicLettersDrawTheirOwnGlyphs)
{
    ASSERT_TRUE(InitGuiRussianFont(kFontPath, 20));
    UiLabel label(10, 10, 200, 30, "ЖЖЖ");
    label.SetTextSize(20);
    const Screenshot cyrillic = DrawFrame([&label] { label.Draw(); });
    label.SetText("???");
    const Screenshot fallback = DrawFrame([&label] { label.Draw(); });
    // An empty text must leave every pixel of the label's area white.
    label.SetText("");
    const Screenshot empty = DrawFrame([&label] { label.Draw(); });
    EXPECT_GT(cyrillic.CountOtherThan(WHITE, 10, 10, 200, 30), 60) << "visible glyphs";
    EXPECT_NE(cyrillic, fallback) << "not the replacement glyph";
    EXPECT_EQ(empty.CountOtherThan(WHITE, 10, 10, 200, 30), 0);

    // Without the loaded font, the same letters must draw differently, because the default font
    // lacks Cyrillic glyphs.
    ShutdownGuiRussianFont();
    label.SetText("ЖЖЖ");
    const Screenshot withoutFont = DrawFrame([&label] { label.Draw(); });
    EXPECT_NE(cyrillic, withoutFont) << "the loaded font draws them, the default font cannot";
}
