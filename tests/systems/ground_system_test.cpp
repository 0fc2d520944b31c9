// GroundSystem and walking: mud slows the walk by its multiplier (not the dash), on orthogonal and isometric maps,
// and the ground read is the tiles' under the feet collider, from every visible layer.
#include "ground_world.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace ground_world;

struct MudCase
{
    const char* name;
    tiled::Orientation orientation;
};

class MudTest : public ::testing::TestWithParam<MudCase>
{
};

float Distance(Vector2 a, Vector2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Walks one second to the right from the map's middle, over ground of `gid` under an empty top layer; the distance.
float WalkedDistance(tiled::Orientation orientation, std::uint32_t gid, bool dash = false)
{
    auto map = MakeMap(orientation);
    AddLayer(*map, gid);
    AddLayer(*map, 0); // a layer above with no tile here does not hide the ground
    GroundWorld ground(map);
    ground.PutFeetAt(20.0f, 20.0f);
    const Vector2 start = ground.Position();
    ground.Run(dash ? 8 : 60, {1.0f, 0.0f}, dash);
    return Distance(start, ground.Position());
}

TEST_P(MudTest, HalfSpeedMudHalvesTheWalkButNotTheDash)
{
    const tiled::Orientation orientation = GetParam().orientation;
    EXPECT_NEAR(WalkedDistance(orientation, kGrass), 4.0f, 0.01f);
    EXPECT_NEAR(WalkedDistance(orientation, kMud), 2.0f, 0.01f);
    EXPECT_NEAR(WalkedDistance(orientation, kMud, true), WalkedDistance(orientation, kGrass, true), 0.001f);
}

INSTANTIATE_TEST_SUITE_P(Orientations, MudTest,
                         ::testing::Values(MudCase{"Orthogonal", tiled::Orientation::Orthogonal},
                                           MudCase{"Isometric", tiled::Orientation::Isometric},
                                           MudCase{"Hexagonal", tiled::Orientation::Hexagonal}),
                         [](const auto& info) { return std::string(info.param.name); });

// One mud cell among grass: the feet (1.12 x 0.45 units) overlap it at some places and not at others.
TEST(GroundSystemTest, OnlyTheCellsUnderTheFeetCount)
{
    auto map = MakeMap(tiled::Orientation::Orthogonal);
    SetCell(AddLayer(*map, kGrass), 20, 20, kMud);
    GroundWorld ground(map);
    const auto slowAt = [&](float column, float row) {
        ground.PutFeetAt(column, row);
        GroundSystem(ground.world.Registry());
        return ground.world.Registry().get<GroundContactComponent>(ground.player).slowMultiplier;
    };
    EXPECT_FLOAT_EQ(slowAt(20.5f, 20.5f), 0.5f);
    EXPECT_FLOAT_EQ(slowAt(22.0f, 20.5f), 0.5f); // the feet reach 1.75 cells either side
    EXPECT_FLOAT_EQ(slowAt(22.8f, 20.5f), 1.0f);
    EXPECT_FLOAT_EQ(slowAt(20.5f, 21.8f), 1.0f); // 0.7 cells up and down
    EXPECT_FLOAT_EQ(slowAt(20.5f, 21.6f), 0.5f);
}

// The largest damage and the smallest multiplier win; hidden layers and tiles without the property do not count.
TEST(GroundSystemTest, TheWorstTileWinsAndHiddenLayersDoNotCount)
{
    auto map = MakeMap(tiled::Orientation::Orthogonal);
    tiled::LayerData& ground = AddLayer(*map, kGrass);
    SetCell(ground, 19, 20, kThorns);
    SetCell(ground, 20, 20, kSpikes);
    SetCell(ground, 21, 20, kSpring);
    tiled::LayerData& hidden = AddLayer(*map, kMud);
    hidden.visible = false;
    GroundWorld world(map);
    world.PutFeetAt(20.5f, 20.5f);
    GroundSystem(world.world.Registry());
    const auto& contact = world.world.Registry().get<GroundContactComponent>(world.player);
    EXPECT_FLOAT_EQ(contact.damage, 100.0f);
    EXPECT_FLOAT_EQ(contact.slowMultiplier, 1.0f);

    world.PutFeetAt(23.0f, 20.5f); // over the spring and grass only: grass sets no damage, so the spring heals
    GroundSystem(world.world.Registry());
    EXPECT_FLOAT_EQ(contact.damage, -20.0f);
}

} // namespace
