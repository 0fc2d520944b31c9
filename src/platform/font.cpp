// font.cpp: loading a TrueType font's chosen code points into one atlas texture (SDL2_ttf), and unloading it.
// The glyphs are laid out in rows; text.cpp draws and measures with the result.
#include "platform/core.h"
#include "platform/font_faces.h"
#include "platform/glyph_raster.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace platform_detail;

namespace
{

constexpr int kMaxFontSize = 1024;
constexpr int kMaxGlyphs = 65536;
constexpr int kMaxAtlasSide = 4096; // 64 MiB of RGBA at most
constexpr int kGlyphPadding = 1;    // transparent border around each glyph, drawn with it
constexpr int kAsciiFirst = 32;
constexpr int kAsciiCount = 95;

// Reports why a font could not be loaded and gives the empty font, which text drawing replaces by the default one.
Font FailToLoad(const char* fileName, const char* reason)
{
    std::fprintf(stderr, "WARNING: FONT: %s: %s\n", fileName, reason);
    return {};
}

// Without a count the list cannot be read safely, so it stands for printable ASCII, as a null list does.
std::vector<int> RequestedCodepoints(const int* codepoints, int count)
{
    if (codepoints != nullptr && count > 0) return {codepoints, codepoints + count};
    std::vector<int> ascii(static_cast<std::size_t>(count > 0 ? count : kAsciiCount));
    for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = kAsciiFirst + static_cast<int>(i);
    return ascii;
}

// Glyphs are scaled so that ascent plus descent spans fontSize pixels, which SDL_ttf's point size does not promise.
TtfFontPtr OpenSized(const char* fileName, int fontSize)
{
    TtfFontPtr font(TTF_OpenFont(fileName, fontSize));
    if (font == nullptr) return nullptr;
    const int height = TTF_FontAscent(font.get()) - TTF_FontDescent(font.get());
    if (height <= 0 || height == fontSize) return font;
    const long scaled = std::lround(static_cast<double>(fontSize) * fontSize / height);
    TTF_SetFontSize(font.get(), static_cast<int>(std::max(1L, scaled)));
    return font;
}

struct AtlasLayout
{
    int width = 0;
    int height = 0;
    std::vector<Rectangle> recs;
};

// Rows of glyphs, each with its padding on every side; the atlas grows in height until everything fits.
AtlasLayout LayOutAtlas(const std::vector<RasterGlyph>& glyphs, int rowHeight)
{
    long area = 0;
    for (const RasterGlyph& glyph : glyphs)
        if (glyph.pixels != nullptr)
            area += static_cast<long>(glyph.pixels->w + 2 * kGlyphPadding) * (rowHeight + 2 * kGlyphPadding);
    int side = 64;
    while (side < kMaxAtlasSide && static_cast<long>(side) * side < area * 5 / 4) side *= 2;

    AtlasLayout layout{side, 0, {}};
    int x = 0, y = 0, lineHeight = 0;
    for (const RasterGlyph& glyph : glyphs)
    {
        if (glyph.pixels == nullptr)
        {
            layout.recs.push_back({});
            continue;
        }
        const int cellWidth = glyph.pixels->w + 2 * kGlyphPadding;
        const int cellHeight = glyph.pixels->h + 2 * kGlyphPadding;
        if (cellWidth > side) return {};
        if (x + cellWidth > side)
        {
            x = 0;
            y += lineHeight;
            lineHeight = 0;
        }
        layout.recs.push_back({static_cast<float>(x + kGlyphPadding), static_cast<float>(y + kGlyphPadding),
                               static_cast<float>(glyph.pixels->w), static_cast<float>(glyph.pixels->h)});
        x += cellWidth;
        lineHeight = std::max(lineHeight, cellHeight);
    }
    layout.height = y + lineHeight;
    if (layout.height > kMaxAtlasSide) return {};
    layout.height = std::max(layout.height, 1);
    return layout;
}

Texture2D BuildAtlasTexture(const std::vector<RasterGlyph>& glyphs, const AtlasLayout& layout)
{
    const SurfacePtr atlas(SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_RGBA32));
    if (atlas == nullptr) return {};
    SDL_FillRect(atlas.get(), nullptr, SDL_MapRGBA(atlas->format, 255, 255, 255, 0));
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        if (glyphs[i].pixels == nullptr) continue;
        SDL_Rect target{static_cast<int>(layout.recs[i].x), static_cast<int>(layout.recs[i].y), 0, 0};
        SDL_SetSurfaceBlendMode(glyphs[i].pixels.get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(glyphs[i].pixels.get(), nullptr, atlas.get(), &target);
    }
    const Image image{atlas->pixels, atlas->w, atlas->h, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    return LoadTextureFromImage(image);
}

Font PackFont(std::vector<RasterGlyph>& glyphs, int fontSize)
{
    const AtlasLayout layout = LayOutAtlas(glyphs, fontSize);
    if (layout.width == 0) return {};
    const Texture2D texture = BuildAtlasTexture(glyphs, layout);
    if (texture.id == 0) return {};
    Font font{fontSize, static_cast<int>(glyphs.size()), kGlyphPadding,
              texture,  new Rectangle[glyphs.size()],    new GlyphInfo[glyphs.size()]};
    std::copy(layout.recs.begin(), layout.recs.end(), font.recs);
    for (std::size_t i = 0; i < glyphs.size(); ++i) font.glyphs[i] = glyphs[i].info;
    return font;
}

// Rasterises the code points and packs them into one atlas; `name` names the font in a warning.
Font PackCodepoints(TTF_Font* ttf, const char* name, int fontSize, const int* codepoints, int codepointCount)
{
    std::vector<RasterGlyph> glyphs;
    long pixels = 0; // stops rasterising once the glyphs could no longer share one atlas
    for (const int codepoint : RequestedCodepoints(codepoints, codepointCount))
    {
        glyphs.push_back(RasteriseGlyph(ttf, codepoint));
        const SDL_Surface* image = glyphs.back().pixels.get();
        if (image != nullptr) pixels += static_cast<long>(image->w) * image->h;
        if (pixels > static_cast<long>(kMaxAtlasSide) * kMaxAtlasSide)
            return FailToLoad(name, "the glyphs do not fit in one atlas texture");
    }
    const Font font = PackFont(glyphs, fontSize);
    if (font.texture.id == 0) return FailToLoad(name, "the glyphs do not fit in one atlas texture");
    return font;
}

} // namespace

