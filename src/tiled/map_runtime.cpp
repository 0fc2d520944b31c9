// map_runtime.cpp: creation of an empty map and the gid lookups.
#include "tiled/map_runtime.h"

namespace tiled
{

std::shared_ptr<MapRuntime> MapRuntime::Create()
{
    return std::make_shared<MapRuntime>();
}

const TilesetData* MapRuntime::FindTilesetByGid(std::uint32_t gid) const
{
    if (gid == 0) return nullptr;
    for (const TilesetData& tileset : tilesets)
    {
        if (tileset.firstGid <= gid && gid <= tileset.lastGid) return &tileset;
    }
    return nullptr;
}

const TileData* MapRuntime::FindTileByGid(std::uint32_t gid) const
{
    const TilesetData* tileset = FindTilesetByGid(gid);
    if (!tileset) return nullptr;
    const auto found = tileset->tiles.find(gid);
    return found == tileset->tiles.end() ? nullptr : &found->second;
}

} // namespace tiled
