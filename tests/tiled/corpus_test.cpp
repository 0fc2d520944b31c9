// corpus_test.cpp: every example map of the Tiled editor in ../shared/corpus loads, through the importer and
// through the game's --map option, with the layer, tileset, tile and object counts its README lists.
#include "app/game_runner.h"
#include "headless_window.h"
#include "tiled/importer.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace
{

// Holds the expected counts for one corpus map. topLayers counts only the map's own layers, while
// totalLayers also counts every layer nested inside groups.
struct CorpusMap
{
    const char* path;
    std::size_t tilesets;
    std::size_t topLayers;
    std::size_t totalLayers;
    std::size_t tiles; // non-zero cells of all tile layers and chunks
    std::size_t objects;
};

// Names the map in test listings instead of a dump of the record's bytes.
void PrintTo(const CorpusMap& map, std::ostream* out)
{
    *out << map.path;
}

// Each path is relative to kCorpusFolder. A map with zero tiles, such as sandbox, uses only object
// layers.
const CorpusMap kCorpus[] = {
    {"desert.tmx", 1, 1, 1, 1600, 0},
    {"forest/forest.tmx", 1, 5, 5, 22, 13},
    {"isometric_staggered_grass_and_water.tmx", 1, 1, 1, 1250, 0},
    {"orthogonal-outside.tmx", 1, 3, 3, 1585, 29},
    {"perspective_walls.tmx", 1, 3, 3, 79, 0},
    {"rpg/island.tmx", 1, 4, 4, 2876, 3},
    {"sewer_automap/rule_001.tmx", 2, 3, 3, 9, 0},
    {"sewer_automap/rule_008.tmx", 2, 4, 4, 5, 1},
    {"sewer_automap/sewers.tmx", 2, 1, 1, 961, 0},
    {"sewers.tmx", 1, 2, 2, 2530, 0},
    {"sticker-knight/map/sandbox.tmx", 1, 11, 11, 0, 114},
};

// Walks the tree depth first, adding one layer per node at any depth. It counts cells with a
// non-zero gid in both the plain tile array and every chunk, and adds the objects of object
// layers. It never touches tilesets or topLayers, which the caller fills in.
void Count(const std::vector<tiled::LayerData>& layers, CorpusMap& counted)
{
    for (const tiled::LayerData& layer : layers)
    {
        ++counted.totalLayers;
        for (const tiled::TileInstance& cell : layer.tileLayer.tiles) counted.tiles += cell.gid != 0;
        for (const tiled::ChunkData& chunk : layer.tileLayer.chunks)
        {
            for (const tiled::TileInstance& cell : chunk.tiles) counted.tiles += cell.gid != 0;
        }
        counted.objects += layer.objectLayer.objects.size();
        Count(layer.children, counted);
    }
}

// GLOAMREACH_SHARED_DIR comes from the build as a compile definition, so the corpus location is
// fixed when the tests are compiled.
const std::filesystem::path kCorpusFolder = std::filesystem::path(GLOAMREACH_SHARED_DIR) / "corpus" / "tiled-examples";

// This is an empty subclass, so the suite gets the headless window that the importer's texture
// loads need.
class TiledCorpus : public HeadlessWindowTest
{
};

TEST_F(TiledCorpus, EveryExampleMapLoadsWithItsCounts)
{
    const std::filesystem::path& corpus = kCorpusFolder;
    // Skips instead of failing when the shared corpus is not checked out next to the sources.
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no Tiled example corpus at " << corpus << " (../shared)";
    const tiled::Importer importer(ResourceManager::Instance());
    for (const CorpusMap& expected : kCorpus)
    {
        std::shared_ptr<tiled::MapRuntime> map;
        // The assignment sits inside ASSERT_NO_THROW, so a throwing load ends the test before the
        // null map is dereferenced.
        ASSERT_NO_THROW(map = importer.LoadFromFile((corpus / expected.path).string())) << expected.path;
        // The path, tileset count and top-layer count are set here. The other three start at zero
        // so that Count can add to them.
        CorpusMap counted{expected.path, map->Tilesets().size(), map->Layers().size(), 0, 0, 0};
        Count(map->Layers(), counted);
        EXPECT_EQ(counted.tilesets, expected.tilesets) << expected.path;
        EXPECT_EQ(counted.topLayers, expected.topLayers) << expected.path;
        EXPECT_EQ(counted.totalLayers, expected.totalLayers) << expected.path;
        EXPECT_EQ(counted.tiles, expected.tiles) << expected.path;
        EXPECT_EQ(counted.objects, expected.objects) << expected.path;
    }
}

// No window fixture is used, because the map is loaded by the game that RunGame starts, not in
// this process.
class TiledCorpusInGame : public ::testing::TestWithParam<CorpusMap>
{
};

// One run of the game per map: it loads the map given with --map and dumps what it loaded.
TEST_P(TiledCorpusInGame, DumpsTheCountsOfTheMapItLoaded)
{
    const CorpusMap& expected = GetParam();
    if (!std::filesystem::exists(kCorpusFolder))
        GTEST_SKIP() << "no Tiled example corpus at " << kCorpusFolder << " (../shared)";
    // Each map gets its own scratch folder, used as the run's working folder and for the state
    // dump.
    const std::filesystem::path scratch = game_test::MakeScratchDir("tiled_corpus");
    const std::filesystem::path dump = scratch / "state.json";
    // One headless frame is enough for the game to load the map and write the dump named by
    // --dump-state.
    const game_test::GameRun run =
        game_test::RunGame({"--headless", "--frames", "1", "--map", (kCorpusFolder / expected.path).string(),
                            "--dump-state", dump.string()},
                           scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // An exit code of 0 alone does not prove the load worked, so the output must also lack the
    // load error text.
    EXPECT_EQ(run.output.find("Error loading TMX map"), std::string::npos) << run.output;
    const nlohmann::json map = game_test::ReadJson(dump)["map"];
    // The scratch folder is removed before any ASSERT below can return early, so a failing map
    // leaves nothing behind.
    std::filesystem::remove_all(scratch);
    ASSERT_TRUE(map.is_object()) << expected.path;
    EXPECT_EQ(map["tilesets"], expected.tilesets);
    EXPECT_EQ(map["layers"], expected.topLayers);
    EXPECT_EQ(map["layersTotal"], expected.totalLayers);
    EXPECT_EQ(map["tiles"], expected.tiles);
    EXPECT_EQ(map["objects"], expected.objects);
}

// Test names may only hold letters, digits and underscores. For "sticker-knight/map/sandbox.tmx",
// dropping the extension gives "sticker-knight/map/sandbox", and replacing the rest gives
// "sticker_knight_map_sandbox".
INSTANTIATE_TEST_SUITE_P(ExampleMaps, TiledCorpusInGame, ::testing::ValuesIn(kCorpus),
                         [](const ::testing::TestParamInfo<CorpusMap>& info) {
                             std::string name = std::filesystem::path(info.param.path).replace_extension().string();
                             for (char& c : name)
                             {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

} // namespace
