// map_differences_test.cpp: what of a map the game names as drawn differently from the editor, and the one line
// the importer prints for it at load.
#include "headless_window.h"
#include "scratch_maps.h"
#include "tiled/importer.h"
#include "tiled/map_differences.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Checks what ListDrawingDifferences names for maps built in memory and the single line
// DescribeDrawingDifferences makes from that list. Each in-memory test starts from OrthogonalMap,
// which has nothing to name, and adds one feature: an orientation, a repeating image layer,
// hexagonal turns, or gids that no tileset holds. Layers are often wrapped in groups and chunks,
// so these tests also check that the walk reaches nested layers. The last test writes map files
// through ScratchMaps and loads them with the Importer in a headless window. It captures standard
// error to check that an odd map prints exactly one line and a plain map prints nothing.
std::shared_ptr<tiled::MapRuntime> OrthogonalMap()
{
    auto map = tiled::MapRuntime::Create();
    // The path starts the line DescribeDrawingDifferences builds, so the expected strings below
    // begin with "/maps/level.tmx".
    map->Meta().mapPath = "/maps/level.tmx";
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileSize = {16.0f, 16.0f};
    return map;
}

// A tileset of gids 1 to 4 whose tile 1 carries a collision shape.
tiled::TilesetData ShapedTileset()
{
    tiled::TilesetData tileset;
    tileset.firstGid = 1;
    tileset.lastGid = 4;
    tileset.tileSize = {16.0f, 16.0f};
    tiled::TileData tile;
    tile.gid = 1;
    // A default collision object is enough to make tile 1 "shaped"; its contents play no part in
    // these tests.
    tile.collisionObjects.emplace_back();
    // The tiles map is keyed by gid, so key 1 is the tile of gid 1.
    tileset.tiles[1] = tile;
    return tileset;
}

TEST(MapDifferences, NamesWhatTheGameDoesNotDrawAsTheEditorDoes)
{
    const auto plain = OrthogonalMap();
    // A plain map gives an empty list and an empty string, not a header followed by nothing.
    EXPECT_TRUE(tiled::ListDrawingDifferences(*plain).empty());
    EXPECT_EQ(tiled::DescribeDrawingDifferences(*plain), "");

    auto odd = OrthogonalMap();
    // Orientation None is one difference, and the 4 x 4 picture repeating along x below is the
    // other.
    odd->Meta().orientation = tiled::Orientation::None;
    tiled::LayerData tiny;
    tiny.type = tiled::LayerType::Image;
    tiny.imageLayer.imageSize = {4.0f, 4.0f};
    tiny.imageLayer.repeatX = true;
    odd->Layers().push_back(tiny);
    const std::vector<std::string> differences = tiled::ListDrawingDifferences(*odd);
    // The list order is fixed: the orientation entry comes before the image entry, and the
    // described line keeps that order.
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_NE(differences[0].find("orientation"), std::string::npos) << differences[0];
    EXPECT_NE(differences[1].find("repeats"), std::string::npos) << differences[1];
    // The line is the map path, the fixed phrase, then the entries joined by "; ".
    EXPECT_EQ(tiled::DescribeDrawingDifferences(*odd),
              "/maps/level.tmx: differs from the editor: " + differences[0] + "; " + differences[1]);
}

// The game turns hexagonal tiles by 60 and 120 degrees as the editor does, with their collision shapes and on tile
// objects: nothing to name.
TEST(MapDifferences, HexagonalTurnsOfShapedTilesAndTileObjectsAreNotNamed)
{
    auto map = OrthogonalMap();
    map->Meta().orientation = tiled::Orientation::Hexagonal;
    map->Meta().tileCount = {2.0f, 1.0f};
    map->Tilesets().push_back(ShapedTileset());
    tiled::LayerData cells;
    // Each cell is {gid, flags}: a plain gid 2 turned by 120, and the shaped gid 1 flipped
    // diagonally; neither is named on a hexagonal map.
    cells.tileLayer.tiles = {{2, tiled::kRotateHexagonal120}, {1, tiled::kFlipDiagonal}}; // gid 1 has a shape
    map->Layers().push_back(cells);
    tiled::LayerData objects;
    objects.type = tiled::LayerType::Object;
    tiled::ObjectData object;
    object.tileId = 2;
    // A tile object carrying both flags at once is not named either.
    object.flipFlags = tiled::kFlipDiagonal | tiled::kRotateHexagonal120;
    objects.objectLayer.objects.push_back(object);
    map->Layers().push_back(objects);
    // With both gids in the 1 to 4 tileset, there is no unknown-gid entry either, so the list must
    // be empty.
    EXPECT_TRUE(tiled::ListDrawingDifferences(*map).empty());
}

