// importer_test.cpp: the importer's errors, texture ids and sharing, image collections and the derived flags.
#include "headless_window.h"
#include "scratch_maps.h"
#include "tiled/importer.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Returns what() of any std::exception the action throws. If nothing is thrown, it returns a
// sentinel that no expected message equals. Exceptions not derived from std::exception are not
// caught.
std::string MessageOf(const auto& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "(nothing thrown)";
}

// resources is the process-wide singleton, so textures loaded by one test stay for later tests in
// the suite unless a test unloads them. A new fixture, and so a new scratch, is built for each
// test. The tests rely on files that scratch already holds, such as tiles.tsx, tiles.png and
// showcase.tmx.
class ImporterTest : public HeadlessWindowTest
{
  protected:
    ResourceManager& resources = ResourceManager::Instance();
    // Declared after resources so that the reference is bound before the importer is built from
    // it.
    const tiled::Importer importer{resources};
    const ScratchMaps scratch;
};

TEST_F(ImporterTest, RefusesAnEmptyPath)
{
    EXPECT_EQ(MessageOf([&] { importer.LoadFromFile(""); }), "Importer: empty map path");
}

TEST_F(ImporterTest, NamesAMissingMapByItsAbsoluteNormalisedPath)
{
    const std::string cwd = std::filesystem::current_path().generic_string();
    // Capturing stderr keeps the reader's printed complaint out of the test log. The capture is
    // read back and thrown away.
    testing::internal::CaptureStderr();
    const std::string message = MessageOf([&] { importer.LoadFromFile("no/such/../map.tmx"); });
    testing::internal::GetCapturedStderr();
    // The ".." cancels "such" and the path is made absolute, so "no/such/../map.tmx" becomes cwd +
    // "/no/map.tmx". generic_string keeps forward slashes on every platform.
    EXPECT_EQ(message, "Failed to load TMX map: " + cwd + "/no/map.tmx");
}

TEST_F(ImporterTest, ReportsAReaderFailureAndPrintsItsReason)
{
    // The unclosed elements make the reader fail with a malformed-XML reason.
    const std::string path = scratch.Write("broken.tmx", "<map><layer>");
    testing::internal::CaptureStderr();
    const std::string message = MessageOf([&] { importer.LoadFromFile(path); });
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "Failed to load TMX map: " + path);
    EXPECT_NE(printed.find(path + ": malformed XML"), std::string::npos) << printed;

    testing::internal::CaptureStderr();
    std::string reason;
    // The map is loaded a second time to catch MapLoadError itself. If nothing is thrown, reason
    // stays empty and the comparison below fails.
    try
    {
        importer.LoadFromFile(path);
    }
    catch (const tiled::MapLoadError& error)
    {
        reason = error.Reason();
    }
    testing::internal::GetCapturedStderr();
    // The printed line is the reason, with a "TMX reader: " prefix and a newline added.
    EXPECT_EQ("TMX reader: " + reason + "\n", printed) << "the error carries the reason the reader printed";
}

// What live reload watches: every file a load read, whichever reader read it, each once.
TEST_F(ImporterTest, ListsEveryFileTheLoadReadForBothFormats)
{
    const auto tmx = importer.LoadFromFile(scratch.Path("showcase.tmx"))->SourceFiles();
    const auto tmj = importer.LoadFromFile(scratch.Path("showcase.tmj"))->SourceFiles();
    ASSERT_FALSE(tmx.empty());
    ASSERT_FALSE(tmj.empty());
    // The map file itself comes first in the list.
    EXPECT_EQ(tmx.front(), scratch.Path("showcase.tmx"));
    EXPECT_EQ(tmj.front(), scratch.Path("showcase.tmj"));
    for (const char* file : {"tiles.tsx", "collection.tsx", "templates/chest.tx", "tiles.png", "tree.png", "old.png"})
    {
        // Each file must appear exactly once in each list, even when several tilesets reach the
        // same file.
        EXPECT_EQ(std::count(tmx.begin(), tmx.end(), scratch.Path(file)), 1) << file;
        EXPECT_EQ(std::count(tmj.begin(), tmj.end(), scratch.Path(file)), 1) << file;
    }
    // After the map file, both twins list the same files in the same order.
    EXPECT_EQ(std::vector<std::string>(tmx.begin() + 1, tmx.end()),
              std::vector<std::string>(tmj.begin() + 1, tmj.end()))
        << "the twins pull in the same files";
}

