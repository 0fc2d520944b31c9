// map_runtime.cpp: creation of an empty map, its list of source files and the gid lookups.
#include "tiled/map_runtime.h"

#include <algorithm>

namespace tiled
{

std::shared_ptr<MapRuntime> MapRuntime::Create()
{
    return std::make_shared<MapRuntime>();
}

void MapRuntime::AddSourceFile(const std::string& path)
{
    // Empty paths are skipped and repeats are found by a linear search, so each path is kept once,
    // at the place it was first added.
    if (path.empty() || std::find(sourceFiles.begin(), sourceFiles.end(), path) != sourceFiles.end()) return;
    sourceFiles.push_back(path);
}

const TilesetData* MapRuntime::FindTilesetByGid(std::uint32_t gid) const
{
    if (gid == 0) return nullptr;
    for (const TilesetData& tileset : tilesets)
    {
        // An empty tileset has lastGid = firstGid - 1, so this test fails for every gid and the
        // tileset is passed over.
        if (tileset.firstGid <= gid && gid <= tileset.lastGid) return &tileset;
    }
    return nullptr;
}

const TileData* MapRuntime::FindTileByGid(std::uint32_t gid) const
{
    const TilesetData* tileset = FindTilesetByGid(gid);
    if (!tileset) return nullptr;
    // tiles is keyed by global id, so the gid is looked up directly without subtracting firstGid.
    const auto found = tileset->tiles.find(gid);
    return found == tileset->tiles.end() ? nullptr : &found->second;
}

} // namespace tiled
