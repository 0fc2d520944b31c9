// glyph_cache.h: glyphs of a face rasterised at the exact pixel size text is drawn at, on first use, into atlas
// pages kept per size. The number of sizes and the atlas memory are bounded: the least recently used size is
// dropped first. text.cpp lays text out and draws it from here; font_faces.cpp supplies the faces.
#pragma once

#include "platform/types.h"

namespace platform_detail
{

struct CachedGlyph
{
    Texture2D page{};      // id 0: nothing to draw (a blank)
    Rectangle source{};    // the glyph's pixels in the page
    Vector2 offset{};      // from the pen position on the line top to the glyph's top-left corner
    float advance = 0.0f;  // pixels the pen moves on
};

struct FaceMetrics
{
    float ascent = 0.0f;   // line top to baseline
    float descent = 0.0f;  // baseline to line bottom, positive
    float lineSkip = 0.0f; // from one line's top to the next
};

struct SizedFace;

// The face at `emPixels` pixels to the em, slanted when `italic`; null for an unknown face. Valid until the next call.
SizedFace* UseSizedFace(int face, int emPixels, bool italic);
// A glyph the face lacks is a hollow box the size of a capital letter.
CachedGlyph GetGlyph(SizedFace& face, int codepoint);
FaceMetrics GetFaceMetrics(const SizedFace& face);
// Extra pen movement between two code points (usually negative), from the face's kerning table.
float GetKerning(SizedFace& face, int previous, int codepoint);
// Frees every page; CloseWindow calls it.
void ClearGlyphCache();
// Atlas pages alive now, for tests of the bound.
int CountGlyphPages();

} // namespace platform_detail
