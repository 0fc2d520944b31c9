// make_default_font.cpp: writes src/platform/default_font_data.cpp, the compiled-in font, from TrueType fonts
// (DejaVu Sans Bold, with DejaVu Sans for the dotted punctuation, by default). Each glyph is rendered large and
// anti-aliased, fitted to its fixed width and averaged down to the oversampled resolution the atlas stores.
// Usage: make_default_font OUTPUT.cpp [BOLD.ttf REGULAR.ttf]
#include "platform/default_font_data.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using platform_detail::kDefaultFontFirst;
using platform_detail::kDefaultFontGlyphCount;
using platform_detail::kDefaultFontHeight;
using platform_detail::kDefaultFontOversampling;

constexpr int kSupersampling = 4;                                // rendered pixels averaged into one stored pixel
constexpr int kUnit = kDefaultFontOversampling * kSupersampling; // rendered pixels per font pixel
// Capitals span font rows 0.8 to 7.8, as in the classic 10-pixel font; descenders then just fit above row 10.
constexpr double kCapHeight = 6.8;
constexpr double kBaseline = 7.8;
constexpr int kProbeSize = 100;
constexpr double kOneFootHeight = 1.5; // font pixels above the baseline that hold the foot of '1'
constexpr double kSlashWidth = 5.0;    // font pixels the slashes spread over, of their 7

// Every glyph's width in font pixels: the layout every text measurement of the game depends on.
int TargetWidth(char c)
{
    static const std::string one = "!.:;i|", two = "',1[]jl`", three = " ()<>I^{}", four = "\"-=ft~",
                             six = "#&?ABCDEFGHKNOPQRSUXYZ", seven = "%/@MTVW\\";
    if (one.find(c) != std::string::npos) return 1;
    if (two.find(c) != std::string::npos) return 2;
    if (three.find(c) != std::string::npos) return 3;
    if (four.find(c) != std::string::npos) return 4;
    if (six.find(c) != std::string::npos) return 6;
    if (seven.find(c) != std::string::npos) return 7;
    return 5;
}

// Coverage of one rendered glyph, 0..1, with the baseline `ascent` rows from the top.
struct Rendered
{
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<float> coverage;

    float At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
        return coverage[static_cast<std::size_t>(y * width + x)];
    }
};

Rendered RenderGlyph(TTF_Font* font, char c)
{
    Rendered rendered;
    rendered.ascent = TTF_FontAscent(font);
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    if (glyph == nullptr) return rendered;
    rendered.width = glyph->w;
    rendered.height = glyph->h;
    rendered.coverage.resize(static_cast<std::size_t>(glyph->w * glyph->h));
    SDL_LockSurface(glyph);
    for (int y = 0; y < glyph->h; ++y)
    {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyph->pixels) + y * glyph->pitch);
        for (int x = 0; x < glyph->w; ++x)
        {
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(row[x], glyph->format, &r, &g, &b, &a);
            rendered.coverage[static_cast<std::size_t>(y * glyph->w + x)] = static_cast<float>(a) / 255.0f;
        }
    }
    SDL_UnlockSurface(glyph);
    SDL_FreeSurface(glyph);
    return rendered;
}

struct InkColumns
{
    int left = 0;
    int width = 0; // 0 for a blank glyph
};

InkColumns FindInkColumns(const Rendered& glyph)
{
    int left = glyph.width;
    int right = -1;
    for (int y = 0; y < glyph.height; ++y)
    {
        for (int x = 0; x < glyph.width; ++x)
        {
            if (glyph.At(x, y) <= 0.0f) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return right < 0 ? InkColumns{} : InkColumns{left, right - left + 1};
}

// Summed coverage of row y between the fractional columns a and b, counting only the ink columns.
double RowSum(const Rendered& glyph, const InkColumns& ink, int y, double a, double b)
{
    a = std::max(a, static_cast<double>(ink.left));
    b = std::min(b, static_cast<double>(ink.left + ink.width));
    double sum = 0.0;
    for (int x = static_cast<int>(std::floor(a)); x < static_cast<int>(std::ceil(b)); ++x)
    {
        const double overlap = std::min(b, x + 1.0) - std::max(a, static_cast<double>(x));
        sum += overlap * glyph.At(x, y);
    }
    return sum;
}

// A 2-pixel '1' cannot carry a foot: with it, it reads as 'l'; without it, flag and stem still say "one". The stem
// runs on down where the foot was.
void RemoveFoot(Rendered& glyph)
{
    const int footTop = glyph.ascent - static_cast<int>(std::lround(kOneFootHeight * kUnit));
    if (footTop <= 0 || glyph.ascent > glyph.height) return;
    const auto rowStart = [&glyph](int y) {
        return glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y * glyph.width);
    };
    for (int y = footTop; y < glyph.ascent; ++y) std::copy(rowStart(footTop - 1), rowStart(footTop), rowStart(y));
}

// The rendered width the ink is fitted into: the whole cell at most, and more than its own width only for the
// slashes, whose wide cells would otherwise leave gaps that read as spaces around them.
double FittedWidth(char c, int inkWidth, int cellWidth)
{
    if (c == '/' || c == '\\') return kSlashWidth * kUnit;
    return std::min(inkWidth, cellWidth);
}

// Averages the rendered glyph down to the stored resolution, fitted to `width` font pixels: squeezed when wider, so
// no stroke is lost, and centred.
std::vector<std::uint8_t> FitGlyph(const Rendered& glyph, char c, int width)
{
    const int columns = width * kDefaultFontOversampling;
    const int rows = kDefaultFontHeight * kDefaultFontOversampling;
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(columns * rows), 0);
    const InkColumns ink = FindInkColumns(glyph);
    if (ink.width == 0) return stored;
    const int cellWidth = width * kUnit;
    const double fitted = FittedWidth(c, ink.width, cellWidth);
    const double squeeze = ink.width / fitted;
    const double margin = std::round((cellWidth - fitted) / 2.0);
    const int firstRow = glyph.ascent - static_cast<int>(std::lround(kBaseline * kUnit));
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const double a = ink.left + (column * kSupersampling - margin) * squeeze;
            const double b = ink.left + ((column + 1) * kSupersampling - margin) * squeeze;
            double sum = 0.0;
            for (int y = 0; y < kSupersampling; ++y)
                sum += RowSum(glyph, ink, firstRow + row * kSupersampling + y, a, b);
            const double mean = sum / ((b - a) * kSupersampling);
            stored[static_cast<std::size_t>(row * columns + column)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(mean, 0.0, 1.0) * 255.0));
        }
    }
    return stored;
}

