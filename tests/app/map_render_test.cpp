// map_render_test.cpp: --render-map end to end: small maps drawn by the built game against the pictures the editor's
// own renderer made of them (tests/data/render/reference, see the README there), and the command's failures.
#include "game_runner.h"
#include "platform/core.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace game_test;

namespace
{

const std::filesystem::path kRenderData = std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "render";

// Blending rounds differently in the editor and in SDL: a channel may differ by this much where layers are
// translucent. Anything wrong in place, flip, turn or colour key differs by far more.
constexpr int kChannelTolerance = 2;

Color Over(Color top, Color bottom)
{
    const auto mix = [&](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>((a * top.a + b * (255 - top.a) + 127) / 255);
    };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
}

struct PictureDifference
{
    int pixels = 0;  // pixels whose channels differ by more than the tolerance
    int firstX = -1;
    int firstY = -1;
};

// The editor's picture is transparent where nothing is drawn (its renderer leaves the map's background colour out);
// the game draws on the background colour, white without one.
PictureDifference Compare(const Image& game, const Image& editor, Color background)
{
    PictureDifference difference;
    for (int y = 0; y < std::min(game.height, editor.height); ++y)
    {
        for (int x = 0; x < std::min(game.width, editor.width); ++x)
        {
            const Color expected = Over(GetImageColor(editor, x, y), background);
            const Color drawn = GetImageColor(game, x, y);
            const int worst = std::max({std::abs(expected.r - drawn.r), std::abs(expected.g - drawn.g),
                                        std::abs(expected.b - drawn.b)});
            if (worst <= kChannelTolerance) continue;
            if (difference.pixels++ == 0) difference.firstX = x, difference.firstY = y;
        }
    }
    return difference;
}

class MapRender : public ScratchFolderTest
{
  protected:
    // Renders the map with the game and compares it with the editor's picture, of the same size and placement.
    void ExpectEditorPicture(const std::filesystem::path& map, const std::filesystem::path& reference, int width,
                             int height, int allowedPixels = 0, Color background = WHITE)
    {
        const auto out = scratch / (map.filename().string() + ".png");
        const GameRun run = RunGame({"--render-map", map.string(), out.string()}, scratch);
        ASSERT_EQ(run.exitCode, 0) << map << ": " << run.output;
        const Image game = LoadImage(out.string().c_str());
        const Image editor = LoadImage(reference.string().c_str());
        ASSERT_NE(game.data, nullptr) << map;
        ASSERT_NE(editor.data, nullptr) << reference;
        EXPECT_EQ(game.width, width) << map;
        EXPECT_EQ(game.height, height) << map;
        EXPECT_EQ(editor.width, width) << reference;
        EXPECT_EQ(editor.height, height) << reference;
        const PictureDifference difference = Compare(game, editor, background);
        EXPECT_LE(difference.pixels, allowedPixels) << map << ": first at (" << difference.firstX << ", " << difference.firstY
                                        << ")";
        UnloadImage(game);
        UnloadImage(editor);
    }
};

}  // namespace

TEST_F(MapRender, DrawsSmallMapsAsTheEditorDoes)
{
    struct Case
    {
        const char* map;
        int width, height;  // the map's cells, widened by its layers' offsets as the editor widens its picture
        int allowedPixels;  // edge pixels of tiles turned by other than quarter turns sample differently
        Color background = WHITE; // the map's background colour
    };
    // The .tmj maps are the editor's JSON exports of the .tmx maps of the same name.
    const Case cases[] = {
        // Flips, oversized and offset tiles, opacity, groups, image layer, objects: 128 x 96 cells, a layer moved up
        // by a pixel, an image layer 70 pixels right.
        {"layers.tmx", 198, 107, 0},
        {"colour_keys.tmx", 146, 84, 0}, // keyed tileset and image layer beside the same image unkeyed
        {"colour_keys.tmj", 146, 84, 0},
        {"infinite.tmx", 512, 512, 0},     // chunks at negative positions: the picture spans the chunks
        {"turned_cells.tmx", 320, 256, 0}, // every flip with and without the diagonal, square and not
        {"turned_cells.tmj", 320, 256, 0},
        {"turned_objects.tmx", 160, 128, 64}, // quarter turns either way, and one tile tilted by 30 degrees
        // Images at their files' sizes, not the sizes written; layers repeated along x and y across the widened
        // picture; parallax factors left out, as in the editor's export; the background colour.
        {"image_layers.tmx", 228, 156, 0, {48, 80, 160, 255}},
        {"image_layers.tmj", 228, 156, 0, {48, 80, 160, 255}},
        // A layer moved by (-8, -16) adds 8 columns on the left and 16 rows on top; offsets add up through a group
        // and halves round outwards; a hidden layer's offset counts too.
        {"layer_offsets.tmx", 96 + 8 + 74, 64 + 16 + 20, 0},
        // A tileset saved when its picture held 2 x 1 tiles, whose picture now holds 4 x 2: its tiles are cut in
        // the picture's own columns, and the gids past the count written draw from it, on cells and objects.
        {"grown_tileset.tmx", 96, 48, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.map);
        const std::filesystem::path map = kRenderData / c.map;
        ExpectEditorPicture(map, kRenderData / "reference" / map.stem().replace_extension(".png"), c.width, c.height,
                            c.allowedPixels, c.background);
    }
}

