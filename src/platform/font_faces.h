// font_faces.h: the TrueType faces text is drawn with at exact sizes: the compiled-in DejaVu Sans (regular and
// bold) and font files loaded by path or found by family name. glyph_cache.cpp opens them at the sizes it needs.
#pragma once

#include <SDL_ttf.h>
#include <memory>

namespace platform_detail
{

struct TtfFontCloser
{
    void operator()(TTF_Font* font) const
    {
        TTF_CloseFont(font);
    }
};
using TtfFontPtr = std::unique_ptr<TTF_Font, TtfFontCloser>;

bool EnsureTtf();
// Opens `face` at `emPixels` pixels to the em; null for an unknown face or a font SDL_ttf cannot read.
TtfFontPtr OpenFace(int face, int emPixels);
// The em size at which the face's line (ascent plus descent) spans `lineHeight` pixels, as raylib sizes fonts.
int EmForLineHeight(int face, float lineHeight);
// Forgets the loaded files and family look-ups; CloseWindow calls it.
void ForgetFontFaces();

} // namespace platform_detail
