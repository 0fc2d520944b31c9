// Measuring and drawing text with the default font and with fonts loaded from TrueType files.
#include "headless_window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The font is read from the build directory, not the source tree.
const std::string kFontPath = std::string(GLOAMREACH_BUILD_DIR) + "/assets/fonts/DejaVuSans.ttf";

// The horizontal extent of every non-black pixel on screen, or {-1, -1} when nothing was drawn.
std::pair<int, int> InkColumns()
{
    const Image screen = LoadImageFromScreen();
    int first = -1;
    int last = -1;
    for (int y = 0; y < screen.height; ++y)
    {
        for (int x = 0; x < screen.width; ++x)
        {
            // Black counts as empty background here, and any other colour counts as ink.
            if (GetImageColor(screen, x, y) == BLACK) continue;
            // first starts at -1, so the first inked column replaces it outright. After that it
            // only moves left.
            first = first < 0 ? x : std::min(first, x);
            last = std::max(last, x);
        }
    }
    UnloadImage(screen);
    return {first, last};
}

// Copies a NUL-terminated UTF-32 string into ints, without the terminator. U"?Кнопка" gives 7
// codepoints.
std::vector<int> Codepoints(const char32_t* text)
{
    std::vector<int> result;
    for (const char32_t* c = text; *c != 0; ++c) result.push_back(static_cast<int>(*c));
    return result;
}

} // namespace

using Text = HeadlessWindow;

// Widths come from DejaVu Sans at the size asked for: they add up along a line, grow with the size, and a line
// break measures the widest line.
TEST_F(Text, MeasureTextAddsGlyphWidthsAtTheSizeAskedFor)
{
    EXPECT_EQ(MeasureText("", 20), 0);
    const int h = MeasureText("H", 20);
    const int i = MeasureText("i", 20);
    EXPECT_GT(h, i) << "a proportional font";
    // The tolerance of 2 absorbs rounding: each measure returns a whole number.
    EXPECT_NEAR(MeasureText("HiHi", 20), 2 * (h + i), 2);
    // A line break measures the widest line, here "longer", not the whole string.
    EXPECT_EQ(MeasureText("ab\nlonger", 20), MeasureText("longer", 20));
    // At size 40, the width should be about double the width at 20, within 10. The tolerance is a
    // quarter of the size.
    for (const int size : {10, 20, 40})
        EXPECT_NEAR(MeasureText("Hello world", size), MeasureText("Hello world", 20) * size / 20.0, size / 4.0)
            << "at " << size;
}

