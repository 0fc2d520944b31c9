// Breakable tiles: a wall of rocks stops a walk, and a dash goes through it, breaking what it touched (the cells
// emptied in the map model, their colliders gone, nothing else rebuilt), on orthogonal and isometric maps.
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
    EXPECT_EQ(Tilemap().colliderEntities.size(), std::size_t(kCells) + 1);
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
    ASSERT_FALSE(broken.empty());
    const std::size_t colliders = Tilemap().colliderEntities.size();
    EXPECT_EQ(colliders, std::size_t(kCells) + 1 - broken.size());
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

TEST_P(BreakableTest, ASecondBreakOfTheSameCellFindsNothing)
{
    const ecs::Entity rock = Tilemap().colliderEntities.front();
    ASSERT_NE(ground->world.Registry().try_get<BreakableTileComponent>(rock), nullptr);
    EXPECT_TRUE(breakable_tiles_system_detail::BreakTile(ground->world, rock));
    EXPECT_FALSE(breakable_tiles_system_detail::BreakTile(ground->world, rock));
    EXPECT_EQ(Tilemap().brokenCells.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Orientations, BreakableTest,
                         ::testing::Values(tiled::Orientation::Orthogonal, tiled::Orientation::Isometric),
                         [](const auto& info) {
                             return std::string(info.param == tiled::Orientation::Isometric ? "Isometric"
                                                                                            : "Orthogonal");
                         });

} // namespace
