// The default font, DejaVu Sans drawn from its outlines at each size: sharp, even strokes at the sizes the game
// draws its overlay in, every glyph DejaVu Sans has, a box for the rest, and a bounded glyph cache.
#include "headless_window.h"
#include "platform/glyph_cache.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kFirstPrintable = 33; // '!'
constexpr int kLastPrintable = 126; // '~'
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

using DefaultFont = HeadlessWindow;

// Each glyph draws solid ink, and only about its own cell: its measured width and the font size's height.
TEST_F(DefaultFont, EveryGlyphInksInsideItsCellAtOverlaySizes)
{
    constexpr int kLeft = 8;
    constexpr int kTop = 8;
    for (const int size : kOverlaySizes)
    {
        for (int code = kFirstPrintable; code <= kLastPrintable; ++code)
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
            // A real font's glyphs may overhang their advance a little ('J', 'f', 'Y'), never by much.
            const int overhang = size / 8;
            EXPECT_GE(ink.left, kLeft - overhang) << '\'' << text << "' at " << size;
            EXPECT_LT(ink.right, kLeft + width + overhang) << '\'' << text << "' at " << size;
            EXPECT_GE(ink.top, kTop) << '\'' << text << "' at " << size;
            EXPECT_LE(ink.bottom, kTop + size) << '\'' << text << "' at " << size;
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
    } cases[] = {{"m", 3}, {"n", 2}, {"H", 2}, {"u", 2}, {"l", 1}};
    constexpr int kTop = 4;
    for (const int size : kOverlaySizes)
    {
        for (const auto& c : cases)
        {
            ClearBackground(BLACK);
            DrawText(c.glyph, 4, kTop, size, WHITE);
            const Image screen = LoadImageFromScreen();
            const int row = kTop + 6 * size / 10; // between the x-height and the baseline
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
        for (int code = kFirstPrintable; code <= kLastPrintable; ++code)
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


// A stroke crossing row y: its total ink (the sum of its pixels' coverage, in pixels) and its darkest pixel.
struct Stroke
{
    float weight = 0.0f;
    int peak = 0;
};

// The strokes crossing row y between x0 and x1, left to right.
std::vector<Stroke> StrokesAlong(const Image& screen, int y, int x0, int x1)
{
    std::vector<Stroke> strokes;
    bool inside = false;
    for (int x = x0; x <= x1; ++x)
    {
        const int level = GetImageColor(screen, x, y).r;
        if (level < 32)
        {
            inside = false;
            continue;
        }
        if (!inside) strokes.emplace_back();
        inside = true;
        strokes.back().weight += static_cast<float>(level) / 255.0f;
        strokes.back().peak = std::max(strokes.back().peak, level);
    }
    return strokes;
}

// Drawn from the outlines at the size asked for, every upright stroke reaches full ink and the strokes of a line
// weigh alike: glyphs baked at one size and scaled came out soft, with the 'm' thinner than its neighbours.
TEST_F(DefaultFontLine, StemsAreSolidAndEvenAtOverlaySizes)
{
    for (const int size : kOverlaySizes)
    {
        ClearBackground(BLACK);
        DrawText("WASD move lml", 20, 10, size, WHITE);
        const Image screen = LoadImageFromScreen();
        const int row = 10 + 6 * size / 10; // between the x-height and the baseline
        const int left = 20 + MeasureText("WASD ", size);
        std::vector<Stroke> stems = StrokesAlong(screen, row, left, left + MeasureText("m", size) - 1);
        const int lml = 20 + MeasureText("WASD move ", size);
        const std::vector<Stroke> more = StrokesAlong(screen, row, lml, 20 + MeasureText("WASD move lml", size));
        UnloadImage(screen);
        ASSERT_EQ(stems.size(), 3u) << "'m' at " << size;
        ASSERT_EQ(more.size(), 5u) << "'lml' at " << size;
        stems.insert(stems.end(), more.begin(), more.end());
        float lightest = stems.front().weight;
        float heaviest = stems.front().weight;
        for (const Stroke& stroke : stems)
        {
            EXPECT_EQ(stroke.peak, 255) << "a stroke without full ink at " << size;
            lightest = std::min(lightest, stroke.weight);
            heaviest = std::max(heaviest, stroke.weight);
        }
        EXPECT_GE(lightest, heaviest * 0.7f) << "strokes of unequal weight at " << size;
    }
}

// "world.ogg" must not read as "worldogg": the full stop stands apart from the letters on both sides.
TEST_F(DefaultFontLine, AFullStopStandsApartFromItsNeighbours)
{
    for (const int size : kOverlaySizes)
    {
        ClearBackground(BLACK);
        DrawText("world.ogg", 20, 10, size, WHITE);
        const Image screen = LoadImageFromScreen();
        const int dotLeft = 20 + MeasureText("world", size);
        const int dotRight = 20 + MeasureText("world.", size);
        const int baselineRow = 10 + 7 * size / 10; // through the dot, above the descender of 'g'
        int inked = 0;
        std::vector<bool> column;
        for (int x = dotLeft - 3; x <= dotRight + 2; ++x)
        {
            bool any = false;
            for (int y = 10; y <= baselineRow; ++y) any = any || GetImageColor(screen, x, y).r > 64;
            column.push_back(any);
            inked += any ? 1 : 0;
        }
        UnloadImage(screen);
        // ink of 'd', a gap, the dot, a gap, ink of 'o'
        int runs = 0;
        for (std::size_t i = 0; i < column.size(); ++i) runs += column[i] && (i == 0 || !column[i - 1]) ? 1 : 0;
        EXPECT_EQ(runs, 3) << "'d', '.' and 'o' are not three apart at " << size;
        EXPECT_GT(inked, 0);
    }
}

// Latin-1, Latin Extended-A, Greek and Cyrillic draw their own letters; a code point DejaVu Sans lacks draws a
// hollow box, never nothing and never a question mark.
TEST_F(DefaultFontLine, LettersBeyondAsciiDrawAndMissingOnesShowABox)
{
    const auto draw = [](const char* text) {
        ClearBackground(BLACK);
        DrawText(text, 20, 10, 30, WHITE);
        const Image screen = LoadImageFromScreen();
        const InkBox ink = FindInk(screen);
        GlyphPicture picture = CutOut(screen, ink);
        UnloadImage(screen);
        return picture;
    };
    const GlyphPicture box = draw("\xee\x80\x80"); // U+E000, a private-use code point no font here has
    ASSERT_TRUE(box.box.solid) << "the missing glyph drew nothing";
    const int centreX = (box.box.left + box.box.right) / 2;
    const int centreY = (box.box.top + box.box.bottom) / 2;
    const int width = box.box.right - box.box.left + 1;
    EXPECT_EQ(box.levels[static_cast<std::size_t>((centreY - box.box.top) * width + (centreX - box.box.left))], 0)
        << "the box is hollow";
    EXPECT_FALSE(SameShape(box, draw("?")));
    for (const char* letter : {"é", "ß", "ÿ", "Ā", "ł", "ő", "ž", "Ω", "λ", "Ж", "я", "Ї"})
    {
        const GlyphPicture picture = draw(letter);
        EXPECT_TRUE(picture.box.solid) << letter << " drew nothing";
        EXPECT_FALSE(SameShape(picture, box)) << letter << " drew the missing box";
        EXPECT_FALSE(SameShape(picture, draw("?"))) << letter << " drew a question mark";
    }
}

// Glyphs are cached per size, but a program drawing at ever new sizes keeps a bounded cache and still draws.
TEST_F(DefaultFontLine, TheGlyphCacheStaysBoundedOverManySizes)
{
    for (int size = 8; size <= 400; size += 3) DrawText("Aa", 0, 0, size, WHITE);
    EXPECT_LE(platform_detail::CountGlyphPages(), 48);
    ClearBackground(BLACK);
    DrawText("HHH", 4, 4, 20, WHITE);
    const Image screen = LoadImageFromScreen();
    EXPECT_TRUE(FindInk(screen).solid) << "text no longer draws after the cache dropped sizes";
    UnloadImage(screen);
}