struct Glyph
{
    int width = 0;
    std::vector<std::uint8_t> coverage;
};

void WriteGlyphCoverage(std::FILE* out, const Glyph& glyph, char c)
{
    const int columns = glyph.width * kDefaultFontOversampling;
    std::fprintf(out, "    // '%c'\n", c);
    for (std::size_t i = 0; i < glyph.coverage.size(); ++i)
    {
        const bool rowStart = i % static_cast<std::size_t>(columns) == 0;
        const bool rowEnd = (i + 1) % static_cast<std::size_t>(columns) == 0;
        std::fprintf(out, "%s%d,%s", rowStart ? "    " : "", glyph.coverage[i], rowEnd ? "\n" : " ");
    }
}

void WriteSource(std::FILE* out, const std::vector<Glyph>& glyphs)
{
    std::size_t total = 0;
    for (const Glyph& glyph : glyphs) total += glyph.coverage.size();
    std::fprintf(out, "// Generated by tools/make_default_font.cpp; do not edit.\n");
    std::fprintf(out, "// clang-format off\n");
    std::fprintf(out, "#include \"platform/default_font_data.h\"\n\nnamespace platform_detail\n{\n\n");
    std::fprintf(out, "const std::array<DefaultGlyph, kDefaultFontGlyphCount> kDefaultFontGlyphs{{\n");
    std::size_t offset = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        std::fprintf(out, "    {%d, %zu}, // '%c'\n", glyphs[i].width, offset,
                     static_cast<char>(kDefaultFontFirst + static_cast<int>(i)));
        offset += glyphs[i].coverage.size();
    }
    std::fprintf(out, "}};\n\nnamespace\n{\n\nconstexpr std::array<std::uint8_t, %zu> kCoverage{{\n", total);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        WriteGlyphCoverage(out, glyphs[i], static_cast<char>(kDefaultFontFirst + static_cast<int>(i)));
    std::fprintf(out, "}};\n\n} // namespace\n\n");
    std::fprintf(out, "const std::span<const std::uint8_t> kDefaultFontCoverage{kCoverage};\n\n");
    std::fprintf(out, "} // namespace platform_detail\n");
}

// Sizes the font so its capitals are kCapHeight font pixels tall at the rendered resolution.
bool SizeForCapHeight(TTF_Font* font)
{
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, 'H', &minX, &maxX, &minY, &maxY, &advance) != 0 || maxY <= 0) return false;
    const double size = kProbeSize * kCapHeight * kUnit / maxY;
    return TTF_SetFontSize(font, static_cast<int>(std::lround(size))) == 0;
}

// The bold face squeezes dots into 1-pixel cells as tall bars; the regular face's dots stay round.
bool UsesRegularFace(char c)
{
    return std::string_view(".:;!").find(c) != std::string_view::npos;
}

std::vector<Glyph> MakeGlyphs(TTF_Font* bold, TTF_Font* regular)
{
    std::vector<Glyph> glyphs;
    for (int i = 0; i < kDefaultFontGlyphCount; ++i)
    {
        const char c = static_cast<char>(kDefaultFontFirst + i);
        const int width = TargetWidth(c);
        Rendered rendered = RenderGlyph(UsesRegularFace(c) ? regular : bold, c);
        if (c == '1') RemoveFoot(rendered);
        glyphs.push_back({width, FitGlyph(rendered, c, width)});
    }
    return glyphs;
}

// Opens a face sized so its capitals are kCapHeight font pixels tall; null (reported) on failure.
TTF_Font* OpenFace(const char* path)
{
    TTF_Font* font = TTF_OpenFont(path, kProbeSize);
    if (font == nullptr)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", path, TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_NONE);
    if (SizeForCapHeight(font)) return font;
    std::fprintf(stderr, "cannot size %s: %s\n", path, TTF_GetError());
    TTF_CloseFont(font);
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4)
    {
        std::fprintf(stderr, "usage: make_default_font OUTPUT.cpp [BOLD.ttf REGULAR.ttf]\n");
        return 2;
    }
    const char* boldPath = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* regularPath = argc > 3 ? argv[3] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (TTF_Init() != 0) return 1;
    TTF_Font* bold = OpenFace(boldPath);
    TTF_Font* regular = OpenFace(regularPath);
    if (bold == nullptr || regular == nullptr) return 1;
    const std::vector<Glyph> glyphs = MakeGlyphs(bold, regular);
    TTF_CloseFont(regular);
    TTF_CloseFont(bold);
    TTF_Quit();

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    WriteSource(out, glyphs);
    std::fclose(out);
    return 0;
}
