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

// The editor's picture is transparent where nothing is drawn (its renderer leaves the map's background colour out)
// and may be wider by the layer offsets; the game draws on the background colour, white without one, from the map's
// own corner, which sits at (left, top) in the editor's picture.
PictureDifference Compare(const Image& game, const Image& editor, int left, int top, Color background)
{
    PictureDifference difference;
    for (int y = 0; y < game.height; ++y)
    {
        for (int x = 0; x < game.width; ++x)
        {
            const Color expected = Over(GetImageColor(editor, x + left, y + top), background);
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
    // Renders the map with the game and compares it with the editor's picture.
    void ExpectEditorPicture(const std::filesystem::path& map, const std::filesystem::path& reference, int left,
                             int top, int width, int height, int allowedPixels = 0, Color background = WHITE)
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
        const PictureDifference difference = Compare(game, editor, left, top, background);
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
        int left, top;  // where the map's corner lies in the editor's picture
        int width, height;
        int allowedPixels;  // edge pixels of tiles turned by other than quarter turns sample differently
        Color background = WHITE; // the map's background colour
    };
    // The .tmj maps are the editor's JSON exports of the .tmx maps of the same name.
    const Case cases[] = {
        {"layers.tmx", 0, 1, 128, 96, 0}, // flips, oversized and offset tiles, opacity, groups, image layer, objects
        {"colour_keys.tmx", 0, 0, 96, 64, 0}, // keyed tileset and image layer beside the same image unkeyed
        {"colour_keys.tmj", 0, 0, 96, 64, 0},
        {"infinite.tmx", 0, 0, 512, 512, 0},     // chunks at negative positions: the picture spans the chunks
        {"turned_cells.tmx", 0, 0, 320, 256, 0}, // every flip with and without the diagonal, square and not
        {"turned_cells.tmj", 0, 0, 320, 256, 0},
        {"turned_objects.tmx", 0, 0, 160, 128, 64}, // quarter turns either way, and one tile tilted by 30 degrees
        // Images at their files' sizes, not the sizes written; layers repeated along x and y; parallax factors left
        // out, as in the editor's export; the background colour.
        {"image_layers.tmx", 0, 0, 128, 96, 0, {48, 80, 160, 255}},
        {"image_layers.tmj", 0, 0, 128, 96, 0, {48, 80, 160, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.map);
        const std::filesystem::path map = kRenderData / c.map;
        ExpectEditorPicture(map, kRenderData / "reference" / map.stem().replace_extension(".png"), c.left, c.top,
                            c.width, c.height, c.allowedPixels, c.background);
    }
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
    const Case cases[] = {
        {"orthogonal_right-down.tmx", 160, 64, 0},
        {"orthogonal_right-up.tmx", 160, 64, 0},
        {"orthogonal_left-down.tmx", 160, 64, 0},
        {"orthogonal_left-up.tmx", 160, 64, 0},
        {"isometric_right-down.tmx", 144, 72, 0}, // (5 + 4) x 32 / 2 by (5 + 4) x 16 / 2
        {"isometric_right-up.tmx", 144, 72, 0},
        {"isometric_left-down.tmx", 144, 72, 0},
        {"isometric_left-up.tmx", 144, 72, 0},
        {"isometric_infinite.tmx", 1024, 512, 0}, // chunks at negative columns and rows
        {"isometric_tile_objects.tmx", 144, 72, 160},
        {"staggered_x_odd.tmx", 96, 72, 24},
        {"staggered_x_even.tmx", 96, 72, 24},
        {"staggered_y_odd.tmx", 176, 40, 24},
        {"staggered_y_even.tmx", 176, 40, 24},
        {"staggered_left-up.tmx", 96, 72, 24},
        {"hexagonal_x_odd.tmx", 116, 126, 500},
        {"hexagonal_x_even.tmx", 116, 126, 500},
        {"hexagonal_y_odd.tmx", 176, 85, 500},
        {"hexagonal_y_even.tmx", 176, 85, 500},
        {"hexagonal_right-up.tmx", 176, 85, 500},
        {"hexagonal_infinite.tmx", 1040, 617, 0},
        {"hexagonal_tile_objects.tmx", 116, 126, 500},
        // Tile objects turned by 60, 120 and 180 degrees, mirrored, sized, offset, animated and rotated as well: only
        // edges differ (646 pixels); drawn unturned, 5,403 pixels would.
        {"hexagonal_turned_tile_objects.tmx", 179, 182, 700},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.map);
        const std::filesystem::path map = kRenderData / c.map;
        ExpectEditorPicture(map, kRenderData / "reference" / map.stem().replace_extension(".png"), 0, 0, c.width,
                            c.height, c.allowedPixels);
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
        ExpectEditorPicture(corpus / name, reference, 0, 0, editor.width, editor.height, allowedPixels);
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
    ExpectEditorPicture(copy, reference, 0, 0, editor.width, editor.height, 2000, {0x27, 0xb9, 0x9a, 255});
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
