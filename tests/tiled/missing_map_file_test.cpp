// FindMissingMapFile: the first file a map needs and lacks, in the order the reader opens them, then its images;
// what the browser page fetches one by one before the game starts.
#include "scratch_maps.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Checks FindMissingMapFile against real files in a scratch folder. Each case writes two tileset
// files, then its own map at sub/map.tmx. It expects the full scratch path of the first missing
// file, or "" when nothing is missing, and nothing on standard error. Map references resolve from
// the map's folder, and a tileset's image resolves from the tileset's own folder.
std::string MapNaming(const std::string& inside)
{
    // Wraps the given elements in a 2 x 2 orthogonal map with 16 pixel tiles.
    return "<?xml version=\"1.0\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" width=\"2\" height=\"2\" "
           "tilewidth=\"16\" tileheight=\"16\">\n" +
           inside + "</map>\n";
}

// Refers to tiles.tsx, which resolves to sub/tiles.tsx, the tileset every case writes.
const std::string kTilesLayer = " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
                                " <layer name=\"ground\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,4</data>"
                                "</layer>\n";

struct Case
{
    const char* what;
    std::string map;     // written to sub/map.tmx
    // Empty means the call must return "".
    const char* missing; // relative to the scratch folder; "" when nothing is missing
};

} // namespace

TEST(FindMissingMapFile, NamesTheFirstFileTheMapLacks)
{
    // The two-tileset case names one.tsx, the first in file order, not two.tsx. The bare.tsx case
    // finds the tileset present and names its image, resolved from sets/ rather than sub/. An
    // unparsable map returns "".
    const Case cases[] = {
        {"everything there", MapNaming(kTilesLayer), ""},
        {"an external tileset, relative to the map",
         MapNaming(" <tileset firstgid=\"1\" source=\"../sets/absent.tsx\"/>\n"), "sets/absent.tsx"},
        {"the first of two tilesets",
         MapNaming(" <tileset firstgid=\"1\" source=\"one.tsx\"/>\n"
                   " <tileset firstgid=\"9\" source=\"two.tsx\"/>\n"),
         "sub/one.tsx"},
        {"a template",
         MapNaming(" <objectgroup name=\"things\"><object id=\"1\" template=\"tx/absent.tx\"/>"
                   "</objectgroup>\n"),
         "sub/tx/absent.tx"},
        {"an image layer's image", MapNaming(" <imagelayer name=\"sky\"><image source=\"sky.png\"/></imagelayer>\n"),
         "sub/sky.png"},
        {"an image in a group",
         MapNaming(" <group name=\"g\"><imagelayer name=\"sky\"><image source=\"art/sky.png\"/>"
                   "</imagelayer></group>\n"),
         "sub/art/sky.png"},
        {"a tileset's image, relative to the tileset",
         MapNaming(" <tileset firstgid=\"1\" source=\"../sets/bare.tsx\"/>\n"), "sets/art/bare.png"},
        {"a broken map is the load's to report", "<map", ""},
    };
    for (const Case& c : cases)
    {
        // A fresh scratch folder per case, so files from one case cannot satisfy another.
        ScratchMaps scratch;
        scratch.Write("sub/tiles.tsx", "<?xml version=\"1.0\"?>\n<tileset name=\"t\" tilewidth=\"16\" "
                                       "tileheight=\"16\" tilecount=\"8\" columns=\"4\"><image source=\"../tiles.png\" "
                                       "width=\"64\" height=\"32\"/></tileset>\n");
        scratch.Write("sets/bare.tsx", "<?xml version=\"1.0\"?>\n<tileset name=\"b\" tilewidth=\"16\" "
                                       "tileheight=\"16\" tilecount=\"8\" columns=\"4\"><image source=\"art/bare.png\" "
                                       "width=\"64\" height=\"32\"/></tileset>\n");
        const std::string map = scratch.Write("sub/map.tmx", c.map);
        testing::internal::CaptureStderr();
        const std::string missing = tiled::FindMissingMapFile(map);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what << ": it prints nothing";
        // A non-empty missing entry is turned into its full path with scratch.Path; an empty one
        // expects "".
        EXPECT_EQ(missing, *c.missing ? scratch.Path(c.missing) : "") << c.what;
    }
}

TEST(FindMissingMapFile, NamesTheMapItselfWhenItIsNotThere)
{
    ScratchMaps scratch;
    // When the map itself is absent, its own path is returned.
    EXPECT_EQ(tiled::FindMissingMapFile(scratch.Path("maps/none.tmj")), scratch.Path("maps/none.tmj"));
}
