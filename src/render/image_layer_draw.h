// image_layer_draw.h: an image layer's picture, once at its anchor or repeated along its repeating axes across a
// view. Where the anchor lies (offsets, parallax) is decided by the tile-map renderer.
#pragma once

#include "platform/types.h"

// Copies of one repeating layer drawn in a frame at most: a 16 x 16 picture fills a 4K screen at zoom 0.5 within it,
// while a tinier one across a wider view stops there rather than costing seconds a frame (the map loader names such
// pictures, see map_differences.h).
inline constexpr long long kMaxImageLayerCopies = 262144;

// Draws `texture` at its own size with its top-left corner at `anchor` (world pixels) and, along x when repeatX and
// along y when repeatY, again every image width or height in both directions as far as `view` reaches.
void DrawImageLayerPicture(const Texture& texture, Vector2 anchor, bool repeatX, bool repeatY, Rectangle view,
                           Color tint);
