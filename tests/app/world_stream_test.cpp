// WorldStream on a row of eight large maps: what a view loads, what loads ahead of need, what goes when the view
// moves far, where the world starts the player, and that each map's colliders sit at its world place. Then a map of
// 5,000 colliders coming ahead of need a slice a frame, and maps read only to look, which stay unloaded.
#include "app/world_stream.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "resources/resource_manager.h"
#include "tiled/headless_window.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"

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
    // walls.tmx: 100 x 100 cells of 32 pixels, collidable and breakable in a checkerboard, so no two merge: 5,000
    // colliders. Placed
    // at x = wallsX beside field 0 by arrival.world.
    fs::path ArrivalWorld(float wallsX)
    {
        std::string cells;
        for (int i = 0; i < 100 * 100; ++i) cells += (i % 100 + i / 100) % 2 == 0 ? "1," : "0,";
        cells.pop_back();
        fs::copy_file(fs::path(GLOAMREACH_TEST_DATA_DIR) / "tiled" / "tiles.png", folder / "tiles.png",
                      fs::copy_options::overwrite_existing);
        std::ofstream(folder / "walls.tmx")
            << "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"100\" "
               "height=\"100\" tilewidth=\"32\" tileheight=\"32\">\n <tileset firstgid=\"1\" name=\"walls\" "
               "tilewidth=\"32\" tileheight=\"32\" tilecount=\"2\" columns=\"2\"><image source=\"tiles.png\" "
               "width=\"64\" height=\"32\"/><tile id=\"0\"><properties><property name=\"collidable\" "
               "type=\"bool\" value=\"true\"/><property name=\"breakable\" type=\"bool\" value=\"true\"/>"
               "</properties></tile></tileset>\n <layer id=\"1\" name=\"walls\" "
               "width=\"100\" height=\"100\"><data encoding=\"csv\">"
            << cells << "</data></layer>\n</map>\n";
        std::ofstream(folder / "arrival.world")
            << R"({"maps": [{"fileName": "field_0_0.tmx", "x": 0, "y": 0, "width": 3840, "height": 2880},
                            {"fileName": "walls.tmx", "x": )"
            << wallsX << R"(, "y": 0, "width": 3200, "height": 3200}]})";
        return folder / "arrival.world";
    }
    std::size_t MapEntities()
    {
        std::size_t count = 0;
        world.Registry().view<const TilemapComponent>().each([&](const TilemapComponent&) { ++count; });
        return count;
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

    // Standing still, the rest of what lies ahead comes a slice a frame: each map is read in one frame and gets its
    // colliders in the next.
    for (int frame = 0; frame < 3; ++frame) stream.Update(ViewAt(20000.0f));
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

// Views are 2400 pixels wide: walls.tmx at x = 6000 lies within two views of a view at 0, not within one.
TEST_F(WorldStreamTest, AMapAheadOfNeedArrivesASliceAFrameAndOnlyThenDraws)
{
    WorldStream stream(world, importer, ResourceManager::Instance(),
                       tiled::ReadWorldFile(ArrivalWorld(6000.0f).string()));
    stream.Update(ViewAt(0.0f)); // field 0 at once; walls.tmx read
    EXPECT_EQ(Loaded(stream), (std::set<std::string>{"field_0_0"}));
    EXPECT_TRUE(stream.Arriving());
    const std::size_t read = world.Registry().alive();

    stream.Update(ViewAt(0.0f)); // its first batch of colliders, not yet drawn
    EXPECT_EQ(Loaded(stream), (std::set<std::string>{"field_0_0"}));
    EXPECT_EQ(world.Registry().alive(), read + kCollidersPerSlice);
    EXPECT_EQ(MapEntities(), 1u);

    stream.Update(ViewAt(0.0f)); // the rest: now it draws and collides
    EXPECT_EQ(Loaded(stream), (std::set<std::string>{"field_0_0", "walls"}));
    EXPECT_FALSE(stream.Arriving());
    const LoadedWorldMap* walls = stream.MapAt({6010.0f, 10.0f});
    ASSERT_NE(walls, nullptr);
    const auto& colliders = world.Registry().get<TilemapComponent>(walls->entity).colliderEntities;
    EXPECT_EQ(colliders.size(), 5000u);
    // Made before the map's entity was, its breakable walls name it once installed, so a dash can break them.
    EXPECT_TRUE(std::all_of(colliders.begin(), colliders.end(), [&](ecs::Entity collider) {
        return world.Registry().get<BreakableTileComponent>(collider).mapEntity == walls->entity;
    }));
    EXPECT_EQ(world.Registry().alive(), read + 5000u + 1u);
    EXPECT_EQ(MapEntities(), 2u);
}

TEST_F(WorldStreamTest, AMapOnItsWayArrivesAtOnceWhenTheViewNeedsIt)
{
    WorldStream stream(world, importer, ResourceManager::Instance(),
                       tiled::ReadWorldFile(ArrivalWorld(6000.0f).string()));
    stream.Update(ViewAt(0.0f));
    stream.Update(ViewAt(0.0f));    // walls.tmx has its first batch
    stream.Update(ViewAt(6000.0f)); // a teleport onto it
    const LoadedWorldMap* walls = stream.MapAt({6010.0f, 10.0f});
    ASSERT_NE(walls, nullptr);
    const auto& tilemap = world.Registry().get<TilemapComponent>(walls->entity);
    EXPECT_EQ(tilemap.colliderEntities.size(), 5000u);
    EXPECT_FALSE(tilemap.colliderGrid.entities.empty());
}

TEST_F(WorldStreamTest, AMapGivenUpOnItsWayLeavesNothingBehind)
{
    const std::size_t before = world.Registry().alive();
    {
        WorldStream stream(world, importer, ResourceManager::Instance(),
                           tiled::ReadWorldFile(ArrivalWorld(6000.0f).string()));
        stream.Update(ViewAt(0.0f));
        stream.Update(ViewAt(0.0f));
        ASSERT_GT(world.Registry().alive(), before + kCollidersPerSlice);
        stream.Update(ViewAt(-40000.0f)); // far beyond three views of both maps
        EXPECT_TRUE(stream.Loaded().empty());
        EXPECT_EQ(world.Registry().alive(), before);

        stream.Update(ViewAt(0.0f));
        stream.Update(ViewAt(0.0f)); // on its way again when the game ends
    }
    EXPECT_EQ(world.Registry().alive(), before);
}

// Field 0 leaves while walls.tmx (at x = 17000) is on its way: the textures of maps no longer loaded go, but not
// the arriving map's.
TEST_F(WorldStreamTest, TheArrivingMapKeepsItsTexturesWhenAnotherMapGoes)
{
    WorldStream stream(world, importer, ResourceManager::Instance(),
                       tiled::ReadWorldFile(ArrivalWorld(17000.0f).string()));
    stream.Update(ViewAt(0.0f));
    stream.Update(ViewAt(10000.0f)); // field 0 kept, walls.tmx read
    stream.Update(ViewAt(11500.0f)); // field 0 unloaded, walls.tmx still on its way
    ASSERT_EQ(stream.Loaded().size(), 0u);
    stream.Update(ViewAt(11500.0f));
    const LoadedWorldMap* walls = stream.MapAt({17010.0f, 10.0f});
    ASSERT_NE(walls, nullptr);
    const std::vector<tiled::MapImage> images =
        tiled::ListMapImages(*world.Registry().get<TilemapComponent>(walls->entity).map);
    ASSERT_FALSE(images.empty());
    for (const tiled::MapImage& image : images)
        EXPECT_TRUE(ResourceManager::Instance().HasTexture(image.textureId)) << image.path;
}

// Finding the start and learning the size of maps the world file gives none read maps and let them go, so a world
// of thousands of maps never holds more than its view.
TEST_F(WorldStreamTest, MapsReadOnlyToLookStayUnloaded)
{
    const std::size_t before = world.Registry().alive();
    WorldStream stream(world, importer, ResourceManager::Instance(),
                       tiled::ReadWorldFile((folder / "fields.world").string()));
    ASSERT_TRUE(stream.StartSpawn()); // in field 3, after three maps without one
    EXPECT_TRUE(stream.Loaded().empty());
    EXPECT_EQ(world.Registry().alive(), before);

    std::ofstream(folder / "unsized.world") << R"({"maps": [{"fileName": "field_0_0.tmx", "x": 0, "y": 0},
                                                         {"fileName": "field_1_0.tmx", "x": 3840, "y": 0}]})";
    WorldStream unsized(world, importer, ResourceManager::Instance(),
                        tiled::ReadWorldFile((folder / "unsized.world").string()));
    EXPECT_TRUE(unsized.Loaded().empty());
    EXPECT_EQ(world.Registry().alive(), before);
    const Rectangle bounds = unsized.Bounds();
    EXPECT_FLOAT_EQ(bounds.width, 7680.0f);
    EXPECT_FLOAT_EQ(bounds.height, 2880.0f);
}
