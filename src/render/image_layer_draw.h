// image_layer_draw.h: an image layer's picture, once at its anchor or repeated along its repeating axes across a
// view. Where the anchor lies (offsets, parallax) is decided by the tile-map renderer.
#pragma once

#include "platform/types.h"

// Copies of one repeating layer drawn in a frame at most; a tiny picture repeated across a wide view stops there
// rather than costing seconds a frame.
inline constexpr long long kMaxImageLayerCopies = 65536;

// Draws `texture` at its own size with its top-left corner at `anchor` (world pixels) and, along x when repeatX and
// along y when repeatY, again every image width or height in both directions as far as `view` reaches.
void DrawImageLayerPicture(const Texture& texture, Vector2 anchor, bool repeatX, bool repeatY, Rectangle view,
                           Color tint);
