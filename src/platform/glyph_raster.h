// glyph_raster.h: one glyph of a TrueType font rendered by SDL2_ttf and cropped to its ink, white with coverage in
// alpha. font.cpp packs such glyphs into a Font's atlas; glyph_cache.cpp into the atlases of sized faces.
#pragma once

#include "platform/types.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <memory>

namespace platform_detail
{

struct SurfaceFreer
{
    void operator()(SDL_Surface* surface) const
    {
        SDL_FreeSurface(surface);
    }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFreer>;

// One rasterised glyph before packing: its cropped RGBA32 pixels (none for blanks and missing glyphs) and its
// metrics; `provided` is false when the font has no glyph for the code point.
struct RasterGlyph
{
    GlyphInfo info{};
    SurfacePtr pixels;
    bool provided = false;
};

// A code point the font lacks comes back not provided, with no ink and no advance.
RasterGlyph RasteriseGlyph(TTF_Font* font, int codepoint);

} // namespace platform_detail