// A world file draws all its maps at their places, in a picture of the world's bounds: two maps of walls corner to
// corner, and an orthogonal map beside an isometric one, whose picture starts left of its origin.
TEST_F(MapRender, DrawsWorldsAsTheEditorDoes)
{
    const std::filesystem::path travel = std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "travel";
    ExpectEditorPicture(travel / "world" / "quad_tiles.world", travel / "reference" / "quad_tiles.png", 1280, 1024);
    ExpectEditorPicture(travel / "world" / "mixed.world", travel / "reference" / "mixed.png", 784, 512);
}

// Each orientation, stagger setting and render order. Tiles are 40 x 24 on smaller grids, so neighbours overlap and
// the drawing order shows; the editor draws every orientation but the orthogonal one in the same order whatever the
// render order says. The .tmx files come from one generator (see the README there).
TEST_F(MapRender, DrawsEveryOrientationAsTheEditorDoes)
{
    struct Case
    {
        const char* map;
        int width, height;
        // Hexagonal maps turn tiles by 60 and 120 degrees: their edges sample differently. Where two translucent
        // tiles overlap on a third, the editor's blend and SDL's round up to 3 apart.
        int allowedPixels;
    };
    // Each map's "over" layer is moved by (4, 6): the pictures are 4 pixels wider and 6 taller than the cells.
    const Case cases[] = {
        {"orthogonal_right-down.tmx", 164, 70, 0},
        {"orthogonal_right-up.tmx", 164, 70, 0},
        {"orthogonal_left-down.tmx", 164, 70, 0},
        {"orthogonal_left-up.tmx", 164, 70, 0},
        {"isometric_right-down.tmx", 148, 78, 0}, // (5 + 4) x 32 / 2 by (5 + 4) x 16 / 2, and the offset
        {"isometric_right-up.tmx", 148, 78, 0},
        {"isometric_left-down.tmx", 148, 78, 0},
        {"isometric_left-up.tmx", 148, 78, 0},
        {"isometric_infinite.tmx", 1024, 512, 0}, // chunks at negative columns and rows; no offsets
        {"isometric_tile_objects.tmx", 148, 78, 160},
        // Image layers are placed in the editor's pixels, which start half the map's height in cells left of
        // column 0; the repeating ones keep their phase.
        {"isometric_image_layers.tmx", 241, 116, 0},
        {"isometric_parallax.tmx", 228, 122, 0}, // parallax left out, as in the editor's export
        {"staggered_x_odd.tmx", 100, 78, 24},
        {"staggered_x_even.tmx", 100, 78, 24},
        {"staggered_y_odd.tmx", 180, 46, 24},
        {"staggered_y_even.tmx", 180, 46, 24},
        {"staggered_left-up.tmx", 100, 78, 24},
        {"hexagonal_x_odd.tmx", 120, 132, 500},
        {"hexagonal_x_even.tmx", 120, 132, 500},
        {"hexagonal_y_odd.tmx", 180, 91, 500},
        {"hexagonal_y_even.tmx", 180, 91, 500},
        {"hexagonal_right-up.tmx", 180, 91, 500},
        {"hexagonal_infinite.tmx", 1040, 617, 0},
        {"hexagonal_tile_objects.tmx", 120, 132, 500},
        // Tile objects turned by 60, 120 and 180 degrees, mirrored, sized, offset, animated and rotated as well: only
        // edges differ (646 pixels); drawn unturned, 5,403 pixels would.
        {"hexagonal_turned_tile_objects.tmx", 183, 188, 700},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.map);
        const std::filesystem::path map = kRenderData / c.map;
        ExpectEditorPicture(map, kRenderData / "reference" / map.stem().replace_extension(".png"), c.width, c.height,
                            c.allowedPixels);
    }
}