TEST(MapDifferences, NamesRepeatingPicturesTooSmallToFillAVeryLargeView)
{
    // Builds an image layer of the given picture size and repeat flags.
    const auto picture = [](Vector2 size, bool repeatX, bool repeatY) {
        tiled::LayerData layer;
        layer.type = tiled::LayerType::Image;
        layer.imageLayer.imageSize = size;
        layer.imageLayer.repeatX = repeatX;
        layer.imageLayer.repeatY = repeatY;
        return layer;
    };
    // Each case gives a label, the layer, and whether exactly one entry is expected. Small
    // repeating pictures are named. A 16 x 16 picture repeating both ways, a picture drawn once,
    // and a zero (unknown) size are not named.
    const std::tuple<const char*, tiled::LayerData, bool> cases[] = {
        {"8 x 8 along x", picture({8.0f, 8.0f}, true, false), true},
        {"4 x 30 along y", picture({4.0f, 30.0f}, false, true), true},
        {"16 x 16 both ways", picture({16.0f, 16.0f}, true, true), false},
        {"8 x 8 once", picture({8.0f, 8.0f}, false, false), false},
        {"size unknown", picture({0.0f, 0.0f}, true, true), false}};
    for (const auto& [name, layer, named] : cases)
    {
        auto map = OrthogonalMap();
        tiled::LayerData group;
        group.type = tiled::LayerType::Group;
        // The layer sits inside a group, so the check has to descend into group children to find
        // it.
        group.children.push_back(layer);
        map->Layers().push_back(group);
        // The map has nothing else to name, so the count is exactly 1 or 0.
        EXPECT_EQ(tiled::ListDrawingDifferences(*map).size(), named ? 1u : 0u) << name;
    }
}

// Cells and tile objects, in groups and chunks too, whose gid no tileset holds: past every tileset's gids, or past
// what a tileset's picture holds (one that shrank since the map was saved). Each is named once, the first eight only.
TEST(MapDifferences, NamesTileGidsNoTilesetHoldsOnceEach)
{
    // The written range covers 6 gids, but tileCount 4 with a texture means gids 5 and 6 are past
    // what the picture holds.
    tiled::TilesetData picture; // gids 1 to 6 as written, but its picture holds 4 tiles
    picture.firstGid = 1;
    picture.lastGid = 6;
    picture.tileCount = 4;
    picture.textureId = "texture:/maps/tiles.png";
    // The tiles map keeps only key 1, yet gids 20 to 23 are all accepted below, so for this
    // tileset its range alone decides.
    tiled::TilesetData collection = ShapedTileset(); // an image collection: gids 20 to 23
    collection.firstGid = 20;
    collection.lastGid = 23;
    // Puts the cells into one chunk of a tile layer and one tile object into an object layer, both
    // inside a group. Returns the first entry, or "" when there is none.
    const auto named = [&](const std::vector<std::uint32_t>& cells, std::uint32_t objectGid) {
        auto map = OrthogonalMap();
        map->Tilesets() = {picture, collection};
        tiled::LayerData layer;
        tiled::ChunkData chunk;
        for (const std::uint32_t gid : cells) chunk.tiles.push_back({gid, 0});
        layer.tileLayer.chunks.push_back(chunk);
        tiled::LayerData objects;
        objects.type = tiled::LayerType::Object;
        // Sets the gid of a default object added in place.
        objects.objectLayer.objects.emplace_back().tileId = objectGid;
        tiled::LayerData group;
        group.type = tiled::LayerType::Group;
        group.children = {layer, objects};
        map->Layers().push_back(group);
        const std::vector<std::string> differences = tiled::ListDrawingDifferences(*map);
        return differences.empty() ? std::string() : differences[0];
    };
    const std::string drawn = " that no tileset holds, drawn as the missing texture";
    // Gids 1 and 4 are within the picture's 4 tiles, 20 and 23 are in the collection, 2 is held,
    // and 0 means no tile.
    EXPECT_EQ(named({1, 4, 0, 20, 23}, 2), "") << "all held";
    // Gid 5 is inside 1..6 but past the 4-tile picture, and 9 is past every range. The repeated 5
    // is named once, in order of first appearance, and object gid 0 adds nothing.
    EXPECT_EQ(named({5, 9, 5, 1}, 0), "tile gids 5, 9" + drawn);
    // With a single gid the wording is singular, and an object alone is enough to be named.
    EXPECT_EQ(named({0}, 19), "tile gid 19" + drawn);
    // Nine distinct gids (31 to 38, then object 39) give eight names and then "and more"; the
    // repeated 38 and 31 count once.
    EXPECT_EQ(named({31, 32, 33, 34, 35, 36, 37, 38, 38, 31}, 39),
              "tile gids 31, 32, 33, 34, 35, 36, 37, 38 and more" + drawn);
}

// The headless window gives the importer the resource manager it loads through.
class MapDifferencesAtLoad : public HeadlessWindowTest
{
};

TEST_F(MapDifferencesAtLoad, TheImporterNamesThemInOneLineOnStandardError)
{
    const ScratchMaps scratch;
    const tiled::Importer importer(ResourceManager::Instance());
    const std::string odd = scratch.Write("odd.tmx", "<map orientation=\"diamond\" width=\"2\" height=\"2\" "
                                                     "tilewidth=\"16\" tileheight=\"16\"/>");
    // Only the load runs while standard error is captured, so anything printed comes from it.
    testing::internal::CaptureStderr();
    ASSERT_NO_THROW(importer.LoadFromFile(odd));
    const std::string printed = testing::internal::GetCapturedStderr();
    // Exactly one newline means the report is a single line.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    // rfind(..., 0) == 0 is a prefix test: the line starts with the exact path given to
    // LoadFromFile.
    EXPECT_EQ(printed.rfind(odd + ": differs from the editor: ", 0), 0u) << printed;

    testing::internal::CaptureStderr();
    ASSERT_NO_THROW(importer.LoadFromFile(scratch.Write("plain.tmx", MapXml(""))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing to name";
}

} // namespace
