// corpus_test.cpp: every example map of the Tiled editor in ../shared/corpus loads through the importer with the
// layer, tileset, tile and object counts its README lists.
#include "headless_window.h"
#include "tiled/importer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

struct CorpusMap
{
    const char* path;
    std::size_t tilesets;
    std::size_t topLayers;
    std::size_t totalLayers;
    std::size_t tiles; // non-zero cells of all tile layers and chunks
    std::size_t objects;
};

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

TEST(TiledCorpus, EveryExampleMapLoadsWithItsCounts)
{
    const std::filesystem::path corpus = std::filesystem::path(GLOAMREACH_SHARED_DIR) / "corpus" / "tiled-examples";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no Tiled example corpus at " << corpus << " (../shared)";
    const tiled::Importer importer(ResourceManager::Instance());
    for (const CorpusMap& expected : kCorpus)
    {
        std::shared_ptr<tiled::MapRuntime> map;
        ASSERT_NO_THROW(map = importer.LoadFromFile((corpus / expected.path).string())) << expected.path;
        CorpusMap counted{expected.path, map->Tilesets().size(), map->Layers().size(), 0, 0, 0};
        Count(map->Layers(), counted);
        EXPECT_EQ(counted.tilesets, expected.tilesets) << expected.path;
        EXPECT_EQ(counted.topLayers, expected.topLayers) << expected.path;
        EXPECT_EQ(counted.totalLayers, expected.totalLayers) << expected.path;
        EXPECT_EQ(counted.tiles, expected.tiles) << expected.path;
        EXPECT_EQ(counted.objects, expected.objects) << expected.path;
    }
}

} // namespace
