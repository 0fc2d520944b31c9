// uncovered_gids.cpp: one pass over every cell and tile object, each gid looked up in the tilesets once.
#include "tiled/uncovered_gids.h"

#include <algorithm>

namespace tiled
{
namespace
{

// Maps use few distinct gids, mostly low ones: each gid below this is looked up once per scan.
constexpr std::uint32_t kVerdictTableSize = 1u << 16;

enum class Verdict : std::uint8_t
{
    Unknown,
    Held,
    Uncovered,
};

struct GidScan
{
    const MapRuntime& map;
    std::size_t limit;
    UncoveredGids result;
    std::vector<Verdict> verdicts = std::vector<Verdict>(kVerdictTableSize, Verdict::Unknown);
};

bool IsHeld(const MapRuntime& map, std::uint32_t gid)
{
    const TilesetData* tileset = map.FindTilesetByGid(gid);
    if (tileset == nullptr) return false;
    if (tileset->textureId.empty()) return true; // an image collection: each tile brings its own picture
    if (gid - tileset->firstGid < tileset->tileCount) return true; // as far as its picture goes, as the reader counted
    const auto tile = tileset->tiles.find(gid);
    return tile != tileset->tiles.end() && !tile->second.textureId.empty(); // an image of its own
}

void Name(GidScan& scan, std::uint32_t gid)
{
    std::vector<std::uint32_t>& gids = scan.result.gids;
    if (std::find(gids.begin(), gids.end(), gid) != gids.end()) return;
    if (gids.size() < scan.limit)
        gids.push_back(gid);
    else
        scan.result.more = true;
}

void Check(GidScan& scan, std::uint32_t gid)
{
    if (gid >= kVerdictTableSize)
    {
        if (!IsHeld(scan.map, gid)) Name(scan, gid);
        return;
    }
    Verdict& verdict = scan.verdicts[gid];
    if (verdict == Verdict::Unknown) verdict = IsHeld(scan.map, gid) ? Verdict::Held : Verdict::Uncovered;
    if (verdict == Verdict::Uncovered) Name(scan, gid);
}

// The hot loop of the scan: a cell empty or known held costs a table lookup.
void CheckCells(GidScan& scan, const std::vector<TileInstance>& cells)
{
    const Verdict* verdicts = scan.verdicts.data();
    for (const TileInstance cell : cells)
    {
        const std::uint32_t gid = cell.gid;
        if (gid < kVerdictTableSize && verdicts[gid] == Verdict::Held) continue;
        Check(scan, gid);
    }
}

void CheckLayers(GidScan& scan, const std::vector<LayerData>& layers)
{
    for (const LayerData& layer : layers)
    {
        CheckCells(scan, layer.tileLayer.tiles);
        for (const ChunkData& chunk : layer.tileLayer.chunks) CheckCells(scan, chunk.tiles);
        for (const ObjectData& object : layer.objectLayer.objects) Check(scan, object.tileId);
        CheckLayers(scan, layer.children);
    }
}

} // namespace

UncoveredGids FindUncoveredGids(const MapRuntime& map, std::size_t limit)
{
    GidScan scan{map, limit, {}};
    scan.verdicts[0] = Verdict::Held; // an empty cell
    CheckLayers(scan, map.Layers());
    return scan.result;
}

} // namespace tiled
