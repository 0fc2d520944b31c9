// uncovered_gids.cpp: one pass over every cell and tile object; runs of one tile cost a single lookup.
#include "tiled/uncovered_gids.h"

#include <algorithm>

namespace tiled
{
namespace
{

struct GidScan
{
    const MapRuntime& map;
    std::size_t limit;
    UncoveredGids result;
    std::uint32_t lastHeld = 0; // a map repeats its tiles: the last gid found held skips the lookup
};

bool IsHeld(const MapRuntime& map, std::uint32_t gid)
{
    const TilesetData* tileset = map.FindTilesetByGid(gid);
    if (tileset == nullptr) return false;
    if (tileset->textureId.empty()) return true; // an image collection: each tile brings its own picture
    const auto tile = tileset->tiles.find(gid);
    if (tile != tileset->tiles.end() && !tile->second.textureId.empty()) return true; // an image of its own
    return gid - tileset->firstGid < tileset->tileCount; // as far as its picture goes, as the reader counted it
}

void Check(GidScan& scan, std::uint32_t gid)
{
    if (gid == 0 || gid == scan.lastHeld) return;
    if (IsHeld(scan.map, gid))
    {
        scan.lastHeld = gid;
        return;
    }
    std::vector<std::uint32_t>& gids = scan.result.gids;
    if (std::find(gids.begin(), gids.end(), gid) != gids.end()) return;
    if (gids.size() < scan.limit)
        gids.push_back(gid);
    else
        scan.result.more = true;
}

void CheckLayers(GidScan& scan, const std::vector<LayerData>& layers)
{
    for (const LayerData& layer : layers)
    {
        for (const TileInstance cell : layer.tileLayer.tiles) Check(scan, cell.gid);
        for (const ChunkData& chunk : layer.tileLayer.chunks)
            for (const TileInstance cell : chunk.tiles) Check(scan, cell.gid);
        for (const ObjectData& object : layer.objectLayer.objects) Check(scan, object.tileId);
        CheckLayers(scan, layer.children);
    }
}

} // namespace

UncoveredGids FindUncoveredGids(const MapRuntime& map, std::size_t limit)
{
    GidScan scan{map, limit, {}};
    CheckLayers(scan, map.Layers());
    return scan.result;
}

} // namespace tiled
