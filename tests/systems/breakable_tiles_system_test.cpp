// Breakable tiles: a wall of rocks stops a walk, and a dash goes through it, breaking what it touched (the cells
// emptied in the map model, the rest of their block rebuilt, nothing else), on orthogonal and isometric maps.
#include "ground_world.h"
#include "tiled/tile_layer_cells.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace ground_world;

class BreakableTest : public ::testing::TestWithParam<tiled::Orientation>
{
  protected:
    // A row of rocks across the map at row 20, a plain wall cell beside the path.
    void SetUp() override
    {
        auto map = MakeMap(GetParam());
        tiled::LayerData& rocks = AddLayer(*map, 0);
        for (int column = 0; column < kCells; ++column) SetCell(rocks, column, 20, kRock);
        SetCell(rocks, 2, 2, kWall);
        ground = std::make_unique<GroundWorld>(map);
    }

    const TilemapComponent& Tilemap() const
    {
        return ground->world.Registry().get<TilemapComponent>(ground->mapEntity);
    }

    std::unique_ptr<GroundWorld> ground;
};

TEST_P(BreakableTest, AWalkIsStoppedAndTheRocksStay)
{
    ground->PutFeetAt(20.0f, 17.0f);
    ground->Run(90, {0.0f, 1.0f});
    EXPECT_LT(ground->FeetCell().y, 20.0f);
    EXPECT_TRUE(Tilemap().brokenCells.empty());
    EXPECT_EQ(Tilemap().colliderEntities.size(), 2u); // the row of rocks merged, and the wall
}

TEST_P(BreakableTest, ADashBreaksWhatItTouchesAndGoesOn)
{
    ground->PutFeetAt(20.0f, 18.0f);
    ground->Run(30, {0.0f, 1.0f}); // walks up to the rocks and presses on them
    const Vector2 before = ground->Position();
    ground->Run(9, {0.0f, 1.0f}, true);
    EXPECT_GT(ground->FeetCell().y, 21.0f);
    EXPECT_GT(ground->Position().y - before.y, 1.3f); // the dash's 1.54 units, give or take its first frame

    const std::vector<TileCellRef>& broken = Tilemap().brokenCells;
    // The feet are 3.5 cells wide (1.75 on an isometric map, across more columns): a few of the row's 40 cells go.
    ASSERT_GE(broken.size(), 2u);
    EXPECT_LE(broken.size(), 8u);
    for (const TileCellRef cell : broken)
    {
        EXPECT_EQ(cell.row, 20);
        const auto* instance = tiled::FindCell(tiled::TileLayersInOrder(*ground->map)[cell.tileLayer]->tileLayer,
                                               kCells, cell.column, cell.row);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->gid, 0u);
    }
    const int heard = ground->world.Registry().get<TileBreakerComponent>(ground->player).brokenThisFrame;
    EXPECT_EQ(heard, 0); // counted in the frame they broke, not since
}

// The rocks' row is one collider; breaking two cells out of its middle leaves two pieces that still stop a walk.
TEST_P(BreakableTest, ABreakRebuildsOnlyTheRestOfTheBlock)
{
    ecs::Registry& registry = ground->world.Registry();
    const ecs::Entity wall = Tilemap().colliderEntities.front(); // row 2 comes first
    ASSERT_EQ(registry.try_get<BreakableTileComponent>(wall), nullptr);
    const ecs::Entity row = Tilemap().colliderEntities.back();
    ASSERT_EQ(registry.get<BreakableTileComponent>(row).columns, kCells);

    // A sweep across cells 10 and 11 of the row, in world units.
    const Vector2 left = CellPoint(*ground->map, 10.2f, 20.2f);
    const Vector2 right = CellPoint(*ground->map, 11.8f, 20.8f);
    const Rectangle sweep{std::min(left.x, right.x) / 100.0f, std::min(left.y, right.y) / 100.0f,
                          std::abs(right.x - left.x) / 100.0f, std::abs(right.y - left.y) / 100.0f};
    EXPECT_EQ(breakable_tiles_system_detail::BreakTouched(ground->world, {row, sweep}, {0.0f, 0.0f}), 2);
    EXPECT_FALSE(registry.valid(row));
    EXPECT_TRUE(registry.valid(wall));
    EXPECT_EQ(Tilemap().colliderEntities.size(), 3u); // the wall, and the row's two pieces either side
    EXPECT_EQ(Tilemap().brokenCells.size(), 2u);
    EXPECT_EQ(breakable_tiles_system_detail::BreakTouched(ground->world, {row, sweep}, {0.0f, 0.0f}), 0);

    ground->PutFeetAt(30.0f, 17.0f);
    ground->Run(90, {0.0f, 1.0f});
    EXPECT_LT(ground->FeetCell().y, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Orientations, BreakableTest,
                         ::testing::Values(tiled::Orientation::Orthogonal, tiled::Orientation::Isometric),
                         [](const auto& info) {
                             return std::string(info.param == tiled::Orientation::Isometric ? "Isometric"
                                                                                            : "Orthogonal");
                         });

} // namespace
