// tile_fill.cpp: the fill modes of a tile drawn at another size than its own.
#include "tiled/tile_fill.h"

#include <algorithm>

namespace tiled
{

Rectangle FitTile(Rectangle box, Vector2 picture, FillMode mode)
{
    if (mode != FillMode::PreserveAspectFit || !(picture.x > 0.0f) || !(picture.y > 0.0f)) return box;
    const float scale = std::min(box.width / picture.x, box.height / picture.y);
    const Vector2 size{picture.x * scale, picture.y * scale};
    return {box.x + 0.5f * (box.width - size.x), box.y + 0.5f * (box.height - size.y), size.x, size.y};
}

} // namespace tiled
