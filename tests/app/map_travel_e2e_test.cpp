// End-to-end: the built game on small maps with spawn points and doors, walked by scripted keys; what happened is
// read from the state dump (map, player, events, camera, notice). The maps are in tests/data/travel: the hall's
// "start" lies right of a door to a missing map and left of a trigger pool and a door to the cellar, whose arrival
// spawn lies inside the door back.
#include "game_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace game_test;

namespace
{

class MapTravel : public ScratchFolderTest
{
  protected:
    nlohmann::json Play(const std::string& map, const std::string& keys, int frames)
    {
        const std::string script = WriteFile(scratch / "keys.txt", keys);
        const auto state = scratch / "state.json";
        const GameRun run = RunGame({"--headless", "--frames", std::to_string(frames), "--fixed-dt", "0.0166667",
                                     "--map", std::string(GLOAMREACH_TEST_DATA_DIR) + "/travel/" + map, "--input",
                                     script, "--dump-state", state.string()},
                                    scratch);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return ReadJson(state);
    }
};

std::string FileName(const nlohmann::json& path)
{
    return std::filesystem::path(path.get<std::string>()).filename().string();
}

// The events as "type object" strings, in order.
std::vector<std::string> EventNames(const nlohmann::json& state)
{
    std::vector<std::string> names;
    for (const auto& event : state["events"])
        names.push_back(event["type"].get<std::string>() + " " + event["object"].get<std::string>());
    return names;
}

} // namespace

TEST_F(MapTravel, ADoorTakesThePlayerToItsSpawnWithoutBouncingAndBackOnceLeftAndEntered)
{
    // Right through the pool into the cellar's door (about frame 22), then still; then down out of the door back,
    // and up into it again (about frame 62).
    const nlohmann::json state = Play("hall.tmx",
                                      "0 D down\n24 D up\n"
                                      "40 S down\n55 S up\n56 W down\n63 W up\n",
                                      80);
    EXPECT_EQ(FileName(state["map"]["path"]), "hall.tmx");
    EXPECT_NEAR(state["player"]["position"][0].get<double>(), 3.0, 0.15);
    EXPECT_NEAR(state["player"]["position"][1].get<double>(), 3.0, 0.15);
    EXPECT_EQ(state["notice"], nullptr);
    const std::vector<std::string> expected = {
        "enter Pool", "enter ToCellar", "exit Pool", "exit ToCellar", "enter Back", // the first door
        "exit Back",                                                                // walked out of it
        "enter Back", "exit Back",                                                  // in again: back to the hall
    };
    EXPECT_EQ(EventNames(state), expected);
    const nlohmann::json& door = state["events"][1];
    EXPECT_EQ(door["map"], "hall.tmx");
    EXPECT_EQ(door["id"], 3);
    EXPECT_EQ(door["class"], "Door");
    EXPECT_EQ(state["events"][4]["map"], "cellar.tmx");
    EXPECT_EQ(state["events"][1]["frame"], state["events"][4]["frame"]); // the arrival counts in the door's frame
    EXPECT_LT(state["events"][4]["frame"].get<int>(), 26);
}

TEST_F(MapTravel, TheCellarArrivesAtItsSpawnAndClampsTheCameraToItsMiddle)
{
    const nlohmann::json state = Play("hall.tmx", "0 D down\n24 D up\n", 40);
    EXPECT_EQ(FileName(state["map"]["path"]), "cellar.tmx");
    EXPECT_NEAR(state["player"]["position"][0].get<double>(), 3.2, 0.15);
    EXPECT_NEAR(state["player"]["position"][1].get<double>(), 2.0, 0.01);
    EXPECT_EQ(state["player"]["velocity"][0], 0.0);
    EXPECT_EQ(state["player"]["facing"], "Right");
    // The cellar (640 pixels square, "camera_clamp") is smaller than the view: it is centred.
    EXPECT_EQ(state["camera"]["target"][0], 320.0);
    EXPECT_EQ(state["camera"]["target"][1], 320.0);
    EXPECT_EQ(state["loadedMaps"], nlohmann::json::array({"cellar.tmx"}));
    EXPECT_EQ(state["world"], nullptr);
}

TEST_F(MapTravel, ADoorThatLeadsNowhereKeepsThePlayerAndSaysWhy)
{
    struct Case
    {
        const char* keys;
        const char* reason;
    };
    for (const Case& c : {Case{"0 A down\n", "missing.tmx"}, Case{"0 S down\n", "no spawn point named \"nowhere\""}})
    {
        SCOPED_TRACE(c.keys);
        const nlohmann::json state = Play("hall.tmx", c.keys, 30);
        EXPECT_EQ(FileName(state["map"]["path"]), "hall.tmx");
        ASSERT_TRUE(state["notice"].is_string());
        EXPECT_NE(state["notice"].get<std::string>().find("Door failed: "), std::string::npos) << state["notice"];
        EXPECT_NE(state["notice"].get<std::string>().find(c.reason), std::string::npos) << state["notice"];
    }
}

TEST_F(MapTravel, ADoorWithinTheMapMovesThePlayerToItsSpawnThere)
{
    const nlohmann::json state = Play("hall.tmx", "0 W down\n7 W up\n", 20); // "Loop" at about frame 6, then "first"
    EXPECT_EQ(FileName(state["map"]["path"]), "hall.tmx");
    EXPECT_NEAR(state["player"]["position"][0].get<double>(), 1.0, 0.01);
    EXPECT_NEAR(state["player"]["position"][1].get<double>(), 1.0, 0.15);
    EXPECT_EQ(state["notice"], nullptr);
}

TEST_F(MapTravel, AnIsometricMapStartsThePlayerAtItsStartSpawn)
{
    const nlohmann::json state = Play("isometric.tmx", "", 1);
    EXPECT_NEAR(state["player"]["position"][0].get<double>(), 0.64, 1e-4);
    EXPECT_NEAR(state["player"]["position"][1].get<double>(), 1.28, 1e-4);
    EXPECT_EQ(state["events"], nlohmann::json::array());
}

TEST_F(MapTravel, AWorldIsWalkedAcrossBothSeamsAndTheNeighboursWallsStopThePlayer)
{
    // quad.world: maps a | b over c | d, 640 x 512 pixels each; "start" in a at (320, 256); b and d have a wall
    // column 64 pixels past the seam, d also a wall row 96 pixels below it.
    const nlohmann::json state = Play("world/quad.world", "0 D down\n90 D up\n90 S down\n", 180);
    EXPECT_EQ(FileName(state["map"]["path"]), "d.tmx");
    EXPECT_EQ(FileName(state["world"]), "quad.world");
    EXPECT_EQ(state["loadedMaps"], nlohmann::json::array({"a.tmx", "b.tmx", "c.tmx", "d.tmx"}));
    EXPECT_NEAR(state["player"]["position"][0].get<double>(), (704.0 - 56.0) / 100.0, 0.02);  // feet against b's wall
    EXPECT_NEAR(state["player"]["position"][1].get<double>(), (608.0 - 143.5) / 100.0, 0.02); // and on d's row
}
