// Spawn points and doors as authors mark them: by class (either attribute, any case) or by property, placed through
// the map's projection, "start" chosen over the first.
#include "headless_window.h"
#include "tiled/importer.h"
#include "tiled/map_markers.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

class MapMarkersTest : public HeadlessWindowTest
{
  protected:
    std::shared_ptr<tiled::MapRuntime> Load(const std::string& name)
    {
        return importer.LoadFromFile(std::string(GLOAMREACH_TEST_DATA_DIR) + "/travel/" + name);
    }
    ResourceManager& resources = ResourceManager::Instance();
    const tiled::Importer importer{resources};
};

tiled::ObjectData Named(const std::string& className)
{
    tiled::ObjectData object;
    object.className = className;
    return object;
}

} // namespace

TEST_F(MapMarkersTest, SpawnsComeInFileOrderAndStartWinsOverTheFirst)
{
    const auto hall = Load("hall.tmx"); // "first" (type Spawn) before "start" (class spawn), in a hidden layer
    const std::vector<tiled::SpawnPoint> spawns = tiled::FindSpawnPoints(*hall);
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0].name, "first");
    EXPECT_EQ(spawns[1].name, "start");
    const auto start = tiled::StartSpawnPosition(*hall);
    ASSERT_TRUE(start);
    EXPECT_FLOAT_EQ(start->x, 300.0f);
    EXPECT_FLOAT_EQ(start->y, 300.0f);
    EXPECT_EQ(tiled::FindSpawnPoint(spawns, "nowhere"), nullptr);

    const auto cellar = Load("cellar.tmx"); // one spawn, by its bool property, and no "start": the first it is
    const auto arrival = tiled::StartSpawnPosition(*cellar);
    ASSERT_TRUE(arrival);
    EXPECT_FLOAT_EQ(arrival->x, 320.0f);
    EXPECT_FLOAT_EQ(arrival->y, 200.0f);
}

TEST_F(MapMarkersTest, IsometricSpawnsLieAlongTheTileAxes)
{
    const auto map = Load("isometric.tmx"); // 64 x 32 tiles; "start" at (160, 96): 5 cells along x, 3 along y
    const auto start = tiled::StartSpawnPosition(*map);
    ASSERT_TRUE(start);
    EXPECT_FLOAT_EQ(start->x, (5.0f - 3.0f) * 32.0f);
    EXPECT_FLOAT_EQ(start->y, (5.0f + 3.0f) * 16.0f);
    // A shape spawn stands at its centre: the rectangle from cell (1, 1) two cells along x and one along y has its
    // centre at cell (2, 1.5).
    const auto spawns = tiled::FindSpawnPoints(*map);
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_FLOAT_EQ(spawns[0].position.x, (2.0f - 1.5f) * 32.0f);
    EXPECT_FLOAT_EQ(spawns[0].position.y, (2.0f + 1.5f) * 16.0f);
}

TEST_F(MapMarkersTest, MapsWithoutSpawnsGiveNoStart)
{
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileSize = {32.0f, 32.0f};
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Object;
    layer.objectLayer.objects.push_back(Named("Zone"));
    map->Layers().push_back(layer);
    EXPECT_FALSE(tiled::StartSpawnPosition(*map));
}

TEST(MapMarkers, ClassesCompareWithoutCaseAndDoorsAreMarkedByClassOrTarget)
{
    EXPECT_TRUE(tiled::HasClass(Named("DOOR"), "door"));
    EXPECT_FALSE(tiled::HasClass(Named("doors"), "door"));
    EXPECT_TRUE(tiled::IsDoor(Named("Door")));
    EXPECT_TRUE(tiled::IsSpawnPoint(Named("sPawn")));
    EXPECT_FALSE(tiled::IsDoor(Named("Zone")));

    tiled::ObjectData warp = Named("");
    warp.properties.SetProperties(
        {{"target_spawn", "", tiled::PropertyType::String, tiled::PropertyValue(std::string("gate"))}});
    EXPECT_TRUE(tiled::IsDoor(warp));
    tiled::ObjectData numbered = Named("");
    numbered.properties.SetProperties({{"target_map", "", tiled::PropertyType::Int, tiled::PropertyValue(3)}});
    EXPECT_FALSE(tiled::IsDoor(numbered)); // a target must be text
}
