// texture_opacity.h: which texels of a texture are fully opaque, one bit each, measured once from its image. A copy
// of an all-opaque area with no tint gives the same pixels blended or not, and unblended it is several times
// cheaper on SDL's software renderer, which headless runs use.
#pragma once

#include "platform/types.h"

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace platform_detail
{

// What a square block of kOpacityBlockSide texels holds.
enum class BlockOpacity : std::uint8_t
{
    Clear,  // every texel fully transparent
    Opaque, // every texel fully opaque
    Mixed,
};

inline constexpr int kOpacityBlockSide = 32;

struct TextureOpacity
{
    int width = 0;
    int height = 0;
    bool whollyOpaque = false;
    bool translucent = false;              // some texel's alpha is neither 0 nor 255
    std::vector<std::uint64_t> opaqueBits; // row-major, each row padded to whole words; bit set = alpha 255
    int blockColumns = 0;                  // blocks of kOpacityBlockSide texels, the last ones cut by the edges
    std::vector<BlockOpacity> blocks;      // row-major
};

// From RGBA8 pixels; an image without data gives an empty record, for which no area is opaque.
TextureOpacity MeasureTextureOpacity(const Image& image);

// Whether every texel of the area is fully opaque; an area reaching outside the texture, or empty, is not.
bool IsAreaOpaque(const TextureOpacity& opacity, const SDL_Rect& area);

// The block at (blockColumn, blockRow), counted in blocks; Mixed outside the texture or when nothing was measured.
BlockOpacity BlockAt(const TextureOpacity& opacity, int blockColumn, int blockRow);

} // namespace platform_detail