TEST_F(Text, MeasureTextExCountsLinesAndSpacing)
{
    const Font font = GetFontDefault();
    const Vector2 size = MeasureTextEx(font, "a\nbb\nc", 20.0f, 3.0f);
    // At size 20 with spacing 3, each line after the first adds 22 to the height.
    EXPECT_FLOAT_EQ(size.y, 20.0f + 2 * 22.0f);
    // The widest line is "bb": two glyph widths plus one gap between them, with no spacing after
    // the last glyph.
    EXPECT_FLOAT_EQ(size.x, 2 * MeasureTextEx(font, "b", 20.0f, 3.0f).x + 3.0f);
    EXPECT_EQ(MeasureTextEx(font, "", 20.0f, 1.0f), (Vector2{0.0f, 0.0f}));
    // A null string measures the same as an empty one.
    EXPECT_EQ(MeasureTextEx(font, nullptr, 20.0f, 1.0f), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(MeasureTextEx(font, "\xff", 10.0f, 1.0f), MeasureTextEx(font, "?", 10.0f, 1.0f))
        << "a broken UTF-8 byte reads as '?'";
}

TEST_F(Text, DrawTextInksInsideItsMeasuredWidth)
{
    DrawText("HHH", 4, 4, 20, WHITE);
    const auto [first, last] = InkColumns();
    ASSERT_GE(first, 4) << "nothing drawn";
    // Ink stays left of the measured end of "HHH" but reaches past the end of "HH", so the third
    // glyph was drawn.
    EXPECT_LT(last, 4 + MeasureText("HHH", 20));
    EXPECT_GE(last, 4 + MeasureText("HH", 20)) << "the last glyph is missing";
}

TEST_F(Text, LoadedFontDrawsCyrillicAndFallsBackToQuestionMarks)
{
    // '?' is part of the list so the font has its own fallback glyph, and the 7 codepoints give 7
    // glyphs.
    const std::vector<int> cyrillic = Codepoints(U"?Кнопка");
    const Font withCyrillic = LoadFontEx(kFontPath.c_str(), 16, cyrillic.data(), static_cast<int>(cyrillic.size()));
    // A null list with a count of 0 loads the 95 printable ASCII codepoints.
    const Font asciiOnly = LoadFontEx(kFontPath.c_str(), 16, nullptr, 0);
    ASSERT_TRUE(IsFontReady(withCyrillic)) << kFontPath;
    ASSERT_TRUE(IsFontReady(asciiOnly));
    EXPECT_EQ(withCyrillic.glyphCount, 7);
    EXPECT_EQ(asciiOnly.glyphCount, 95);
    EXPECT_EQ(withCyrillic.baseSize, 16);

    const float cyrillicWidth = MeasureTextEx(withCyrillic, "Кнопка", 16.0f, 0.0f).x;
    EXPECT_NE(cyrillicWidth, MeasureTextEx(withCyrillic, "??????", 16.0f, 0.0f).x);
    // Without Cyrillic glyphs, each of the six letters measures as '?', matching six question
    // marks.
    EXPECT_EQ(MeasureTextEx(asciiOnly, "Кнопка", 16.0f, 0.0f).x, MeasureTextEx(asciiOnly, "??????", 16.0f, 0.0f).x);

    DrawTextEx(withCyrillic, "Кнопка", {2.0f, 20.0f}, 16.0f, 0.0f, WHITE);
    const auto [first, last] = InkColumns();
    EXPECT_GE(first, 2);
    EXPECT_GT(last - first, static_cast<int>(cyrillicWidth) / 2) << "the word was not drawn";
    // One extra column allows for the width being cut to an int.
    EXPECT_LE(last, 2 + static_cast<int>(cyrillicWidth) + 1);
    UnloadFont(withCyrillic);
    UnloadFont(asciiOnly);
}

TEST_F(Text, ACodepointListWithoutACountMeansAscii)
{
    const std::vector<int> shortList = Codepoints(U"Кн");
    // The list is not null, but a count of 0 still gives the ASCII set from ' ' to '~'.
    const Font font = LoadFontEx(kFontPath.c_str(), 12, shortList.data(), 0);
    EXPECT_EQ(font.glyphCount, 95);
    EXPECT_EQ(font.glyphs[0].value, ' ');
    EXPECT_EQ(font.glyphs[94].value, '~');
    UnloadFont(font);
}

TEST_F(Text, UnloadingTheDefaultFontLeavesItWorking)
{
    // Unloading the default font does not stop text from drawing afterwards.
    UnloadFont(GetFontDefault());
    DrawText("HHH", 4, 4, 20, WHITE);
    EXPECT_GE(InkColumns().first, 4);
}

using TextErrors = HeadlessWindow;

// Each bad load gives texture id 0 and a font that is not ready. UnloadFont is also called on such
// a font, and drawing with an empty Font{} falls back to the default font.
TEST_F(TextErrors, FailedFontLoadsGiveAnEmptyFontThatDrawsWithTheDefault)
{
    const std::string notAFont = std::string(GLOAMREACH_SOURCE_DIR) + "/CMakeLists.txt";
    const struct
    {
        const char* name;
        std::string path;
        int size;
        int count;
    } cases[] = {{"missing file", "no/such/font.ttf", 16, 0},
                 {"not a font", notAFont, 16, 0},
                 {"size zero", kFontPath, 0, 0},
                 {"absurd size", kFontPath, 100000, 0},
                 {"absurd glyph count", kFontPath, 16, 1 << 30}};
    for (const auto& c : cases)
    {
        const Font font = LoadFontEx(c.path.c_str(), c.size, nullptr, c.count);
        EXPECT_EQ(font.texture.id, 0u) << c.name;
        EXPECT_FALSE(IsFontReady(font)) << c.name;
        UnloadFont(font);
    }
    DrawTextEx(Font{}, "HHH", {4.0f, 4.0f}, 20.0f, 2.0f, WHITE);
    EXPECT_GE(InkColumns().first, 4);
}

// TextFormat returns pointers into four buffers used in turn. first and second survive two more
// calls, and the fifth call writes over first.
TEST(TextFormat, FormatsIntoARingOfFourBuffers)
{
    const char* first = TextFormat("%d-%s", 7, "x");
    const char* second = TextFormat("%2i FPS", 5);
    TextFormat("c");
    TextFormat("d");
    EXPECT_STREQ(first, "7-x");
    EXPECT_STREQ(second, " 5 FPS");
    TextFormat("e");
    EXPECT_STREQ(first, "e") << "the fifth call reuses the first buffer";

    // Longer output is cut to 1023 characters, and the last three become "...".
    const std::string longText(5000, 'a');
    const std::string cut = TextFormat("%s", longText.c_str());
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
}