// Shape objects are outlines by design, where the editor fills them, draws them thick with a shadow and pins its
// points: every pixel the game draws must lie on the editor's drawing, and most of the editor's drawing must lie
// near the game's outlines, so each shape is where the editor puts it.
TEST_F(MapRender, DrawsShapeObjectsWhereTheEditorDoes)
{
    for (const char* name : {"isometric_shapes.tmx", "hexagonal_shapes.tmx"})
    {
        SCOPED_TRACE(name);
        const auto out = scratch / (std::string(name) + ".png");
        const GameRun run = RunGame({"--render-map", (kRenderData / name).string(), out.string()}, scratch);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Image game = LoadImage(out.string().c_str());
        const Image editor =
            LoadImage((kRenderData / "reference" / std::filesystem::path(name).replace_extension(".png")).string().c_str());
        ASSERT_NE(game.data, nullptr);
        ASSERT_NE(editor.data, nullptr);
        const auto drawnByGame = [&](int x, int y) {
            const Color c = GetImageColor(game, x, y);
            return c.r != 255 || c.g != 255 || c.b != 255;
        };
        const auto drawnByEditor = [&](int x, int y) { return GetImageColor(editor, x, y).a >= 128; };
        const auto near = [&](int x, int y, int radius, const auto& drawn) {
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (dx * dx + dy * dy > radius * radius || nx < 0 || ny < 0) continue;
                    if (nx < game.width && ny < game.height && nx < editor.width && ny < editor.height && drawn(nx, ny))
                        return true;
                }
            return false;
        };
        int gamePixels = 0, gameAstray = 0, editorPixels = 0, editorAstray = 0;
        for (int y = 0; y < game.height; ++y)
            for (int x = 0; x < game.width; ++x)
            {
                if (drawnByGame(x, y)) ++gamePixels, gameAstray += !near(x, y, 3, drawnByEditor);
                if (drawnByEditor(x, y)) ++editorPixels, editorAstray += !near(x, y, 5, drawnByGame);
            }
        EXPECT_GT(gamePixels, 200);
        EXPECT_EQ(gameAstray, 0);
        EXPECT_LT(editorAstray * 5, editorPixels) << editorAstray << " of " << editorPixels << " far from the game's";
        UnloadImage(game);
        UnloadImage(editor);
    }
}

