// default_font.cpp: the compiled-in font, built into an atlas texture when the window opens.
// Its glyph bitmaps live in default_font_data.cpp; drawing and measuring text is text.cpp's job.
#include "platform/core.h"
#include "platform/default_font_data.h"
#include "platform/sdl_context.h"

#include <array>

namespace
{

constexpr int kAtlasSide = 128;
constexpr int kGlyphGap = 1; // transparent pixels around every glyph, so scaled glyphs never pick up a neighbour

struct DefaultFont
{
    Font font{};
    std::array<Rectangle, platform_detail::kDefaultFontGlyphCount> recs{};
    std::array<GlyphInfo, platform_detail::kDefaultFontGlyphCount> glyphs{};
};

DefaultFont& GetDefaultFontStorage()
{
    static DefaultFont storage;
    return storage;
}

void PaintGlyph(Image& atlas, const platform_detail::DefaultGlyphBitmap& bitmap, int left, int top)
{
    for (int y = 0; y < platform_detail::kDefaultFontHeight; ++y)
    {
        for (int x = 0; x < bitmap.width; ++x)
        {
            if ((bitmap.rows[static_cast<std::size_t>(y)] >> x & 1u) != 0)
                ImageDrawPixel(&atlas, left + x, top + y, WHITE);
        }
    }
}

// Lays the glyphs out in rows and records where each one went.
void LayOutGlyphs(DefaultFont& storage, Image& atlas)
{
    int x = kGlyphGap;
    int y = kGlyphGap;
    for (int i = 0; i < platform_detail::kDefaultFontGlyphCount; ++i)
    {
        const platform_detail::DefaultGlyphBitmap& bitmap =
            platform_detail::kDefaultFontGlyphs[static_cast<std::size_t>(i)];
        if (x + bitmap.width + kGlyphGap > kAtlasSide)
        {
            x = kGlyphGap;
            y += platform_detail::kDefaultFontHeight + kGlyphGap;
        }
        PaintGlyph(atlas, bitmap, x, y);
        storage.recs[static_cast<std::size_t>(i)] = {static_cast<float>(x), static_cast<float>(y),
                                                     static_cast<float>(bitmap.width),
                                                     static_cast<float>(platform_detail::kDefaultFontHeight)};
        storage.glyphs[static_cast<std::size_t>(i)] = {platform_detail::kDefaultFontFirst + i, 0, 0, 0};
        x += bitmap.width + kGlyphGap;
    }
}

} // namespace

namespace platform_detail
{

void LoadDefaultFont()
{
    DefaultFont& storage = GetDefaultFontStorage();
    Image atlas = GenImageColor(kAtlasSide, kAtlasSide, Color{255, 255, 255, 0});
    LayOutGlyphs(storage, atlas);
    const Texture2D texture = LoadTextureFromImage(atlas);
    UnloadImage(atlas);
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

} // namespace platform_detail

Font GetFontDefault()
{
    return GetDefaultFontStorage().font;
}
