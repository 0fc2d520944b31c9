// End-to-end: objects with a sheet come alive on tests/data/alive/creatures.tmx: a point object playing its named
// tag, a rectangle playing the sheet's first tag and colliding, and an object of a hidden layer left out; read from
// the state dump.
#include "game_runner.h"

#include <gtest/gtest.h>
#include <string>

using namespace game_test;

namespace
{

class MapEntities : public ScratchFolderTest
{
};

} // namespace

TEST_F(MapEntities, ObjectsWithASheetPlayItLoopingWhereTheyStand)
{
    const auto state = scratch / "state.json";
    // 30 frames of 1/60 s: half a second, five frames of 100 ms, so the four-frame Blink has wrapped once to 1.
    const GameRun run =
        RunGame({"--headless", "--frames", "30", "--fixed-dt", "0.0166667", "--map",
                 std::string(GLOAMREACH_TEST_DATA_DIR) + "/alive/creatures.tmx", "--dump-state", state.string()},
                scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json dump = ReadJson(state);
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"name": "Lantern", "class": "Light", "position": [200.0, 296.0], "clip": "Blink", "frameIndex": 1},
        {"name": "Banner", "class": "", "position": [432.0, 164.0], "clip": "Idle", "frameIndex": 0}])");
    EXPECT_EQ(dump["entities"], expected) << "the lantern stands on its point at its frame's size (8 x 8), the "
                                             "banner fills its box; the hidden layer's ghost is not there";
    const nlohmann::json bannerOutline = nlohmann::json::parse("[[400, 100], [464, 100], [464, 228], [400, 228]]");
    EXPECT_EQ(dump["map"]["colliderPolygons"], nlohmann::json::array({bannerOutline})) << "only the banner collides";
}
