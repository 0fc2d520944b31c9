// tile_placement.cpp: the placement and flip rules of a tile in its cell.
#include "tiled/tile_placement.h"

#include "tiled/map_runtime.h"

namespace tiled
{

Rectangle PlaceTile(Vector2 anchor, Vector2 size, Vector2 tileOffset, std::uint8_t flipFlags)
{
    const bool transposed = (flipFlags & kFlipDiagonal) != 0;
    const Vector2 placed = transposed ? Vector2{size.y, size.x} : size;
    // The bottom edge sits on the anchor: anchor y 32 and a 16×48 tile transposed to 48×16 give
    // top 16.
    return {anchor.x + tileOffset.x, anchor.y - placed.y + tileOffset.y, placed.x, placed.y};
}

Rectangle FlipTileRect(Rectangle local, Vector2 size, std::uint8_t flipFlags)
{
    Rectangle r = local;
    if ((flipFlags & kFlipDiagonal) != 0)
    {
        // Transposing swaps the size too, so the mirrors below measure against the placed sides.
        r = {local.y, local.x, local.height, local.width};
        size = {size.y, size.x};
    }
    // Mirroring across the width: in a 32-wide tile, x 4 of width 8 lands at 20.
    if ((flipFlags & kFlipHorizontal) != 0) r.x = size.x - r.x - r.width;
    if ((flipFlags & kFlipVertical) != 0) r.y = size.y - r.y - r.height;
    return r;
}

float HexagonalTurn(std::uint8_t flipFlags)
{
    // Both flags together turn the tile by 180 degrees.
    return ((flipFlags & kFlipDiagonal) != 0 ? 60.0f : 0.0f) + ((flipFlags & kRotateHexagonal120) != 0 ? 120.0f : 0.0f);
}

std::uint8_t HexagonalPlacement(std::uint8_t flipFlags)
{
    return std::uint8_t(flipFlags & ~(kFlipDiagonal | kRotateHexagonal120));
}

} // namespace tiled
