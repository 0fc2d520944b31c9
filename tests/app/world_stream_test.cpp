// WorldStream on a row of eight large maps: what a view loads, what loads ahead of need, what goes when the view
// moves far, where the world starts the player, and that each map's colliders sit at its world place.
#include "app/world_stream.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "resources/resource_manager.h"
#include "tiled/headless_window.h"
#include "tiled/importer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// 40 x 30 cells of 96 pixels: 3840 x 2880, like the game's own map. Only field 3 has a spawn point, and field 1 one
// wall cell at column 2, row 0 (an object-free map of one collidable tile layer).
std::string Field(int column)
{
    std::string cells;
    for (int i = 0; i < 40 * 30; ++i) cells += (column == 1 && i == 2 ? "1," : "0,");
    cells.pop_back();
    const std::string spawn = column == 3 ? " <objectgroup id=\"2\"><object id=\"1\" name=\"start\" type=\"spawn\" "
                                            "x=\"100\" y=\"200\"><point/></object></objectgroup>\n"
                                          : "";
    return "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"40\" height=\"30\" "
           "tilewidth=\"96\" tileheight=\"96\">\n"
           " <tileset firstgid=\"1\" name=\"walls\" tilewidth=\"96\" tileheight=\"96\" tilecount=\"1\" columns=\"1\">"
           "<tile id=\"0\"><properties><property name=\"collidable\" type=\"bool\" value=\"true\"/></properties>"
           "</tile></tileset>\n"
           " <layer id=\"1\" name=\"ground\" width=\"40\" height=\"30\"><data encoding=\"csv\">" +
           cells + "</data></layer>\n" + spawn + "</map>\n";
}

class WorldStreamTest : public HeadlessWindowTest
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("gloamreach_stream_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (int column = 0; column < 8; ++column)
            std::ofstream(folder / ("field_" + std::to_string(column) + "_0.tmx")) << Field(column);
        std::ofstream(folder / "fields.world")
            << R"({"patterns": [{"regexp": "field_(\\d+)_(\\d+)\\.tmx", "multiplierX": 3840, "multiplierY": 2880}]})";
        world.Init({0.0f, 0.0f});
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }
    std::set<std::string> Loaded(const WorldStream& stream)
    {
        std::set<std::string> names;
        for (const LoadedWorldMap& map : stream.Loaded())
            names.insert(fs::path(stream.File().maps[map.index].path).stem().string());
        return names;
    }

    fs::path folder;
    World world;
    const tiled::Importer importer{ResourceManager::Instance()};
};

const Rectangle kView{0.0f, 0.0f, 2400.0f, 1600.0f}; // the game's view: 1200 x 800 at zoom 0.5

Rectangle ViewAt(float x)
{
    return {x, 0.0f, kView.width, kView.height};
}

} // namespace

TEST_F(WorldStreamTest, MapsFollowTheViewNotTheWorld)
{
    WorldStream stream(world, importer, ResourceManager::Instance(),
                       tiled::ReadWorldFile((folder / "fields.world").string()));
    EXPECT_TRUE(stream.Loaded().empty());
    stream.Update(ViewAt(0.0f)); // within one view: fields 0 and 1; nothing else within two
    EXPECT_EQ(Loaded(stream), (std::set<std::string>{"field_0_0", "field_1_0"}));

    stream.Update(ViewAt(20000.0f)); // field 5's middle: 4, 5 and 6 are needed at once, one more ahead of need
    std::set<std::string> loaded = Loaded(stream);
    for (const char* needed : {"field_4_0", "field_5_0", "field_6_0"}) EXPECT_TRUE(loaded.count(needed)) << needed;
    EXPECT_FALSE(loaded.count("field_0_0"));
    EXPECT_FALSE(loaded.count("field_1_0"));
    EXPECT_LE(loaded.size(), 4u);

    stream.Update(ViewAt(20000.0f)); // standing still, the rest of what lies ahead comes one a frame
    stream.Update(ViewAt(20000.0f));
    EXPECT_EQ(Loaded(stream), (std::set<std::string>{"field_3_0", "field_4_0", "field_5_0", "field_6_0", "field_7_0"}));
}

TEST_F(WorldStreamTest, EachMapCollidesAtItsWorldPlaceAndTheStartIsFound)
{
    WorldStream stream(world, importer, ResourceManager::Instance(),
                       tiled::ReadWorldFile((folder / "fields.world").string()));
    const std::optional<Vector2> start = stream.StartSpawn(); // only field 3 has one
    ASSERT_TRUE(start);
    EXPECT_FLOAT_EQ(start->x, (3.0f * 3840.0f + 100.0f) / 100.0f);
    EXPECT_FLOAT_EQ(start->y, 2.0f);

    stream.Update(ViewAt(3840.0f));
    const LoadedWorldMap* field = stream.MapAt({3840.0f + 10.0f, 10.0f});
    ASSERT_NE(field, nullptr);
    const auto& colliders = world.Registry().get<TilemapComponent>(field->entity).colliderEntities;
    ASSERT_EQ(colliders.size(), 1u);
    const Vector2 wall = world.Registry().get<TransformComponent>(colliders[0]).position;
    EXPECT_FLOAT_EQ(wall.x, (3840.0f + 2.5f * 96.0f) / 100.0f);
    EXPECT_FLOAT_EQ(wall.y, 0.48f);
    EXPECT_EQ(stream.MapAt({-5.0f, 10.0f}), nullptr);
}

TEST_F(WorldStreamTest, UnloadingAMapTakesItsEntitiesWithIt)
{
    const std::size_t before = world.Registry().alive();
    {
        WorldStream stream(world, importer, ResourceManager::Instance(),
                           tiled::ReadWorldFile((folder / "fields.world").string()));
        stream.Update(ViewAt(0.0f));
        EXPECT_GT(world.Registry().alive(), before);
        stream.Update(ViewAt(28000.0f));
        EXPECT_FALSE(Loaded(stream).count("field_1_0"));
    }
    EXPECT_EQ(world.Registry().alive(), before);
}