TEST_F(ImporterTest, OneImageFileIsOneTextureWhateverPathReachesIt)
{
    // Two tilesets reach tiles.png, one through tiles.tsx and one through sub/same_image.tsx. The
    // second map, in maps/, reaches it through "../sub/../tiles.png", which normalises to the same
    // file.
    const std::string first = scratch.Write(
        "a.tmx",
        MapXml(
            "<tileset firstgid=\"1\" source=\"tiles.tsx\"/><tileset firstgid=\"9\" source=\"sub/same_image.tsx\"/>"));
    const std::string second = scratch.Write(
        "maps/b.tmx",
        MapXml("<tileset firstgid=\"1\" name=\"again\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"8\" "
               "columns=\"4\"><image source=\"../sub/../tiles.png\" width=\"64\" height=\"32\"/></tileset>"));
    // A texture id is "texture:" followed by the normalised absolute image path. That is why every
    // route above yields one id.
    const std::string expectedId = "texture:" + scratch.Path("tiles.png");
    const auto mapA = importer.LoadFromFile(first);
    EXPECT_EQ(mapA->Tilesets().at(0).textureId, expectedId);
    EXPECT_EQ(mapA->Tilesets().at(1).textureId, expectedId);
    EXPECT_TRUE(resources.HasTexture(expectedId));
    // With the file gone, the second map can only succeed by reusing the texture already loaded.
    std::filesystem::remove(scratch.Path("tiles.png"));
    const auto mapB = importer.LoadFromFile(second);
    EXPECT_EQ(mapB->Tilesets().at(0).textureId, expectedId);
    EXPECT_NE(mapA, mapB);
    // Unloading the texture keeps this shared texture out of later tests, which would otherwise
    // find it already loaded.
    resources.UnloadTextureById(expectedId);
}

// The failure lists the image among the files read, so that live reload watches it and its fix brings the map in.
TEST_F(ImporterTest, AMissingImageFailsWithTheResourceManagersErrorAndListsTheImage)
{
    const std::string path = scratch.Write(
        "map.tmx", MapXml("<tileset firstgid=\"1\" name=\"lost\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"4\" "
                          "columns=\"2\"><image source=\"gone.png\" width=\"32\" height=\"32\"/></tileset>"));
    // The message is the resource manager's own message, passed through unchanged.
    EXPECT_EQ(MessageOf([&] { importer.LoadFromFile(path); }), "Failed to load texture: " + scratch.Path("gone.png"));
    try
    {
        importer.LoadFromFile(path);
        // Fails the test if the load unexpectedly succeeds, since no MapLoadError would then be
        // checked.
        ADD_FAILURE() << "the map loaded";
    }
    catch (const tiled::MapLoadError& error)
    {
        // Reason() prefixes the map path to the resource manager's message. Files() lists the map
        // and then the missing image.
        EXPECT_EQ(error.Reason(), path + ": Failed to load texture: " + scratch.Path("gone.png"));
        EXPECT_EQ(error.Files(), (std::vector<std::string>{path, scratch.Path("gone.png")}));
    }
}

TEST_F(ImporterTest, TileImagesLoadInTileOrderSoTheFirstMissingOneIsReported)
{
    // With columns="0" each tile carries its own image. All three images are missing, and the
    // message must name first_gone.png.
    const std::string path = scratch.Write(
        "map.tmx", MapXml("<tileset firstgid=\"1\" name=\"lost\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"3\" "
                          "columns=\"0\"><tile id=\"0\"><image source=\"first_gone.png\"/></tile>"
                          "<tile id=\"1\"><image source=\"second_gone.png\"/></tile>"
                          "<tile id=\"2\"><image source=\"third_gone.png\"/></tile></tileset>"));
    EXPECT_EQ(MessageOf([&] { importer.LoadFromFile(path); }),
              "Failed to load texture: " + scratch.Path("first_gone.png"));
}

TEST_F(ImporterTest, ImageCollectionTilesGetTextureIdsOfTheirOwn)
{
    // collection.tsx is an image collection. In the inline "sheet" tileset, tile 0 points at the
    // sheet's own image again through "./", while tile 1 has an image of its own.
    const std::string path = scratch.Write(
        "map.tmx",
        MapXml(
            "<tileset firstgid=\"1\" source=\"collection.tsx\"/>"
            "<tileset firstgid=\"20\" name=\"sheet\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"8\" columns=\"4\">"
            "<image source=\"tiles.png\"/><tile id=\"0\"><image source=\"./tiles.png\"/></tile>"
            "<tile id=\"1\"><image source=\"hero.png\"/></tile></tileset>"));
    const auto map = importer.LoadFromFile(path);
    const tiled::TilesetData& collection = map->Tilesets().at(0);
    EXPECT_TRUE(collection.imagePath.empty());
    EXPECT_TRUE(collection.textureId.empty());
    // Gids 1 and 8 come from collection.tsx, and each tile resolves to its own image's texture.
    EXPECT_EQ(map->FindTileByGid(1)->textureId, "texture:" + scratch.Path("hero.png"));
    EXPECT_EQ(map->FindTileByGid(8)->textureId, "texture:" + scratch.Path("tree.png"));
    EXPECT_TRUE(resources.HasTexture("texture:" + scratch.Path("tree.png")));
    // A tile cut from its tileset's own image draws from the tileset's texture.
    EXPECT_EQ(map->FindTileByGid(20)->imagePath, scratch.Path("tiles.png"));
    // An empty textureId means that the tile draws from its tileset's texture, because
    // "./tiles.png" normalises to the sheet's own image.
    EXPECT_TRUE(map->FindTileByGid(20)->textureId.empty());
    // Gid 21 is firstgid 20 plus tile id 1, which is the hero.png tile.
    EXPECT_EQ(map->FindTileByGid(21)->textureId, "texture:" + scratch.Path("hero.png"));
}

