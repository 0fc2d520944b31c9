// HealthSystem: damage a second scaled by frame time, healing up to full, death at 0, the wait, and the respawn at
// the start spawn of the map died in (or the fixed point), on orthogonal and isometric maps.
#include "ground_world.h"
#include "tiled/map_markers.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace ground_world;

// Runs each health test on both an orthogonal and an isometric map.
class HealthTest : public ::testing::TestWithParam<tiled::Orientation>
{
  protected:
    HealthComponent& Health(GroundWorld& ground)
    {
        // This returns a reference, so tests can write health straight into the live component
        // between runs.
        return ground.world.Registry().get<HealthComponent>(ground.player);
    }
};

TEST_P(HealthTest, ASecondOnDamageTenTakesTenAndASpringHealsUpToFull)
{
    auto map = MakeMap(GetParam());
    tiled::LayerData& layer = AddLayer(*map, kThorns);
    // Rows 30 to 39 become springs, while the rest of the layer stays thorns.
    for (int column = 0; column < kCells; ++column)
        for (int row = 30; row < kCells; ++row) SetCell(layer, column, row, kSpring);
    GroundWorld ground(map);
    ground.PutFeetAt(20.0f, 10.0f);
    // Standing still for 60 frames is one second on thorns at damage 10, which takes health from
    // 100 to 90.
    ground.Run(60, {0.0f, 0.0f});
    EXPECT_NEAR(Health(ground).current, 90.0f, 0.01f);

    Health(ground).current = 50.0f;
    ground.PutFeetAt(20.0f, 35.0f);
    // One second on a spring at damage -20 heals 20, taking health from 50 to 70.
    ground.Run(60, {0.0f, 0.0f});
    EXPECT_NEAR(Health(ground).current, 70.0f, 0.01f);
    // Two more seconds would heal another 40, but healing stops at the full 100.
    ground.Run(120, {0.0f, 0.0f});
    EXPECT_FLOAT_EQ(Health(ground).current, 100.0f);
    EXPECT_EQ(Health(ground).deaths, 0);
}

TEST_P(HealthTest, AtZeroThePlayerWaitsThenComesBackFullAtTheMapsStart)
{
    auto map = MakeMap(GetParam());
    AddLayer(*map, kSpikes);
    tiled::LayerData markers;
    markers.type = tiled::LayerType::Object;
    tiled::ObjectData start;
    start.name = "start";
    start.className = "spawn";
    start.shape = tiled::ObjectShape::Point;
    // This is a point object in map pixels. The respawn is expected at this point divided by
    // kPixelsPerUnit.
    start.position = {160.0f, 320.0f};
    markers.objectLayer.objects.push_back(start);
    map->Layers().push_back(markers);
    GroundWorld ground(map);
    ground.PutFeetAt(20.0f, 20.0f);

    // Spikes deal 100 a second. After 59 frames, 59 * 100 / 60 ≈ 98.3 has been taken, leaving
    // about 1.7.
    ground.Run(59, {1.0f, 0.0f}); // 100 a second: 59 frames leave a little
    EXPECT_GT(Health(ground).current, 0.0f);
    // Two more frames push the total damage past 100, and the death is counted once.
    ground.Run(2, {1.0f, 0.0f});
    EXPECT_EQ(Health(ground).deaths, 1);
    const Vector2 diedAt = ground.Position();
    ground.Run(30, {1.0f, 0.0f}); // half the 0.6 s wait: still where it fell, not walking
    EXPECT_FLOAT_EQ(ground.Position().x, diedAt.x);
    EXPECT_FLOAT_EQ(Health(ground).current, 0.0f);

    // The 7 frames here bring the time since death to 37 frames, about 0.62 s, which is past the
    // 0.6 s wait, so the respawn has happened.
    ground.Run(7, {0.0f, 0.0f});
    const Vector2 spawn = *tiled::StartSpawnPosition(*map);
    // The transform position, not the feet, lands on the spawn point.
    EXPECT_FLOAT_EQ(ground.Position().x, spawn.x / kPixelsPerUnit);
    EXPECT_FLOAT_EQ(ground.Position().y, spawn.y / kPixelsPerUnit);
    // Every cell is spikes, so health has been draining again since the respawn. The tolerance
    // allows two frames of damage at 100 a second.
    EXPECT_NEAR(Health(ground).current, 100.0f, 100.0f * kDt * 2.0f); // full, less the frames since
    EXPECT_EQ(Health(ground).deaths, 1);
}

TEST_P(HealthTest, AMapWithoutStartSendsThePlayerToTheFixedPoint)
{
    auto map = MakeMap(GetParam());
    AddLayer(*map, kSpikes);
    GroundWorld ground(map);
    ground.PutFeetAt(20.0f, 20.0f);
    // 61 frames to die plus 37 frames to wait, after which the player sits at respawnPoint (1, 1)
    // as set in MakePlayer.
    ground.Run(61 + 37, {0.0f, 0.0f});
    EXPECT_EQ(Health(ground).deaths, 1);
    EXPECT_FLOAT_EQ(ground.Position().x, 1.0f);
    EXPECT_FLOAT_EQ(ground.Position().y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Orientations, HealthTest,
                         ::testing::Values(tiled::Orientation::Orthogonal, tiled::Orientation::Isometric),
                         [](const auto& info) {
                             // This names each instance after its orientation, so a failure shows
                             // which map kind broke.
                             return std::string(info.param == tiled::Orientation::Isometric ? "Isometric"
                                                                                            : "Orthogonal");
                         });

} // namespace
