// default_font.cpp: the compiled-in font, built into an atlas texture when the window opens.
// Its glyphs live in default_font_data.cpp, stored oversampled and anti-aliased; the Font's sizes, rectangles and
// advances stay in font pixels, so measurements match the classic 10-pixel font exactly. text.cpp scales the
// source rectangles into the atlas (AtlasPixelsPerFontPixel) and draws and measures the text.
#include "platform/core.h"
#include "platform/default_font_data.h"
#include "platform/sdl_context.h"

#include <array>

namespace
{

using platform_detail::kDefaultFontGlyphCount;
using platform_detail::kDefaultFontHeight;
using platform_detail::kDefaultFontOversampling;

constexpr int kAtlasWidth = 128; // font pixels; the texture is kDefaultFontOversampling times wider
constexpr int kGlyphGap = 1;     // empty font pixels around every glyph, so filtered glyphs never pick up a neighbour

struct DefaultFont
{
    Font font{};
    std::array<Rectangle, kDefaultFontGlyphCount> recs{};
    std::array<GlyphInfo, kDefaultFontGlyphCount> glyphs{};
};

DefaultFont& GetDefaultFontStorage()
{
    static DefaultFont storage;
    return storage;
}

// Lays the glyphs out in rows, in font pixels, and returns the atlas height that holds them.
int LayOutGlyphs(DefaultFont& storage)
{
    int x = kGlyphGap;
    int y = kGlyphGap;
    for (int i = 0; i < kDefaultFontGlyphCount; ++i)
    {
        const int width = platform_detail::kDefaultFontGlyphs[static_cast<std::size_t>(i)].width;
        if (x + width + kGlyphGap > kAtlasWidth)
        {
            x = kGlyphGap;
            y += kDefaultFontHeight + kGlyphGap;
        }
        storage.recs[static_cast<std::size_t>(i)] = {static_cast<float>(x), static_cast<float>(y),
                                                     static_cast<float>(width), static_cast<float>(kDefaultFontHeight)};
        storage.glyphs[static_cast<std::size_t>(i)] = {platform_detail::kDefaultFontFirst + i, 0, 0, 0};
        x += width + kGlyphGap;
    }
    return y + kDefaultFontHeight + kGlyphGap;
}

// White ink whose alpha is the glyph's coverage, so the tint colours it.
void PaintGlyph(Image& atlas, const platform_detail::DefaultGlyph& glyph, const Rectangle& rec)
{
    const int columns = glyph.width * kDefaultFontOversampling;
    const int rows = kDefaultFontHeight * kDefaultFontOversampling;
    const int left = static_cast<int>(rec.x) * kDefaultFontOversampling;
    const int top = static_cast<int>(rec.y) * kDefaultFontOversampling;
    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            const unsigned char coverage =
                platform_detail::kDefaultFontCoverage[glyph.offset + static_cast<std::size_t>(y * columns + x)];
            if (coverage != 0) ImageDrawPixel(&atlas, left + x, top + y, Color{255, 255, 255, coverage});
        }
    }
}

} // namespace

namespace platform_detail
{

void LoadDefaultFont()
{
    DefaultFont& storage = GetDefaultFontStorage();
    const int height = LayOutGlyphs(storage);
    Image atlas = GenImageColor(kAtlasWidth * kDefaultFontOversampling, height * kDefaultFontOversampling,
                                Color{255, 255, 255, 0});
    for (std::size_t i = 0; i < storage.recs.size(); ++i) PaintGlyph(atlas, kDefaultFontGlyphs[i], storage.recs[i]);
    const Texture2D texture = LoadTextureFromImage(atlas);
    UnloadImage(atlas);
    // Glyphs are drawn smaller than they are stored; filtering averages them down instead of dropping pixels.
    if (SDL_Texture* sdlTexture = FindTexture(texture.id)) SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
    storage.font = {kDefaultFontHeight, kDefaultFontGlyphCount, 0, texture, storage.recs.data(), storage.glyphs.data()};
}

void UnloadDefaultFont()
{
    DefaultFont& storage = GetDefaultFontStorage();
    UnloadTexture(storage.font.texture);
    storage.font.texture = {};
}

bool IsDefaultFont(const Font& font)
{
    return font.recs == GetDefaultFontStorage().recs.data();
}

float AtlasPixelsPerFontPixel(const Font& font)
{
    return IsDefaultFont(font) ? static_cast<float>(kDefaultFontOversampling) : 1.0f;
}

} // namespace platform_detail

Font GetFontDefault()
{
    return GetDefaultFontStorage().font;
}
