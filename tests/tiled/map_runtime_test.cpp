// map_runtime_test.cpp: gid decoding, the gid lookups over tileset ranges and the defaults of a new map.
#include "tiled/map_runtime.h"

#include <gtest/gtest.h>
#include <tuple>

namespace
{

// Checks DecodeGid, which splits the top four bits of a raw gid into flip flags and keeps the low
// 28 bits as the tile id. Also checks MapRuntime's gid lookups over tilesets that cover inclusive
// firstGid..lastGid ranges, and what a new map starts with. TwoTilesets builds a map with a gap
// between its ranges and a deliberately unreachable key. With it the tests show that FindTileByGid
// finds the owning tileset first and only then looks up a described tile.
TEST(DecodeGid, SplitsFlipBitsFromTileId)
{
    // Bits 31 to 28 become flags 0x8, 0x4, 0x2 and 0x1. A flipped empty cell still has id 0, and
    // 0x0FFFFFFF is the largest id with no flags.
    const std::tuple<const char*, std::uint32_t, tiled::TileInstance> cases[] = {
        {"plain", 0x00000007u, {7u, 0x0}},         {"horizontal", 0x80000007u, {7u, 0x8}},
        {"vertical", 0x40000007u, {7u, 0x4}},      {"diagonal", 0x20000007u, {7u, 0x2}},
        {"hexagonal 120", 0x10000007u, {7u, 0x1}}, {"all four", 0xF0000007u, {7u, 0xF}},
        {"empty flipped", 0x80000000u, {0u, 0x8}}, {"largest id", 0x0FFFFFFFu, {0x0FFFFFFFu, 0x0}}};
    for (const auto& [name, raw, expected] : cases) EXPECT_EQ(tiled::DecodeGid(raw), expected) << name;
}

// Tilesets [1, 4] and [10, 20] with described tiles; gids 5 to 9 belong to no tileset.
std::shared_ptr<tiled::MapRuntime> TwoTilesets()
{
    auto map = tiled::MapRuntime::Create();
    tiled::TilesetData first;
    first.name = "first";
    first.firstGid = 1;
    first.lastGid = 4;
    // Tiles maps are keyed by gid, and only described tiles have an entry.
    first.tiles[4].gid = 4;
    tiled::TilesetData second;
    second.name = "second";
    second.firstGid = 10;
    second.lastGid = 20;
    second.tiles[13].id = 3;
    second.tiles[13].gid = 13;
    second.tiles[3].gid = 3; // a key outside the tileset's range is never reached
    map->Tilesets() = {first, second};
    return map;
}

TEST(MapRuntime, FindsTheTilesetThatOwnsAGid)
{
    const auto map = TwoTilesets();
    // Both range ends are inclusive. 0, the gap 5 to 9, 21 and 0xFFFFFFFF belong to no tileset.
    const std::tuple<std::uint32_t, const char*> cases[] = {{0, nullptr},   {1, "first"},  {4, "first"},
                                                            {5, nullptr},   {9, nullptr},  {10, "second"},
                                                            {20, "second"}, {21, nullptr}, {0xFFFFFFFFu, nullptr}};
    for (const auto& [gid, name] : cases)
    {
        const tiled::TilesetData* tileset = map->FindTilesetByGid(gid);
        // A null name means no tileset is expected. "(none)" only shows in the failure message
        // when a tileset was expected but not found.
        if (!name)
            EXPECT_EQ(tileset, nullptr) << gid;
        else
            EXPECT_EQ(tileset ? tileset->name : "(none)", name) << gid;
    }
}

TEST(MapRuntime, FindsOnlyDescribedTilesByGlobalId)
{
    const auto map = TwoTilesets();
    ASSERT_NE(map->FindTileByGid(13), nullptr);
    EXPECT_EQ(map->FindTileByGid(13)->id, 3u);
    // Gid 3 is owned by "first", which has no entry for it. The key 3 in "second" is never
    // consulted.
    EXPECT_EQ(map->FindTileByGid(3), nullptr);  // gid 3 belongs to "first", which does not describe it
    EXPECT_EQ(map->FindTileByGid(14), nullptr); // a plain tile of "second"
    EXPECT_NE(map->FindTileByGid(4), nullptr);
    EXPECT_EQ(map->FindTileByGid(0), nullptr);
}

TEST(MapRuntime, GidZeroIsNoTileEvenWhenATilesetStartsAtZero)
{
    auto map = tiled::MapRuntime::Create();
    tiled::TilesetData tileset;
    tileset.firstGid = 0;
    tileset.lastGid = 5;
    tileset.tiles[0].gid = 0;
    map->Tilesets().push_back(tileset);
    // Gid 0 is refused before any range check, even though 0..5 would contain it.
    EXPECT_EQ(map->FindTilesetByGid(0), nullptr);
    EXPECT_EQ(map->FindTileByGid(0), nullptr);
}

TEST(MapRuntime, OverlappingRangesResolveToTheFirstTileset)
{
    auto map = TwoTilesets();
    tiled::TilesetData overlapping;
    overlapping.name = "late";
    overlapping.firstGid = 2;
    overlapping.lastGid = 12;
    map->Tilesets().push_back(overlapping);
    // Gid 3 lies in both "first" (1..4) and "late" (2..12), and the earlier tileset wins. Gid 7
    // lies only in "late".
    EXPECT_EQ(map->FindTilesetByGid(3)->name, "first");
    EXPECT_EQ(map->FindTilesetByGid(7)->name, "late");
}

TEST(MapRuntime, StartsEmptyWithNoneEnumerators)
{
    const auto map = tiled::MapRuntime::Create();
    // std::as_const selects the const Meta overload.
    const tiled::MapRuntime::Metadata& meta = std::as_const(*map).Meta();
    EXPECT_EQ(meta.orientation, tiled::Orientation::None);
    EXPECT_EQ(meta.renderOrder, tiled::RenderOrder::None);
    EXPECT_EQ(meta.staggerAxis, tiled::StaggerAxis::None);
    EXPECT_EQ(meta.staggerIndex, tiled::StaggerIndex::None);
    EXPECT_FALSE(meta.infinite);
    EXPECT_TRUE(map->Layers().empty());
    EXPECT_TRUE(map->Tilesets().empty());
    EXPECT_EQ(map->Properties().Find("anything"), nullptr);
}

} // namespace
