// The compiled-in font: the classic 10-pixel metrics, complete glyph data and legible shapes at the sizes the
// game draws its overlay in.
#include "headless_window.h"
#include "platform/default_font_data.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using platform_detail::kDefaultFontCoverage;
using platform_detail::kDefaultFontFirst;
using platform_detail::kDefaultFontGlyphCount;
using platform_detail::kDefaultFontGlyphs;
using platform_detail::kDefaultFontHeight;
using platform_detail::kDefaultFontOversampling;

constexpr int kOverlaySizes[] = {18, 20, 24};
constexpr int kSolid = 192; // a channel at least this bright is ink, not a filtered fringe

bool IsLit(const Image& screen, int x, int y)
{
    return GetImageColor(screen, x, y).r >= kSolid;
}

// Maximal runs of lit pixels along row y of the screen.
int InkRuns(const Image& screen, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < screen.width; ++x)
    {
        const bool lit = IsLit(screen, x, y);
        if (lit && !inside) ++runs;
        inside = lit;
    }
    return runs;
}

struct InkBox
{
    int left = -1; // -1: no pixel drawn at all
    int top = -1;
    int right = -1;
    int bottom = -1;
    bool solid = false; // some pixel is fully inked, not only a faint smear
};

InkBox FindInk(const Image& screen)
{
    InkBox box;
    for (int y = 0; y < screen.height; ++y)
    {
        for (int x = 0; x < screen.width; ++x)
        {
            if (GetImageColor(screen, x, y) == BLACK) continue;
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.top = box.top < 0 ? y : box.top;
            box.right = std::max(box.right, x);
            box.bottom = y;
            box.solid = box.solid || IsLit(screen, x, y);
        }
    }
    return box;
}

} // namespace

TEST(DefaultFontData, GlyphsTileTheCoverageAndOnlySpaceIsBlank)
{
    std::size_t offset = 0;
    for (int i = 0; i < kDefaultFontGlyphCount; ++i)
    {
        const char c = static_cast<char>(kDefaultFontFirst + i);
        const platform_detail::DefaultGlyph& glyph = kDefaultFontGlyphs[static_cast<std::size_t>(i)];
        const auto size = static_cast<std::size_t>(glyph.width * kDefaultFontOversampling * kDefaultFontHeight *
                                                   kDefaultFontOversampling);
        ASSERT_EQ(glyph.offset, offset) << '\'' << c << '\'';
        ASSERT_LE(offset + size, kDefaultFontCoverage.size()) << '\'' << c << '\'';
        const auto first = kDefaultFontCoverage.begin() + static_cast<std::ptrdiff_t>(offset);
        const bool inked = std::any_of(first, first + static_cast<std::ptrdiff_t>(size), [](auto v) { return v > 0; });
        EXPECT_EQ(inked, c != ' ') << '\'' << c << '\'';
        offset += size;
    }
    EXPECT_EQ(offset, kDefaultFontCoverage.size()) << "coverage left over after the last glyph";
}

TEST(DefaultFontData, CurvesAreAntiAliased)
{
    const platform_detail::DefaultGlyph& o = kDefaultFontGlyphs['o' - kDefaultFontFirst];
    const auto first = kDefaultFontCoverage.begin() + static_cast<std::ptrdiff_t>(o.offset);
    const auto last = first + o.width * kDefaultFontOversampling * kDefaultFontHeight * kDefaultFontOversampling;
    EXPECT_TRUE(std::any_of(first, last, [](auto v) { return v > 0 && v < 255; })) << "'o' has no soft edge";
}

using DefaultFont = HeadlessWindow;

// raylib's width table: every text measurement of the game depends on it.
TEST_F(DefaultFont, KeepsTheClassicWidths)
{
    const struct
    {
        std::string glyphs;
        int width;
    } classes[] = {{"!.:;i|", 1},   {"',1[]jl`", 2}, {" ()<>I^{}", 3}, {"\"-=ft~", 4}, {"#&?ABCDEFGHKNOPQRSUXYZ", 6},
                   {"%/@MTVW\\", 7}};
    EXPECT_EQ(GetFontDefault().baseSize, 10);
    for (int code = kDefaultFontFirst; code < kDefaultFontFirst + kDefaultFontGlyphCount; ++code)
    {
        const std::string text(1, static_cast<char>(code));
        int expected = 5;
        for (const auto& widthClass : classes)
            if (widthClass.glyphs.find(text[0]) != std::string::npos) expected = widthClass.width;
        EXPECT_EQ(MeasureText(text.c_str(), 10), expected) << '\'' << text << '\'';
    }
}

// Each glyph draws solid ink, and only inside its own cell: its measured width and the font size's height.
TEST_F(DefaultFont, EveryGlyphInksInsideItsCellAtOverlaySizes)
{
    constexpr int kLeft = 8;
    constexpr int kTop = 8;
    for (const int size : kOverlaySizes)
    {
        for (int code = kDefaultFontFirst + 1; code < kDefaultFontFirst + kDefaultFontGlyphCount; ++code)
        {
            const std::string text(1, static_cast<char>(code));
            ClearBackground(BLACK);
            DrawText(text.c_str(), kLeft, kTop, size, WHITE);
            const Image screen = LoadImageFromScreen();
            const InkBox ink = FindInk(screen);
            UnloadImage(screen);
            const auto width = static_cast<int>(
                std::ceil(MeasureTextEx(GetFontDefault(), text.c_str(), static_cast<float>(size), 0.0f).x));
            ASSERT_TRUE(ink.solid) << '\'' << text << "' at " << size << " left no solid ink";
            EXPECT_GE(ink.left, kLeft) << '\'' << text << "' at " << size;
            EXPECT_LT(ink.right, kLeft + width) << '\'' << text << "' at " << size;
            EXPECT_GE(ink.top, kTop) << '\'' << text << "' at " << size;
            EXPECT_LT(ink.bottom, kTop + size) << '\'' << text << "' at " << size;
        }
    }
}

// Across the x-height, 'm' shows three separate stems, so "move" never reads as "nove".
TEST_F(DefaultFont, StemsStaySeparateAtOverlaySizes)
{
    const struct
    {
        const char* glyph;
        int stems;
    } cases[] = {{"m", 3}, {"n", 2}, {"H", 2}, {"w", 2}, {"l", 1}};
    constexpr int kTop = 4;
    for (const int size : kOverlaySizes)
    {
        for (const auto& c : cases)
        {
            ClearBackground(BLACK);
            DrawText(c.glyph, 4, kTop, size, WHITE);
            const Image screen = LoadImageFromScreen();
            const int row = kTop + 6 * size / kDefaultFontHeight; // between the x-height and the baseline
            EXPECT_EQ(InkRuns(screen, row), c.stems) << '\'' << c.glyph << "' at " << size;
            UnloadImage(screen);
        }
    }
}