// The picture is drawn in pieces of 512 x 512 pixels; text objects reaching across the seam at x = 512 must show
// whole on both sides: upright on an isometric map, and turned on an orthogonal one so that the text lies across the
// seam from its unturned box. The editor's glyphs and the game's are both DejaVu Sans but rasterised apart, so their
// ink is compared, as shapes are: strong ink (a channel more than 96 off the bare ground, the same in both) must lie
// within a pixel of the other's. Cut at the seam, 394 of the isometric map's 814 ink pixels and 1,032 of the turned
// texts' 1,077 have no game ink near them; drawn whole, 13 (glyph edges) and none.
TEST_F(MapRender, TextObjectsShowWholeAcrossThePieces)
{
    for (const char* name : {"isometric_text", "turned_text"})
    {
        SCOPED_TRACE(name);
        const auto out = scratch / (std::string(name) + ".png");
        const GameRun run =
            RunGame({"--render-map", (kRenderData / (std::string(name) + ".tmx")).string(), out.string()}, scratch);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto reference = [&](const std::string& suffix) {
            return LoadImage((kRenderData / "reference" / (name + suffix + ".png")).string().c_str());
        };
        const Image game = LoadImage(out.string().c_str());
        const Image editor = reference("");
        const Image ground = reference("_ground");
        ASSERT_NE(game.data, nullptr);
        ASSERT_NE(editor.data, nullptr);
        ASSERT_NE(ground.data, nullptr);
        ASSERT_EQ(game.width, editor.width);
        ASSERT_EQ(game.height, editor.height);
        const auto inked = [&](const Image& picture, int x, int y) {
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return false;
            const Color bare = Over(GetImageColor(ground, x, y), WHITE);
            const Color c = Over(GetImageColor(picture, x, y), WHITE);
            return std::max({std::abs(c.r - bare.r), std::abs(c.g - bare.g), std::abs(c.b - bare.b)}) > 96;
        };
        const auto inkedNear = [&](const Image& picture, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inked(picture, x + dx, y + dy)) return true;
            return false;
        };
        int editorInk = 0, editorInkPastSeam = 0, editorAstray = 0, gameInk = 0, gameAstray = 0;
        for (int y = 0; y < game.height; ++y)
            for (int x = 0; x < game.width; ++x)
            {
                if (inked(editor, x, y))
                    ++editorInk, editorInkPastSeam += x >= 512, editorAstray += !inkedNear(game, x, y);
                if (inked(game, x, y)) ++gameInk, gameAstray += !inkedNear(editor, x, y);
            }
        EXPECT_GT(editorInkPastSeam, 20) << "the fixture's text must lie on both sides of the seam";
        EXPECT_GT(editorInk - editorInkPastSeam, 20) << "the fixture's text must lie on both sides of the seam";
        EXPECT_LT(editorAstray * 20, editorInk) << editorAstray << " of " << editorInk << " far from the game's text";
        EXPECT_LT(gameAstray * 20, gameInk) << gameAstray << " of " << gameInk << " far from the editor's text";
        UnloadImage(game);
        UnloadImage(editor);
        UnloadImage(ground);
    }
}

// A gid no tileset holds shows the missing-texture checker in its cell or object (the editor marks it with a red
// cross), and the load names each such gid once on standard error.
TEST_F(MapRender, TilesNoTilesetHoldsShowTheMissingTextureAndAreNamedOnce)
{
    const std::string blocks = (kRenderData / "blocks.png").string();
    const std::string map = WriteFile(scratch / "uncovered.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="blocks" tilewidth="16" tileheight="16" tilecount="8" columns="4">
  <image source=")" + blocks + R"(" width="64" height="32"/>
 </tileset>
 <layer name="ground" width="3" height="2"><data encoding="csv">17,1,17,
0,0,0</data></layer>
 <objectgroup name="objects"><object id="1" gid="40" x="32" y="32" width="16" height="16"/></objectgroup>
</map>
)");
    const auto out = scratch / "uncovered.png";
    const GameRun run = RunGame({"--render-map", map, out.string()}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // gid 17 fills two cells: it is named once, as is the message.
    const std::size_t named = run.output.find("tile gids 17, 40 that no tileset holds, drawn as the missing texture");
    EXPECT_NE(named, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("missing texture", named + 70), std::string::npos) << run.output;

    const Image picture = LoadImage(out.string().c_str());
    ASSERT_NE(picture.data, nullptr);
    const auto checker = [&](int left, int top) {
        int magenta = 0, black = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x)
            {
                const Color c = GetImageColor(picture, x, y);
                magenta += c.r == 255 && c.g == 0 && c.b == 255;
                black += c.r == 0 && c.g == 0 && c.b == 0;
            }
        return magenta + black == 256 && magenta >= 96 && black >= 96;
    };
    EXPECT_TRUE(checker(0, 0)) << "cell (0, 0)";
    EXPECT_TRUE(checker(32, 0)) << "cell (2, 0)";
    EXPECT_TRUE(checker(32, 16)) << "the tile object";
    EXPECT_FALSE(checker(16, 0)) << "cell (1, 0) holds a tile of the tileset";
    UnloadImage(picture);
}

TEST_F(MapRender, UnloadableMapIsReportedWithExitCodeOne)
{
    const auto out = scratch / "out.png";
    const GameRun missing = RunGame({"--render-map", (scratch / "nowhere.tmx").string(), out.string()}, scratch);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("nowhere.tmx"), std::string::npos) << missing.output;

    const std::string broken = WriteFile(scratch / "broken.tmx", "<map orientation=\"orthogonal\"><layer");
    const GameRun malformed = RunGame({"--render-map", broken, out.string()}, scratch);
    EXPECT_EQ(malformed.exitCode, 1);
    EXPECT_NE(malformed.output.find("broken.tmx"), std::string::npos) << malformed.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(MapRender, MissingOutputIsABadOption)
{
    const GameRun run = RunGame({"--render-map", (kRenderData / "layers.tmx").string()}, scratch);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("Usage: gloamreach"), std::string::npos);
}