namespace
{

// The colour of the texture's pixel (x, 0) when drawn over blue, read back from the screen.
Color DrawnPixel(const Texture& texture, int x)
{
    BeginDrawing();
    ClearBackground(BLUE);
    // Stretching the texture 8 times across an 8-pixel-tall strip makes texel x cover screen
    // columns 8x to 8x + 7. Pixels cut by a colour key let the blue background show through.
    DrawTexturePro(texture, {0.0f, 0.0f, float(texture.width), float(texture.height)},
                   {0.0f, 0.0f, 8.0f * float(texture.width), 8.0f}, {0.0f, 0.0f}, 0.0f, WHITE);
    const Image screen = LoadImageFromScreen();
    EndDrawing();
    // Column 8x + 4, row 4, is the middle of texel x's block. For x = 1 that is (12, 4).
    const Color color = GetImageColor(screen, 8 * x + 4, 4);
    UnloadImage(screen);
    return color;
}

} // namespace

TEST_F(ImporterTest, ColourKeysCutTheirColourFromTexturesOfTheirOwnAlsoWhenReadAgain)
{
    // Builds a 2 × 1 image whose pixel 0 is magenta and pixel 1 is green, so one pixel can be
    // keyed out and the other kept.
    Image image = GenImageColor(2, 1, Color{255, 0, 255, 255});
    ImageDrawPixel(&image, 1, 0, GREEN);
    ASSERT_TRUE(ExportImage(image, scratch.Path("keyed.png").c_str()));
    UnloadImage(image);
    // The one file is used four times: by a keyed tileset, a plain tileset, a collection tile
    // keyed with the "#ff00ff" form, and a keyed image layer.
    const std::string path = scratch.Write(
        "map.tmx",
        MapXml("<tileset firstgid=\"1\" name=\"keyed\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"2\" "
               "columns=\"2\"><image source=\"keyed.png\" trans=\"ff00ff\"/></tileset>"
               "<tileset firstgid=\"3\" name=\"plain\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"2\" "
               "columns=\"2\"><image source=\"keyed.png\"/></tileset>"
               "<tileset firstgid=\"5\" name=\"collection\" tilewidth=\"2\" tileheight=\"1\" tilecount=\"1\" "
               "columns=\"0\"><tile id=\"0\"><image source=\"keyed.png\" trans=\"#ff00ff\"/></tile></tileset>"
               "<imagelayer name=\"picture\"><image source=\"keyed.png\" trans=\"ff00ff\"/></imagelayer>"));
    const auto map = importer.LoadFromFile(path);

    const std::string plainId = "texture:" + scratch.Path("keyed.png");
    // The keyed id appends "#trans=ff00ff" to the plain id. Both spellings of the key give this
    // same id, as the collection tile shows.
    const std::string keyedId = plainId + "#trans=ff00ff";
    EXPECT_EQ(map->Tilesets().at(0).textureId, keyedId);
    EXPECT_EQ(map->Tilesets().at(1).textureId, plainId);
    EXPECT_EQ(map->FindTileByGid(5)->textureId, keyedId);
    EXPECT_EQ(map->Layers().at(0).imageLayer.textureId, keyedId);
    // The keyed texture turns magenta transparent, so blue shows. The plain texture keeps magenta.
    EXPECT_EQ(DrawnPixel(resources.RequireTexture(keyedId), 0), BLUE);
    EXPECT_EQ(DrawnPixel(resources.RequireTexture(keyedId), 1), GREEN);
    EXPECT_EQ(DrawnPixel(resources.RequireTexture(plainId), 0), (Color{255, 0, 255, 255}));

    // A saved image is read again under both ids, each keeping its key.
    EXPECT_EQ(tiled::ListMapImages(*map).size(), 4u);
    // Keeps the address so the reload can be shown to update the same Texture object instead of
    // making a new one.
    const Texture* keyed = &resources.RequireTexture(keyedId);
    // Saves the file again with pixel 1 turned red, so the re-read content can be told apart from
    // the old green.
    Image saved = GenImageColor(2, 1, Color{255, 0, 255, 255});
    ImageDrawPixel(&saved, 1, 0, RED);
    ASSERT_TRUE(ExportImage(saved, scratch.Path("keyed.png").c_str()));
    UnloadImage(saved);
    // Only the listed changed path is read again, which updates both the keyed and the plain
    // texture made from it.
    importer.ReloadImages(*map, {scratch.Path("keyed.png")});
    EXPECT_EQ(&resources.RequireTexture(keyedId), keyed) << "read again in place";
    EXPECT_EQ(DrawnPixel(*keyed, 0), BLUE);
    EXPECT_EQ(DrawnPixel(*keyed, 1), RED);
    EXPECT_EQ(DrawnPixel(resources.RequireTexture(plainId), 1), RED);
}

