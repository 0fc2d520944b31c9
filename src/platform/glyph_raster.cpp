// glyph_raster.cpp: renders one glyph with SDL2_ttf and crops it to the pixels that carry ink.
#include "platform/glyph_raster.h"

#include <algorithm>

namespace
{

// The smallest rectangle holding every pixel with any coverage; empty when the glyph has no ink.
SDL_Rect InkBounds(const SDL_Surface* surface)
{
    int left = surface->w, top = surface->h, right = -1, bottom = -1;
    for (int y = 0; y < surface->h; ++y)
    {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
        {
            if ((row[x] & surface->format->Amask) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

namespace platform_detail
{

RasterGlyph RasteriseGlyph(TTF_Font* font, int codepoint)
{
    RasterGlyph glyph;
    glyph.info.value = codepoint;
    const auto character = static_cast<Uint32>(codepoint);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (codepoint < 0 || TTF_GlyphIsProvided32(font, character) == 0) return glyph;
    if (TTF_GlyphMetrics32(font, character, &minX, &maxX, &minY, &maxY, &advance) != 0) return glyph;
    glyph.provided = true;
    glyph.info.advanceX = advance;
    if (codepoint == ' ' || codepoint == '\t') return glyph;

    const SurfacePtr rendered(TTF_RenderGlyph32_Blended(font, character, SDL_Color{255, 255, 255, 255}));
    if (rendered == nullptr) return glyph;
    const SurfacePtr converted(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (converted == nullptr) return glyph;
    const SDL_Rect ink = InkBounds(converted.get());
    if (ink.w == 0) return glyph;
    glyph.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, ink.w, ink.h, 32, SDL_PIXELFORMAT_RGBA32));
    if (glyph.pixels == nullptr) return glyph;
    SDL_SetSurfaceBlendMode(converted.get(), SDL_BLENDMODE_NONE);
    SDL_BlitSurface(converted.get(), &ink, glyph.pixels.get(), nullptr);
    // The rendered surface starts at the pen position (or at the glyph's overhang left of it) and the line top.
    glyph.info.offsetX = ink.x + std::min(0, minX);
    glyph.info.offsetY = ink.y;
    return glyph;
}

} // namespace platform_detail