// The output is checked before the map is read or drawn: with both the map and the output wrong, the output is
// what the one line names.
TEST_F(MapRender, UnwritableOutputIsReportedFirstWithExitCodeOne)
{
    const struct
    {
        const char* name;
        std::filesystem::path out;
        const char* says;
    } cases[] = {
        {"missing folder", scratch / "no_such_folder" / "out.png", "cannot write"},
        {"a type it cannot write", scratch / "out.gif", "image type"},
        {"no extension", scratch / "out", "image type"},
    };
    for (const auto& c : cases)
    {
        const GameRun run = RunGame({"--render-map", (scratch / "nowhere.tmx").string(), c.out.string()}, scratch);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
        EXPECT_EQ(run.output.find("nowhere.tmx"), std::string::npos) << c.name << ": the map was read first";
        EXPECT_FALSE(std::filesystem::exists(c.out)) << c.name;
    }
}

// The picture is written in the type its extension names; each starts with its format's signature.
TEST_F(MapRender, WritesTheImageTypeTheExtensionNames)
{
    const struct
    {
        const char* file;
        std::string signature;
    } cases[] = {{"out.png", "\x89PNG"}, {"out.jpg", "\xff\xd8\xff"}, {"OUT.JPEG", "\xff\xd8\xff"}, {"out.bmp", "BM"}};
    for (const auto& c : cases)
    {
        const auto out = scratch / c.file;
        const GameRun run = RunGame({"--render-map", (kRenderData / "layers.tmx").string(), out.string()}, scratch);
        ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.output;
        EXPECT_EQ(ReadFile(out).substr(0, c.signature.size()), c.signature) << c.file;
        const Image picture = LoadImage(out.string().c_str());
        EXPECT_GT(picture.width, 0) << c.file << " does not decode";
        UnloadImage(picture);
    }
}

