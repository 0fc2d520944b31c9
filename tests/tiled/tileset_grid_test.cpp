// tileset_grid_test.cpp: a tileset's columns, tile count and gids taken from the real size of its picture.
#include "tiled/tileset_grid.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// A tileset of 16 x 16 tiles cut from `picture`, as the file stated it: `columns` and `count` tiles from `firstGid`.
tiled::TilesetData Sliced(std::uint32_t firstGid, Vector2 picture, std::uint32_t columns, std::uint32_t count)
{
    tiled::TilesetData tileset;
    tileset.firstGid = firstGid;
    tileset.lastGid = firstGid + count - 1;
    tileset.columns = columns;
    tileset.tileCount = count;
    tileset.tileSize = {16.0f, 16.0f};
    tileset.imagePath = "/maps/tiles.png";
    tileset.imageSize = picture;
    return tileset;
}

TEST(TilesetGrid, ThePicturesRealSizeGivesColumnsCountAndGids)
{
    struct Case
    {
        const char* name;
        tiled::TilesetData tileset;
        std::uint32_t nextFirstGid; // of a second tileset after it; 0 for none
        std::uint32_t columns, count, lastGid;
    };
    tiled::TilesetData spaced = Sliced(1, {2 + 16 * 3 + 2 * 1, 2 + 16 * 2 + 1}, 1, 1);
    spaced.margin = 2;
    spaced.spacing = 1; // the margin on the first side only, a spacing between tiles: 3 x 2 whole tiles
    tiled::TilesetData collection = Sliced(1, {64.0f, 64.0f}, 0, 3);
    collection.imagePath.clear();
    const Case cases[] = {
        {"as saved", Sliced(1, {64, 32}, 4, 8), 0, 4, 8, 8},
        {"grown in columns and rows", Sliced(1, {64, 32}, 2, 2), 0, 4, 8, 8},
        {"grown in rows", Sliced(5, {32, 48}, 2, 2), 0, 2, 6, 10},
        {"grown into the next tileset's gids", Sliced(1, {64, 32}, 2, 2), 5, 4, 8, 4},
        {"shrunk: its gids stay, its columns follow", Sliced(1, {32, 16}, 4, 8), 0, 2, 2, 8},
        {"margin and spacing", spaced, 0, 3, 6, 6},
        {"no whole tile", Sliced(1, {8, 8}, 2, 4), 0, 2, 4, 4},
        {"size unknown", Sliced(1, {0, 0}, 2, 4), 0, 2, 4, 4},
        {"image collection", collection, 0, 0, 3, 3},
        {"absurdly large", Sliced(1, {1.0e8f, 1.0e8f}, 2, 4), 0, 6250000, 0x0FFFFFFF, 0x0FFFFFFF},
        {"past any gid", Sliced(1, {1.0e30f, 16}, 2, 4), 0, 2, 4, 4},
    };
    for (const Case& c : cases)
    {
        std::vector<tiled::TilesetData> tilesets{c.tileset};
        if (c.nextFirstGid != 0) tilesets.push_back(Sliced(c.nextFirstGid, {16, 16}, 1, 1));
        tiled::FitTilesetsToTheirPictures(tilesets);
        EXPECT_EQ(tilesets[0].columns, c.columns) << c.name;
        EXPECT_EQ(tilesets[0].tileCount, c.count) << c.name;
        EXPECT_EQ(tilesets[0].lastGid, c.lastGid) << c.name;
    }
}

} // namespace
