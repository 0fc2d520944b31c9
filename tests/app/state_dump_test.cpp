// state_dump_test.cpp: the map section of the state dump: the tile colliders as world-pixel boxes with their
// sensor flags, in the order the collision builder made them.
#include "app/state_dump.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// A 4 x 3 map of 32-pixel cells; one tileset whose gid 2 is a trigger tile.
std::shared_ptr<tiled::MapRuntime> MakeMap()
{
    // Only gid 2 has tile data (tiles is keyed by gid). Gid 1 has none, yet it still collides in
    // the tests below, because the layer is collidable.
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileCount = {4.0f, 3.0f};
    map->Meta().tileSize = {32.0f, 32.0f};
    tiled::TilesetData tileset;
    tileset.firstGid = 1;
    tileset.lastGid = 2;
    tiled::TileData trigger;
    trigger.id = 1;
    trigger.gid = 2;
    trigger.runtimeFlags.collidable = true;
    trigger.runtimeFlags.trigger = true;
    tileset.tiles[2] = trigger;
    map->Tilesets().push_back(std::move(tileset));
    return map;
}

// Fills only the three fields the map section reads. It holds pointers into world and map, so it
// must not outlive them.
GameStateSnapshot Snapshot(World& world, ecs::Entity mapEntity, const tiled::MapRuntime& map)
{
    GameStateSnapshot snapshot;
    snapshot.registry = &world.Registry();
    snapshot.mapEntity = mapEntity;
    snapshot.map = &map;
    return snapshot;
}

} // namespace

TEST(StateDump, ListsTileCollidersAsWorldPixelBoxesInCreationOrder)
{
    World world;
    world.Init({0.0f, 0.0f});
    const ecs::Entity mapEntity = world.CreateEntity();
    // World units are scaled by 100 here: 1.0 gives 100 pixels and 0.5 gives 50.
    world.Registry().get<TransformComponent>(mapEntity).position = {1.0f, 0.5f}; // the map at (100, 50) pixels
    auto map = MakeMap();
    // Row 0: two solid cells, then a trigger; row 2: one solid cell at column 3.
    tiled::LayerData layer;
    layer.runtimeFlags.collidable = true;
    // 12 cells make 4 columns by 3 rows in row-major order, so index 11 is row 2, column 3.
    layer.tileLayer.tiles.resize(12);
    layer.tileLayer.tiles[0].gid = 1;
    layer.tileLayer.tiles[1].gid = 1;
    layer.tileLayer.tiles[2].gid = 2;
    layer.tileLayer.tiles[11].gid = 1;
    map->Layers().push_back(std::move(layer));
    world.Registry().emplace<TilemapComponent>(mapEntity).map = map;
    // Must come after the TilemapComponent is attached, since it builds the colliders from that
    // component's map.
    RebuildTilemapCollision(world, mapEntity);

    const nlohmann::ordered_json dump = BuildStateDump(Snapshot(world, mapEntity, *map));

    const nlohmann::ordered_json& json = dump["map"];
    ASSERT_EQ(json["colliders"], 3);
    const std::vector<std::vector<double>> boxes = json["colliderBoxes"];
    // Cells 0 and 1 merge into one 64 x 32 box at (100, 50). The trigger cell at column 2 stays
    // apart: x = 100 + 64 = 164. Cell 11 lands at x = 100 + 3·32 = 196 and y = 50 + 2·32 = 114.
    const std::vector<std::vector<double>> expected{{100, 50, 64, 32}, {164, 50, 32, 32}, {196, 114, 32, 32}};
    EXPECT_EQ(boxes, expected);
    // One flag per box, in the same order as colliderBoxes: only the trigger cell is a sensor.
    EXPECT_EQ(json["colliderTriggers"], (nlohmann::ordered_json{false, true, false}));
    const std::vector<std::vector<std::vector<double>>> corners = json["colliderPolygons"];
    ASSERT_EQ(corners.size(), 3u);
    // For the third box the right edge is 196 + 32 = 228 and the bottom is 114 + 32 = 146.
    EXPECT_EQ(corners[2], (std::vector<std::vector<double>>{{196, 114}, {228, 114}, {228, 146}, {196, 146}}))
        << "a box's corners, clockwise from its top left";
}

TEST(StateDump, ListsTheCornersOfIsometricColliders)
{
    World world;
    world.Init({0.0f, 0.0f});
    const ecs::Entity mapEntity = world.CreateEntity();
    auto map = MakeMap();
    // Isometric with 64 x 32 cells. No transform is set, so the map stays at the world origin.
    map->Meta().orientation = tiled::Orientation::Isometric;
    map->Meta().tileSize = {64.0f, 32.0f};
    tiled::LayerData layer;
    layer.runtimeFlags.collidable = true;
    layer.tileLayer.tiles.resize(12);
    layer.tileLayer.tiles[5].gid = 1; // column 1, row 1: its diamond's top corner at (0, 32)
    map->Layers().push_back(std::move(layer));
    world.Registry().emplace<TilemapComponent>(mapEntity).map = map;
    RebuildTilemapCollision(world, mapEntity);

    const nlohmann::ordered_json json = BuildStateDump(Snapshot(world, mapEntity, *map))["map"];
    const std::vector<std::vector<std::vector<double>>> corners = json["colliderPolygons"];
    // The corners are listed left, top, right, bottom. The half-tile offsets are 32 across and 16
    // down from the top corner at (0, 32).
    const std::vector<std::vector<double>> diamond{{-32, 48}, {0, 32}, {32, 48}, {0, 64}};
    EXPECT_EQ(corners, (std::vector<std::vector<std::vector<double>>>{diamond}));
    const std::vector<std::vector<double>> boxes = json["colliderBoxes"];
    // The diamond's extremes give x from -32 to 32 and y from 32 to 64, hence a 64 x 32 box at
    // (-32, 32).
    EXPECT_EQ(boxes, (std::vector<std::vector<double>>{{-32, 32, 64, 32}})) << "the diamond's bounds";
}

TEST(StateDump, MapWithoutCollidersHasEmptyColliderLists)
{
    World world;
    world.Init({0.0f, 0.0f});
    const ecs::Entity mapEntity = world.CreateEntity();
    const auto map = MakeMap();

    // No layers and no TilemapComponent, so no collision was ever built.
    const nlohmann::ordered_json dump = BuildStateDump(Snapshot(world, mapEntity, *map));

    // Each list is an empty JSON array, neither null nor missing.
    EXPECT_EQ(dump["map"]["colliderBoxes"], nlohmann::ordered_json::array());
    EXPECT_EQ(dump["map"]["colliderPolygons"], nlohmann::ordered_json::array());
    EXPECT_EQ(dump["map"]["colliderTriggers"], nlohmann::ordered_json::array());
}
