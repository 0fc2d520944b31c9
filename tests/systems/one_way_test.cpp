// One-way tiles: a line of them across the map lets the player walk through one way and stops it coming back, in
// each of the four directions, set by property or by turning the tile, on orthogonal and isometric maps (where the
// directions run along the map's axes as drawn).
#include "ground_world.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace ground_world;

struct OneWayCase
{
    const char* name;
    std::uint32_t gid;
    std::uint8_t flips;
    bool alongRows; // the way through crosses rows (a line of cells at row 20), else columns
    float sign;     // +1: through towards larger rows or columns
};

// Screen directions that cross the line the given way: on an isometric map, straight down crosses rows forwards and
// straight right crosses columns forwards, as on an orthogonal one.
Vector2 Crossing(bool alongRows, float sign)
{
    return alongRows ? Vector2{0.0f, sign} : Vector2{sign, 0.0f};
}

class OneWayTest : public ::testing::TestWithParam<std::tuple<tiled::Orientation, OneWayCase>>
{
  protected:
    // Walks 1.5 s across the line from `side` (-1: the side of smaller indices); the feet's place across the line.
    float WalkAcross(float side, float sign)
    {
        const auto [orientation, way] = GetParam();
        auto map = MakeMap(orientation);
        tiled::LayerData& layer = AddLayer(*map, 0);
        for (int i = 0; i < kCells; ++i)
            SetCell(layer, way.alongRows ? i : 20, way.alongRows ? 20 : i, way.gid, way.flips);
        GroundWorld ground(map);
        const float from = side < 0.0f ? 16.5f : 24.5f;
        ground.PutFeetAt(way.alongRows ? 20.0f : from, way.alongRows ? from : 20.0f);
        ground.Run(90, Crossing(way.alongRows, sign));
        return way.alongRows ? ground.FeetCell().y : ground.FeetCell().x;
    }
};

TEST_P(OneWayTest, PassesOneWayAndHoldsTheOther)
{
    const OneWayCase way = std::get<1>(GetParam());
    const float entry = -way.sign; // the side the way through starts from
    const float passed = WalkAcross(entry, way.sign);
    EXPECT_TRUE(way.sign > 0.0f ? passed > 21.0f : passed < 20.0f) << "went through to " << passed;
    const float held = WalkAcross(-entry, -way.sign);
    EXPECT_TRUE(way.sign > 0.0f ? held > 21.0f : held < 20.0f) << "came back to " << held;
}

constexpr std::uint8_t kQuarterClockwise = tiled::kFlipDiagonal | tiled::kFlipHorizontal;

INSTANTIATE_TEST_SUITE_P(
    Ways, OneWayTest,
    ::testing::Combine(
        ::testing::Values(tiled::Orientation::Orthogonal, tiled::Orientation::Isometric),
        ::testing::Values(OneWayCase{"Down", kLedge, 0, true, 1.0f}, OneWayCase{"Up", kLedgeUp, 0, true, -1.0f},
                          OneWayCase{"Left", kLedgeLeft, 0, false, -1.0f},
                          OneWayCase{"Right", kLedgeRight, 0, false, 1.0f},
                          OneWayCase{"DownTurnedClockwiseIsLeft", kLedge, kQuarterClockwise, false, -1.0f},
                          OneWayCase{"DownMirroredIsUp", kLedge, tiled::kFlipVertical, true, -1.0f})),
    [](const auto& info) {
        const bool iso = std::get<0>(info.param) == tiled::Orientation::Isometric;
        return std::string(iso ? "Isometric" : "Orthogonal") + std::get<1>(info.param).name;
    });

} // namespace
