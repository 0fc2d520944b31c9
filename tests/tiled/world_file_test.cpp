// Tiled world files: listed maps at their places, pattern maps placed by the numbers in their names, and every way
// a world file can be wrong refused with its reason.
#include "tiled/map_paths.h"
#include "tiled/world_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

class WorldFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id in the folder name keeps two test processes running at once from sharing
        // or deleting each other's folder.
        folder = fs::temp_directory_path() / ("gloamreach_world_" + std::to_string(::getpid()));
        // Clearing before creating means files left by an earlier run with the same pid cannot
        // show up as extra pattern matches.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }
    // Writes text to a file in the test folder and returns its full path; the temporary ofstream
    // is closed at the end of its statement, so the file is complete before anyone reads it.
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    }
    // Returns the message of the WorldFileError thrown while reading text as bad.world, or "no
    // error" if reading succeeds; any other exception type escapes and fails the test.
    std::string Reason(const std::string& text)
    {
        try
        {
            tiled::ReadWorldFile(Write("bad.world", text));
        }
        catch (const tiled::WorldFileError& error)
        {
            return error.what();
        }
        return "no error";
    }
    fs::path folder;
};

} // namespace

TEST_F(WorldFileTest, ListedMapsKeepTheirPlacesAndSizes)
{
    const tiled::WorldFile world = tiled::ReadWorldFile(
        Write("quad.world", R"({"maps": [{"fileName": "a.tmx", "x": 0, "y": 0, "width": 640, "height": 512},
                                   {"fileName": "sub/b.tmx", "x": -640, "y": 512},
                                   {"fileName": "a.tmx", "x": 9, "y": 9}], "type": "world"})"));
    // The three entries collapse to two maps, and paths are compared through NormalizePath: a
    // relative fileName is resolved against the world file's own folder, so "sub/b.tmx" becomes
    // folder/sub/b.tmx.
    ASSERT_EQ(world.maps.size(), 2u); // a map listed twice keeps its first place
    EXPECT_EQ(world.maps[0].path, tiled::NormalizePath((folder / "a.tmx").string()));
    EXPECT_FLOAT_EQ(world.maps[0].bounds.width, 640.0f);
    EXPECT_EQ(world.maps[1].path, tiled::NormalizePath((folder / "sub" / "b.tmx").string()));
    EXPECT_FLOAT_EQ(world.maps[1].bounds.x, -640.0f);
    EXPECT_FLOAT_EQ(world.maps[1].bounds.y, 512.0f);
    EXPECT_FLOAT_EQ(world.maps[1].bounds.width, 0.0f); // not given: the map's own size will count
}

TEST_F(WorldFileTest, PatternsPlaceTheFolderMapsTheyMatchByTheNumbersInTheirNames)
{
    // Only field_0_0 and field_2_1 match: field_x_1 fails the digit groups, meadow_1_1 lacks
    // "field_", and field_1_0 ends in .tsx; empty contents are enough because only names are
    // matched here.
    for (const char* name : {"field_0_0.tmx", "field_2_1.tmx", "field_x_1.tmx", "meadow_1_1.tmx", "field_1_0.tsx"})
        Write(name, "");
    const tiled::WorldFile world = tiled::ReadWorldFile(
        Write("fields.world", R"({"patterns": [{"regexp": "field_(\\d+)_(\\d+)\\.tmx", "multiplierX": 640,
                                          "multiplierY": 480, "offsetX": -10, "offsetY": 20}]})"));
    // The test expects the matches in the order field_0_0, then field_2_1.
    ASSERT_EQ(world.maps.size(), 2u);
    EXPECT_EQ(fs::path(world.maps[0].path).filename(), "field_0_0.tmx");
    EXPECT_EQ(fs::path(world.maps[1].path).filename(), "field_2_1.tmx");
    // The first number group scales by multiplierX and the second by multiplierY, then the offsets
    // are added: 2 * 640 - 10 = 1270 and 1 * 480 + 20 = 500.
    EXPECT_FLOAT_EQ(world.maps[1].bounds.x, 2.0f * 640.0f - 10.0f);
    EXPECT_FLOAT_EQ(world.maps[1].bounds.y, 480.0f + 20.0f);
    EXPECT_FLOAT_EQ(world.maps[1].bounds.width, 640.0f); // a pattern's cell is its maps' size
    EXPECT_FLOAT_EQ(world.maps[1].bounds.height, 480.0f);
}

TEST_F(WorldFileTest, BrokenWorldFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* text;
        const char* reason;
    };
    // Each case pairs a broken world text with a fragment that its error message must contain, so
    // messages may carry more words around it.
    const Case cases[] = {
        {"{\"maps\": [", "not valid JSON"},
        {"[1, 2]", "one JSON object"},
        {"{\"maps\": {}}", "\"maps\" must be a list"},
        {"{\"maps\": [{\"x\": 0}]}", "no \"fileName\""},
        {"{\"maps\": [{\"fileName\": \"a.tmx\", \"x\": \"left\"}]}", "\"x\" must be a number"},
        {"{\"maps\": [{\"fileName\": \"a.tmx\", \"x\": 1e300}]}", "\"x\" is out of range"},
        {"{\"patterns\": [{\"regexp\": \"(\"}]}", "bad \"regexp\""},
        {"{\"patterns\": [{}]}", "no \"regexp\""},
    };
    // A failure message only evaluates what is streamed into it, so Reason runs a second time only
    // when the expectation fails.
    for (const Case& c : cases)
        EXPECT_NE(Reason(c.text).find(c.reason), std::string::npos) << c.text << " -> " << Reason(c.text);
    // A world file that does not exist raises the same WorldFileError type as a malformed one.
    EXPECT_THROW(tiled::ReadWorldFile((folder / "absent.world").string()), tiled::WorldFileError);
    // IsWorldFilePath is judged on the path string alone; neither of these files exists.
    EXPECT_TRUE(tiled::IsWorldFilePath("maps/overworld.world"));
    EXPECT_FALSE(tiled::IsWorldFilePath("maps/overworld.tmx"));
}