Font LoadFontEx(const char* fileName, int fontSize, const int* codepoints, int codepointCount)
{
    if (fileName == nullptr) return {};
    if (!IsWindowReady()) return FailToLoad(fileName, "cannot load a font before InitWindow");
    if (fontSize <= 0 || fontSize > kMaxFontSize) return FailToLoad(fileName, "font size out of range");
    if (codepointCount > kMaxGlyphs) return FailToLoad(fileName, "too many code points");
    if (!EnsureTtf()) return FailToLoad(fileName, TTF_GetError());
    const TtfFontPtr ttf = OpenSized(fileName, fontSize);
    if (ttf == nullptr) return FailToLoad(fileName, TTF_GetError());
    return PackCodepoints(ttf.get(), fileName, fontSize, codepoints, codepointCount);
}

namespace platform_detail
{

Font LoadFontFromFace(int face, int fontSize, const int* codepoints, int codepointCount)
{
    const TtfFontPtr ttf = OpenFace(face, EmForLineHeight(face, static_cast<float>(fontSize)));
    if (ttf == nullptr) return FailToLoad("compiled-in font", TTF_GetError());
    return PackCodepoints(ttf.get(), "compiled-in font", fontSize, codepoints, codepointCount);
}

} // namespace platform_detail

void UnloadFont(Font font)
{
    if (IsDefaultFont(font)) return; // the default font lives until CloseWindow
    UnloadTexture(font.texture);
    delete[] font.recs;
    delete[] font.glyphs;
}

bool IsFontReady(Font font)
{
    return font.texture.id != 0 && font.glyphs != nullptr && font.recs != nullptr;
}
