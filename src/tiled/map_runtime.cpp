// map_runtime.cpp: creation of an empty map, gid decoding and the gid lookups.
#include "tiled/map_runtime.h"

namespace tiled
{

TileInstance DecodeGid(std::uint32_t raw)
{
    constexpr std::uint32_t kFlagBits = 0xF0000000u;
    const auto flags = static_cast<std::uint8_t>(((raw & 0x80000000u) ? kFlipHorizontal : 0) |
                                                 ((raw & 0x40000000u) ? kFlipVertical : 0) |
                                                 ((raw & 0x20000000u) ? kFlipDiagonal : 0));
    return {raw & ~kFlagBits, flags};
}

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