// The editor's own examples, against its renderer run now: only where ../shared and the editor are installed.
TEST_F(MapRender, DrawsTheEditorsExampleMapsAsTheEditorDoes)
{
    const std::filesystem::path corpus = std::filesystem::path(GLOAMREACH_SHARED_DIR) / "corpus" / "tiled-examples";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no ../shared/corpus beside the clone";
    if (std::system("command -v tmxrasterizer > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the editor's tmxrasterizer is not installed (Debian package tiled)";
    // Maps without shape objects, which the game outlines by design.
    const std::pair<const char*, int> maps[] = {
        {"sewers.tmx", 0},
        {"desert.tmx", 0},
        {"perspective_walls.tmx", 0},
        {"isometric_staggered_grass_and_water.tmx", 600}, // translucent tile edges three deep: blends round 3 apart
    };
    for (const auto& [name, allowedPixels] : maps)
    {
        SCOPED_TRACE(name);
        const auto reference = scratch / (std::string("editor_") + name + ".png");
        std::string command = "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing ";
        AppendQuoted(command, (corpus / name).string());
        command += ' ';
        AppendQuoted(command, reference.string());
        command += " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Image editor = LoadImage(reference.string().c_str());
        ASSERT_NE(editor.data, nullptr);
        ExpectEditorPicture(corpus / name, reference, editor.width, editor.height, allowedPixels);
        UnloadImage(editor);
    }
}

// The sticker-knight example draws its pictures in layer order, which objects sorted with the sprites would bury;
// with "ysort" false on every object layer the game draws it as the editor does, on its background colour.
TEST_F(MapRender, ObjectLayersWithoutYSortDrawTheEditorsExampleAsTheEditorDoes)
{
    const std::filesystem::path folder =
        std::filesystem::path(GLOAMREACH_SHARED_DIR) / "corpus" / "tiled-examples" / "sticker-knight" / "map";
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no ../shared/corpus beside the clone";
    if (std::system("command -v tmxrasterizer > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the editor's tmxrasterizer is not installed (Debian package tiled)";

    // A copy in the scratch folder: its tileset named by absolute path, ysort false in every object layer, and
    // without the template instances, which the editor's 1.8 renderer draws as empty placeholders.
    std::ifstream in(folder / "sandbox.tmx");
    std::string map;
    for (std::string line; std::getline(in, line);)
    {
        if (line.find("template=\"") != std::string::npos) continue;
        map += line + "\n";
    }
    map.insert(map.find("source=\"") + 8, folder.string() + "/");
    const std::string ysort = "<properties><property name=\"ysort\" type=\"bool\" value=\"false\"/></properties>";
    for (std::size_t at = map.find("<objectgroup"); at != std::string::npos; at = map.find("<objectgroup", at + 1))
        map.insert(map.find('>', at) + 1, ysort);
    const std::string copy = WriteFile(scratch / "sandbox.tmx", map);

    const auto reference = scratch / "editor_sandbox.png";
    std::string command = "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing ";
    AppendQuoted(command, copy);
    command += ' ';
    AppendQuoted(command, reference.string());
    command += " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Image editor = LoadImage(reference.string().c_str());
    ASSERT_NE(editor.data, nullptr);
    // About a thousand edge pixels of stretched and tilted pictures sample differently in the two renderers; sorted
    // with the sprites, the same map differs in over 300,000.
    ExpectEditorPicture(copy, reference, editor.width, editor.height, 2000, {0x27, 0xb9, 0x9a, 255});
    UnloadImage(editor);
}

// The editor's forest example has no picture of the editor's to compare with (its tiles are parts of one image,
// which the installed editor predates). Its platforms, a tile layer above three object layers of scenery, must show
// whole with ysort false, as in the editor; sorted with the sprites, the scenery buries them.
TEST_F(MapRender, ObjectLayersWithoutYSortStayUnderTheTileLayersAboveThem)
{
    const std::filesystem::path forest =
        std::filesystem::path(GLOAMREACH_SHARED_DIR) / "corpus" / "tiled-examples" / "forest";
    if (!std::filesystem::exists(forest)) GTEST_SKIP() << "no ../shared/corpus beside the clone";
    std::ifstream in(forest / "forest.tmx");
    std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    map.insert(map.find("source=\"") + 8, forest.string() + "/");
    const std::string ysort = "<properties><property name=\"ysort\" type=\"bool\" value=\"false\"/></properties>";
    std::string inPlace = map;
    for (std::size_t at = inPlace.find("<objectgroup"); at != std::string::npos; at = inPlace.find("<objectgroup", at + 1))
        inPlace.insert(inPlace.find('>', at) + 1, ysort);
    std::string platformsOnly = map;
    for (std::size_t at = platformsOnly.find("<objectgroup"); at != std::string::npos;
         at = platformsOnly.find("<objectgroup", at))
        platformsOnly.erase(at, platformsOnly.find("</objectgroup>", at) + 14 - at);

    const auto render = [&](const std::string& name, const std::string& text) {
        const auto out = scratch / (name + ".png");
        const GameRun run = RunGame({"--render-map", WriteFile(scratch / (name + ".tmx"), text), out.string()}, scratch);
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
        return LoadImage(out.string().c_str());
    };
    const Image platforms = render("platforms", platformsOnly);
    const Image drawnInPlace = render("in_place", inPlace);
    const Image sorted = render("sorted", map);
    ASSERT_NE(platforms.data, nullptr);
    ASSERT_NE(drawnInPlace.data, nullptr);
    ASSERT_NE(sorted.data, nullptr);
    // Platform pixels that differ, beyond the 25 x 25 squirrel of the one object layer above them.
    const auto buried = [&](const Image& picture) {
        int count = 0;
        for (int y = 0; y < platforms.height; ++y)
            for (int x = 0; x < platforms.width; ++x)
                if (!(GetImageColor(platforms, x, y) == WHITE) &&
                    !(GetImageColor(picture, x, y) == GetImageColor(platforms, x, y)))
                    ++count;
        return count;
    };
    EXPECT_LE(buried(drawnInPlace), 25 * 25);
    EXPECT_GT(buried(sorted), 4 * 25 * 25) << "sorted with the sprites, the scenery covers the platforms";
    UnloadImage(platforms);
    UnloadImage(drawnInPlace);
    UnloadImage(sorted);
}
