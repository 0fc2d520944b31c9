// The compiled-in font: the classic 10-pixel metrics, complete glyph data and legible shapes at the sizes the
// game draws its overlay in.
#include "headless_window.h"
#include "platform/default_font_data.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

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

// The pixels a glyph drew, cut to its ink: two glyphs look alike when these are equal.
struct GlyphPicture
{
    InkBox box;
    std::vector<int> levels; // red channel, row by row inside the box
};

GlyphPicture CutOut(const Image& screen, InkBox box)
{
    GlyphPicture picture{box, {}};
    for (int y = box.top; box.left >= 0 && y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) picture.levels.push_back(GetImageColor(screen, x, y).r);
    return picture;
}

bool SameShape(const GlyphPicture& a, const GlyphPicture& b)
{
    return a.box.right - a.box.left == b.box.right - b.box.left &&
           a.box.bottom - a.box.top == b.box.bottom - b.box.top && a.levels == b.levels;
}

GlyphPicture DrawAlone(const std::string& glyph, Vector2 pen, int size)
{
    ClearBackground(BLACK);
    DrawTextEx(GetFontDefault(), glyph.c_str(), pen, static_cast<float>(size), 0.0f, WHITE);
    const Image screen = LoadImageFromScreen();
    GlyphPicture picture = CutOut(screen, FindInk(screen));
    UnloadImage(screen);
    return picture;
}

// Every glyph leaves ink at every size text is drawn in, and the same ink wherever its pen stands between pixels:
// a one-pixel glyph ('i', '.', ':') that shrank to a single pixel column at some pen positions vanished from lines.
TEST_F(DefaultFont, EveryGlyphLeavesTheSameInkWhereverItsPenStands)
{
    constexpr float kPhases[] = {0.25f, 0.5f, 0.75f};
    constexpr int kInk = 128; // at least half the text colour
    std::vector<std::string> faults;
    for (int size = 10; size <= 40; ++size)
    {
        for (int code = kDefaultFontFirst + 1; code < kDefaultFontFirst + kDefaultFontGlyphCount; ++code)
        {
            const std::string glyph(1, static_cast<char>(code));
            const std::string where = "'" + glyph + "' at size " + std::to_string(size);
            const GlyphPicture onPixel = DrawAlone(glyph, {8.0f, 8.0f}, size);
            if (onPixel.levels.empty() || *std::max_element(onPixel.levels.begin(), onPixel.levels.end()) < kInk)
                faults.push_back(where + " leaves no ink");
            for (const float phase : kPhases)
            {
                if (!SameShape(DrawAlone(glyph, {8.0f + phase, 8.0f}, size), onPixel))
                    faults.push_back(where + " changes shape " + std::to_string(phase).substr(0, 4) + " pixels on");
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

class DefaultFontLine : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(800, 60, "overlay lines");
        ASSERT_TRUE(IsWindowReady());
        BeginDrawing();
    }
    void TearDown() override
    {
        EndDrawing();
        CloseWindow();
    }
};

// The overlay's lines read as written: each glyph in them is drawn just as it is on its own, none lost or thinned.
TEST_F(DefaultFontLine, OverlayLinesShowEveryGlyphWhole)
{
    const std::pair<const char*, int> lines[] = {
        {"WASD move", 24},
        {"LEFT_SHIFT dash", 24},
        {"Audio files: assets/audio/bgm_dog_world.ogg, dash.wav, footstep.wav", 18},
        {"RU gui font: loaded", 18},
        {"RU gui font: default fallback", 18},
        {"Loaded map: assets/maps/map.tmx", 20},
        {"Map tiles: 40x30 | layers: 7 | tilesets: 3", 20},
    };
    constexpr int kX = 20;
    constexpr int kY = 10;
    for (const auto& [line, size] : lines)
    {
        ClearBackground(BLACK);
        DrawText(line, kX, kY, size, WHITE);
        const Image screen = LoadImageFromScreen();
        const float scale = static_cast<float>(size) / kDefaultFontHeight;
        float pen = kX;
        for (const char* c = line; *c != '\0'; ++c)
        {
            const std::string glyph(1, *c);
            const float width = MeasureTextEx(GetFontDefault(), glyph.c_str(), static_cast<float>(size), 0.0f).x;
            const int left = static_cast<int>(std::round(pen));
            const InkBox cell{left, kY, left + static_cast<int>(std::round(width)) - 1,
                              kY + static_cast<int>(std::round(kDefaultFontHeight * scale)) - 1};
            pen += width + static_cast<float>(size / 10);
            if (*c == ' ') continue;
            ClearBackground(BLACK);
            DrawText(glyph.c_str(), left, kY, size, WHITE);
            const Image aloneScreen = LoadImageFromScreen();
            const GlyphPicture alone = CutOut(aloneScreen, cell);
            UnloadImage(aloneScreen);
            const std::string where = "'" + glyph + "' in \"" + std::string(line) + "\"";
            EXPECT_EQ(CutOut(screen, cell).levels, alone.levels) << where << " differs from the glyph on its own";
            EXPECT_GE(*std::max_element(alone.levels.begin(), alone.levels.end()), 128) << where << " left no ink";
        }
        UnloadImage(screen);
    }
}
