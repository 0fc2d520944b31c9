// Where a door leads, checked before anything changes: another map's named spawn, the same map's, the start spawn
// when none is named, and each way a door can lead nowhere; and the music a map names.
#include "app/map_travel.h"
#include "resources/resource_manager.h"
#include "tiled/headless_window.h"
#include "tiled/importer.h"
#include "tiled/map_paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{

// Ends in a slash, so a map's file name is simply appended to it.
const std::string kTravel = std::string(GLOAMREACH_TEST_DATA_DIR) + "/travel/";

class MapTravelTest : public HeadlessWindowTest
{
  protected:
    DoorComponent Door(const std::string& map, const std::string& spawn)
    {
        // An empty map name stays empty, which makes the door lead within the running map. Any
        // other name becomes a normalized path under the travel data folder.
        return {map.empty() ? std::string() : tiled::NormalizePath(kTravel + map), spawn};
    }
    std::string Reason(const DoorComponent& door)
    {
        // Returns the text of whatever PlanDoorArrival throws. A MapLoadError gives its Reason(),
        // and any other exception gives what(). If nothing is thrown, the result is "no error".
        try
        {
            PlanDoorArrival(importer, hall, door);
        }
        catch (const tiled::MapLoadError& error)
        {
            return error.Reason();
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return "no error";
    }

    const tiled::Importer importer{ResourceManager::Instance()};
    // Loaded again for each test. Its shared pointer is compared by identity to show that the
    // running map is reused.
    std::shared_ptr<tiled::MapRuntime> hall = importer.LoadFromFile(kTravel + "hall.tmx");
};

} // namespace

TEST_F(MapTravelTest, DoorsLeadToTheSpawnTheyNameOrTheStart)
{
    const DoorArrival cellar = PlanDoorArrival(importer, hall, Door("cellar.tmx", "arrival"));
    EXPECT_EQ(std::filesystem::path(cellar.map->Meta().mapPath).filename(), "cellar.tmx");
    EXPECT_FLOAT_EQ(cellar.spawn.x, 320.0f);
    EXPECT_FLOAT_EQ(cellar.spawn.y, 200.0f);

    // Both an empty name and the hall's own file count as the same map. Either way, the door
    // reaches the "first" spawn, at x 100.
    for (const std::string& sameMap : {std::string(), std::string("hall.tmx")})
    {
        const DoorArrival within = PlanDoorArrival(importer, hall, Door(sameMap, "first"));
        EXPECT_EQ(within.map, hall) << "the running map is not loaded again: " << sameMap;
        EXPECT_FLOAT_EQ(within.spawn.x, 100.0f);
    }
    // With no spawn named, the door goes to the spawn named "start", at x 300, even though "first"
    // comes earlier.
    const DoorArrival start = PlanDoorArrival(importer, hall, Door("", ""));
    EXPECT_FLOAT_EQ(start.spawn.x, 300.0f); // "start", not the first
}

TEST_F(MapTravelTest, ADoorThatLeadsNowhereSaysWhy)
{
    EXPECT_NE(Reason(Door("missing.tmx", "start")).find("missing.tmx"), std::string::npos);
    EXPECT_EQ(Reason(Door("cellar.tmx", "nowhere")), "cellar.tmx: no spawn point named \"nowhere\"");
    auto bare = tiled::MapRuntime::Create(); // a map without spawn points, and a door naming none
    bare->Meta().mapPath = "/maps/bare.tmx";
    // With neither a named spawn nor a "start" spawn, planning throws.
    EXPECT_THROW(PlanDoorArrival(importer, bare, Door("", "")), std::runtime_error);
}

TEST_F(MapTravelTest, AMapsMusicBecomesTheTrackAndAMapWithoutKeepsTheOld)
{
    ecs::Registry registry;
    const ecs::Entity speaker = registry.create();
    auto& music = registry.emplace<AudioMusicComponent>(speaker);
    music.trackId = "bgm";
    music.path = "assets/audio/bgm.ogg";

    // The hall has no music property, so the speaker keeps its old track and path.
    PlayMapMusic(registry, speaker, *hall, kMapMusicCrossFadeSeconds); // no "music" property
    EXPECT_EQ(music.trackId, "bgm");

    const auto cellar = importer.LoadFromFile(kTravel + "cellar.tmx");
    // The cellar's music is taken as a path beside the map file and gets a new track id.
    PlayMapMusic(registry, speaker, *cellar, kMapMusicCrossFadeSeconds);
    EXPECT_EQ(music.path, tiled::NormalizePath(kTravel + "cellar.ogg"));
    EXPECT_NE(music.trackId, "bgm");
    EXPECT_FLOAT_EQ(music.crossFadeSeconds, 0.5f);
}
