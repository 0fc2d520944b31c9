// The files a map or world needs to be played, doors followed: what the browser page fetches one at a time.
#include "app/play_files.h"
#include "tiled/map_paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{

// Ends in a slash so each test can append a bare file name. The expected paths go through
// tiled::NormalizePath, so FindMissingPlayFile must return its answer in that same normalized
// form.
const std::string kTravel = std::string(GLOAMREACH_TEST_DATA_DIR) + "/travel/";

} // namespace

// FindMissingPlayFile names one file that is not there, or returns an empty string when everything
// the map needs exists.
TEST(PlayFiles, DoorsAreFollowedToTheMapsTheyLeadTo)
{
    // The hall's doors lead to the cellar, which is there, and to missing.tmx, which is not.
    EXPECT_EQ(FindMissingPlayFile(kTravel + "hall.tmx"), tiled::NormalizePath(kTravel + "missing.tmx"));
    EXPECT_EQ(FindMissingPlayFile(kTravel + "isometric.tmx"), ""); // no doors, nothing missing
    // A starting map that does not exist is itself the missing file, reported under the path that
    // was asked for.
    EXPECT_EQ(FindMissingPlayFile(kTravel + "absent.tmx"), tiled::NormalizePath(kTravel + "absent.tmx"));
}

TEST(PlayFiles, AWorldNeedsItsMapsAndTheirFiles)
{
    // The world in the test data, with every map it lists and their files present, needs nothing
    // more.
    EXPECT_EQ(FindMissingPlayFile(kTravel + "world/quad.world"), "");
    // The process id in the folder name keeps runs of this test in parallel processes from sharing
    // or deleting each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gloamreach_play_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The world lists one map that has not been written yet, so that map is the answer.
    std::ofstream(folder / "game.world") << R"({"maps": [{"fileName": "west.tmx", "x": 0, "y": 0}]})";
    EXPECT_EQ(FindMissingPlayFile((folder / "game.world").string()),
              tiled::NormalizePath((folder / "west.tmx").string()));
    // Once the map exists, the search goes on into it and stops at its tileset, which is still
    // unwritten.
    std::ofstream(folder / "west.tmx")
        << "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" source=\"west.tsx\"/></map>\n";
    EXPECT_EQ(FindMissingPlayFile((folder / "game.world").string()),
              tiled::NormalizePath((folder / "west.tsx").string())); // then the map's own files
    std::filesystem::remove_all(folder);
}

TEST(PlayFiles, ALivingObjectNeedsItsSheetAndTheSheetsImage)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gloamreach_play_sheets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "art");
    // The hidden layer's object never comes alive, so its sheet is not needed.
    std::ofstream(folder / "yard.tmx")
        << "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"16\" tileheight=\"16\">"
           "<objectgroup id=\"1\" name=\"Hidden\" visible=\"0\"><object id=\"1\" x=\"0\" y=\"0\"><properties>"
           "<property name=\"sheet\" type=\"file\" value=\"ghost.json\"/></properties></object></objectgroup>"
           "<group id=\"2\" name=\"Props\"><objectgroup id=\"3\" name=\"Lamps\"><object id=\"2\" x=\"8\" y=\"8\">"
           "<properties><property name=\"sheet\" type=\"file\" value=\"lamp.json\"/></properties></object>"
           "</objectgroup></group></map>\n";
    // Each call searches again from the start, so every check below sees the files as they are at
    // that moment.
    const auto missing = [&] { return FindMissingPlayFile((folder / "yard.tmx").string()); };
    // The visible object sits in an object layer nested inside a group, and its sheet is still
    // found.
    EXPECT_EQ(missing(), tiled::NormalizePath((folder / "lamp.json").string()));
    // The sheet's image path is relative, and the expectation below shows it is resolved from the
    // sheet's own folder, giving folder/art/lamp.png.
    std::ofstream(folder / "lamp.json")
        << R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": 100}],
               "meta": {"image": "art/lamp.png", "frameTags": []}})";
    EXPECT_EQ(missing(), tiled::NormalizePath((folder / "art/lamp.png").string()));
    // A real image is copied in, so the sheet's image now exists.
    std::filesystem::copy_file(std::string(GLOAMREACH_TEST_DATA_DIR) + "/animation/hero.png", folder / "art/lamp.png");
    // Empty although ghost.json was never written, which shows that the object on the hidden layer
    // needs no sheet.
    EXPECT_EQ(missing(), "");
    std::ofstream(folder / "lamp.json") << "{ not a sheet"; // broken, not missing: loading the map reports it
    EXPECT_EQ(missing(), "");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(FindMissingPlayFile(std::string(GLOAMREACH_TEST_DATA_DIR) + "/alive/creatures.tmx"), "");
}

TEST(PlayFiles, MusicComesAfterEveryMapTheDoorsLeadTo)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gloamreach_play_music_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Wraps the given XML in a 2 x 2 orthogonal map with 16-pixel cells and writes it into the
    // scratch folder.
    const auto writeMap = [&](const char* name, const char* inside) {
        std::ofstream(folder / name) << "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                                        "width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">"
                                     << inside << "</map>\n";
    };
    // The hall names a music file and has a door whose target_map is yard.tmx. Neither of those
    // files exists yet.
    writeMap("hall.tmx", "<properties><property name=\"music\" type=\"file\" value=\"tunes/hall.ogg\"/></properties>"
                         "<objectgroup id=\"1\"><object id=\"1\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"><properties>"
                         "<property name=\"target_map\" type=\"file\" value=\"yard.tmx\"/></properties></object>"
                         "</objectgroup>");
    const auto missing = [&] { return FindMissingPlayFile((folder / "hall.tmx").string()); };
    // Both yard.tmx and tunes/hall.ogg are missing, but the door's map is reported first.
    EXPECT_EQ(missing(), tiled::NormalizePath((folder / "yard.tmx").string()));
    writeMap("yard.tmx", "");
    // Only with yard.tmx in place does the hall's music become the missing file.
    EXPECT_EQ(missing(), tiled::NormalizePath((folder / "tunes/hall.ogg").string()));
    std::filesystem::create_directories(folder / "tunes");
    // Four bytes are enough: the expectation below treats the file as present without it being a
    // whole Ogg stream.
    std::ofstream(folder / "tunes/hall.ogg") << "OggS";
    EXPECT_EQ(missing(), "");
    std::filesystem::remove_all(folder);
}