TEST_F(ImporterTest, OnlyTopLevelChunksMakeAMapInfinite)
{
    // The layer's only data is a 2 × 1 chunk, so the map is infinite only if the importer looks at
    // top-level layers.
    const std::string chunked = "<layer name=\"c\" width=\"4\" height=\"4\"><data encoding=\"csv\">"
                                "<chunk x=\"0\" y=\"0\" width=\"2\" height=\"1\">1,0</chunk></data></layer>";
    const std::string tileset = "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>";
    const auto topLevel = importer.LoadFromFile(scratch.Write("top.tmx", MapXml(tileset + chunked)));
    const auto grouped = importer.LoadFromFile(
        scratch.Write("group.tmx", MapXml(tileset + "<group name=\"g\">" + chunked + "</group>")));
    const auto finite = importer.LoadFromFile(scratch.Write("finite.tmx", MapXml(tileset)));
    // Only the top-level chunked layer makes the map infinite. The same layer inside a group does
    // not, and neither does a map with no layers.
    EXPECT_TRUE(topLevel->Meta().infinite);
    EXPECT_FALSE(grouped->Meta().infinite);
    EXPECT_FALSE(finite->Meta().infinite);
}

TEST_F(ImporterTest, DerivesTheRuntimeFlagsOfTilesLayersAndObjects)
{
    // The walls layer sets collidable and an int sortingLayer. deco, inside the group, has a float
    // sortingLayer and foreground set. The object takes its content from templates/chest.tx.
    const std::string layers =
        "<layer name=\"walls\" width=\"4\" height=\"3\"><properties><property name=\"collidable\" type=\"bool\" "
        "value=\"true\"/><property name=\"sortingLayer\" type=\"int\" value=\"2\"/></properties></layer>"
        "<group name=\"g\"><layer name=\"deco\" width=\"4\" height=\"3\"><properties><property name=\"sortingLayer\" "
        "type=\"float\" value=\"2\"/><property name=\"foreground\" type=\"bool\" value=\"true\"/></properties></layer>"
        "<objectgroup name=\"o\"><object id=\"1\" template=\"templates/chest.tx\" x=\"0\" y=\"16\"/></objectgroup>"
        "</group>";
    const auto map = importer.LoadFromFile(
        scratch.Write("map.tmx", MapXml("<tileset firstgid=\"1\" source=\"tiles.tsx\"/>" + layers)));
    // Gid 3 of the scratch tiles.tsx is expected to come out collidable with a friction of 0.25,
    // derived from that tileset's tile data.
    const tiled::TileData* wall = map->FindTileByGid(3);
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(wall->runtimeFlags.collidable);
    EXPECT_EQ(wall->runtimeFlags.friction, 0.25f);
    // Gid 6 is collidable only because it has a collision shape.
    const tiled::TileData* shaped = map->FindTileByGid(6); // collision shape, no "collidable" property
    ASSERT_NE(shaped, nullptr);
    EXPECT_TRUE(shaped->runtimeFlags.collidable);
    const tiled::LayerData& walls = map->Layers().at(0);
    EXPECT_TRUE(walls.runtimeFlags.collidable);
    EXPECT_EQ(walls.runtimeFlags.sortingLayer, 2);
    const tiled::LayerData& group = map->Layers().at(1);
    EXPECT_EQ(group.children.at(0).runtimeFlags.sortingLayer, 0); // a Float sortingLayer is ignored
    EXPECT_TRUE(group.children.at(0).runtimeFlags.foreground);
    // The spawn flag comes from the template, since the object element sets only its id, template
    // and position.
    EXPECT_TRUE(group.children.at(1).objectLayer.objects.at(0).runtimeFlags.spawn);
}

} // namespace
