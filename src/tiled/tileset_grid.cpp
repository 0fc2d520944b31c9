// tileset_grid.cpp: columns and rows of a tileset's real picture, and the gids its extra tiles take.
#include "tiled/tileset_grid.h"

#include <algorithm>
#include <cstdint>

namespace tiled
{
namespace
{

constexpr std::uint64_t kMaxGid = 0x0FFFFFFFu; // the top four bits of a stored gid are flags

// Whole tiles along one side of the picture, as the editor counts them: the margin on the first side only.
std::uint64_t TilesAlong(float pictureSide, float tileSide, std::uint32_t margin, std::uint32_t spacing)
{
    // A side longer than there are gids is no picture the editor could have cut (and no number to convert).
    if (!(tileSide >= 1.0f) || !(pictureSide >= tileSide) || pictureSide > float(kMaxGid)) return 0;
    const auto usable = std::int64_t(pictureSide) - std::int64_t(margin) + std::int64_t(spacing);
    if (usable <= 0) return 0;
    return std::uint64_t(usable) / (std::uint64_t(tileSide) + spacing);
}

// The first gid of the tileset that follows `tileset` in gid order, or one past the last gid there can be.
std::uint64_t NextFirstGid(const std::vector<TilesetData>& tilesets, const TilesetData& tileset)
{
    std::uint64_t next = kMaxGid + 1;
    for (const TilesetData& other : tilesets)
        if (other.firstGid > tileset.firstGid) next = std::min<std::uint64_t>(next, other.firstGid);
    return next;
}

void FitToPicture(const std::vector<TilesetData>& tilesets, TilesetData& tileset)
{
    if (tileset.imagePath.empty() || tileset.firstGid == 0) return;
    const std::uint64_t columns = TilesAlong(tileset.imageSize.x, tileset.tileSize.x, tileset.margin, tileset.spacing);
    const std::uint64_t rows = TilesAlong(tileset.imageSize.y, tileset.tileSize.y, tileset.margin, tileset.spacing);
    if (columns == 0 || rows == 0) return;
    const std::uint64_t count = std::min(columns * rows, kMaxGid);
    tileset.columns = std::uint32_t(columns);
    tileset.tileCount = std::uint32_t(count);
    const std::uint64_t lastGid = std::min(tileset.firstGid + count, NextFirstGid(tilesets, tileset)) - 1;
    tileset.lastGid = std::max(tileset.lastGid, std::uint32_t(lastGid));
}

} // namespace

void FitTilesetsToTheirPictures(std::vector<TilesetData>& tilesets)
{
    for (TilesetData& tileset : tilesets) FitToPicture(tilesets, tileset);
}

} // namespace tiled
