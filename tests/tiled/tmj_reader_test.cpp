// tmj_reader_test.cpp: what the reader makes of JSON fields that the editor twins of tmj_twins_test.cpp do not
// show: the newer editors' class names and tile rectangles, the older editors' property and tile objects, terrain
// lists, class values, compressed chunks, and how a file's format is told when its extension does not say.
#include "app/game_runner.h"
#include "headless_window.h"
#include "map_difference.h"
#include "scratch_maps.h"
#include "tiled/importer.h"
#include "tiled/tmx_reader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

namespace
{

// A 2 x 2 orthogonal map of 16-pixel cells around the given members ("layers", "tilesets", ...).
std::string MapJson(const std::string& members)
{
    return R"({"type":"map","orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,)" +
           members + "}";
}

const std::string kTilesets = R"("tilesets":[{"firstgid":1,"name":"ground","class":"Terrain","tilewidth":16,)"
                              R"("tileheight":16,"tilecount":8,"columns":4,"image":"tiles.png","imagewidth":64,)"
                              R"("imageheight":32,"tiles":[{"id":3,"class":"Door","x":16,"y":0,"width":16,)"
                              R"("height":32,"terrain":[0,-1,2,-1]}]}])";

TEST(TmjReader, ReadsTheClassNamesAndTileRectanglesOfNewerEditors)
{
    const ScratchMaps scratch;
    const std::string layers = R"("layers":[{"type":"objectgroup","name":"things","class":"Spawns","objects":[)"
                               R"({"id":1,"class":"Crate","type":"Ignored","x":1,"y":2,"width":3,"height":4}]}])";
    const ReadOutcome outcome =
        ReadCapturingErrors(scratch.Write("map.tmj", MapJson(R"("class":"Cave",)" + kTilesets + "," + layers)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    EXPECT_EQ(outcome.map->Meta().className, "Cave");
    EXPECT_EQ(outcome.map->Tilesets()[0].className, "Terrain");
    const tiled::LayerData& layer = outcome.map->Layers()[0];
    EXPECT_EQ(layer.className, "Spawns");
    EXPECT_EQ(layer.objectLayer.objects[0].className, "Crate"); // "class" wins over the older "type"
    const tiled::TileData* door = outcome.map->FindTileByGid(4);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->className, "Door");
    EXPECT_EQ(door->imagePosition.x, 16.0f);
    EXPECT_EQ(door->imageSize.y, 32.0f);
    EXPECT_EQ(door->terrainIndices, (std::array<std::int32_t, 4>{0, -1, 2, -1}));
}

// Editors before 1.2 wrote properties as an object with "propertytypes" beside it, and a tileset's tiles and tile
// properties as objects keyed by tile id; old_editor.tmx holds the same map as TMX.
TEST(TmjReader, ReadsTheObjectFormsOfEditorsBefore1_2)
{
    const std::string data = std::string(GLOAMREACH_TEST_DATA_DIR) + "/tiled/";
    const ReadOutcome json = ReadCapturingErrors(tiled::NormalizePath(data + "old_editor.tmj"));
    const ReadOutcome xml = ReadCapturingErrors(tiled::NormalizePath(data + "old_editor.tmx"));
    ASSERT_NE(json.map, nullptr) << json.errors;
    ASSERT_NE(xml.map, nullptr) << xml.errors;
    EXPECT_EQ(map_difference::FirstDifference(*xml.map, *json.map), "");
    // The types come from "propertytypes", even where the JSON value alone would say otherwise (2 is a float here).
    EXPECT_EQ(std::get<std::int32_t>(json.map->Properties().Find("level")->value), 3);
    const tiled::LayerData& ground = json.map->Layers()[0];
    EXPECT_EQ(ground.properties.Find("speed")->type, tiled::PropertyType::Float);
    EXPECT_EQ(json.map->Layers()[1].objectLayer.objects[0].properties.Find("tint")->type, tiled::PropertyType::Colour);
    const tiled::TileData* spike = json.map->FindTileByGid(3);
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(spike->className, "Spike");
    EXPECT_EQ(std::get<std::int32_t>(spike->properties.Find("damage")->value), 4);
    EXPECT_EQ(spike->collisionObjects.size(), 1u);
    ASSERT_NE(json.map->FindTileByGid(1), nullptr);
    EXPECT_EQ(json.map->FindTileByGid(1)->animation.size(), 2u);
}

// Tiled 1.9's tileset drawing settings and the map's parallax origin read as the TMX attributes do.
TEST(TmjReader, ReadsTileRenderSizeFillModeAndTheParallaxOrigin)
{
    const ScratchMaps scratch;
    const std::string members =
        R"("parallaxoriginx":12.5,"parallaxoriginy":-40,"tilesets":[{"firstgid":1,"name":"g","tilewidth":16,)"
        R"("tileheight":16,"tilecount":8,"columns":4,"image":"tiles.png","tilerendersize":"grid",)"
        R"("fillmode":"preserve-aspect-fit"}],"layers":[])";
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmj", MapJson(members)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    EXPECT_EQ(outcome.map->Tilesets()[0].renderSize, tiled::TileRenderSize::Grid);
    EXPECT_EQ(outcome.map->Tilesets()[0].fillMode, tiled::FillMode::PreserveAspectFit);
    EXPECT_EQ(outcome.map->Meta().parallaxOrigin, (Vector2{12.5f, -40.0f}));
}

TEST(TmjReader, ClassValuesTakeTheirMemberTypesFromTheJsonValues)
{
    const ScratchMaps scratch;
    const std::string properties =
        R"("properties":[{"name":"stats","type":"class","propertytype":"Stats","value":)"
        R"({"armed":true,"hp":1,"speed":2.5,"label":"tough","bonus":{"gold":3},"hp":12}}],"layers":[])";
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmj", MapJson(properties)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::Property* stats = outcome.map->Properties().Find("stats");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->propertyType, "Stats");
    const auto& value = std::get<std::shared_ptr<tiled::ClassValue>>(stats->value);
    EXPECT_EQ(value->typeName, "Stats");
    // JSON keeps no member types and lists members by name; a name given twice keeps its last value.
    const std::vector<tiled::Property>& members = value->members;
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].name, "armed");
    EXPECT_EQ(members[0].type, tiled::PropertyType::Boolean);
    EXPECT_EQ(members[1].name, "bonus");
    EXPECT_EQ(members[1].type, tiled::PropertyType::Class);
    EXPECT_EQ(std::get<std::int32_t>(std::get<std::shared_ptr<tiled::ClassValue>>(members[1].value)->members[0].value),
              3);
    EXPECT_EQ(std::get<std::int32_t>(members[2].value), 12);
    EXPECT_EQ(std::get<std::string>(members[3].value), "tough");
    EXPECT_EQ(members[4].type, tiled::PropertyType::Float);
    EXPECT_EQ(std::get<float>(members[4].value), 2.5f);
}

TEST(TmjReader, ReadsCompressedChunksOfAnInfiniteMap)
{
    const ScratchMaps scratch;
    // Two cells, gids 1 and 0x80000002 (flipped horizontally), zlib-compressed.
    const std::string members =
        R"("infinite":true,)" + kTilesets +
        R"(,"layers":[{"type":"tilelayer","name":"far","encoding":"base64","compression":"zlib","chunks":[)"
        R"({"x":-2,"y":4,"width":2,"height":1,"data":"eJxjZGBgYGJgaAAAAJgAhA=="}]}])";
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmj", MapJson(members)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::LayerData& layer = outcome.map->Layers()[0];
    EXPECT_EQ(layer.size.x, 2.0f); // the map's size, as in TMX, not the chunks' bounds
    ASSERT_EQ(layer.tileLayer.chunks.size(), 1u);
    const tiled::ChunkData& chunk = layer.tileLayer.chunks[0];
    EXPECT_EQ(chunk.position.x, -2.0f);
    EXPECT_EQ(chunk.position.y, 4.0f);
    EXPECT_EQ(chunk.tiles[0], (tiled::TileInstance{1, 0}));
    EXPECT_EQ(chunk.tiles[1], (tiled::TileInstance{2, tiled::kFlipHorizontal}));
}

TEST(TmjReader, TellsTheFormatByContentWhenTheExtensionDoesNotSay)
{
    const ScratchMaps scratch;
    const ReadOutcome json = ReadCapturingErrors(scratch.Write("level.map", "\n  " + MapJson(R"("layers":[])")));
    EXPECT_NE(json.map, nullptr) << json.errors;
    // A byte-order mark is no reason to take the file for XML.
    const ReadOutcome marked =
        ReadCapturingErrors(scratch.Write("marked.map", "\xEF\xBB\xBF" + MapJson(R"("layers":[])")));
    EXPECT_NE(marked.map, nullptr) << marked.errors;
    const ReadOutcome xml = ReadCapturingErrors(scratch.Write("level.xml", MapXml("")));
    EXPECT_NE(xml.map, nullptr) << xml.errors;
    // A known extension decides, whatever the contents look like.
    const ReadOutcome misnamed = ReadCapturingErrors(scratch.Write("level.tmj", MapXml("")));
    EXPECT_EQ(misnamed.map, nullptr);
    EXPECT_NE(misnamed.errors.find("JSON map reader: " + scratch.Path("level.tmj") + ": malformed JSON"),
              std::string::npos)
        << misnamed.errors;
}

class TmjImporterTest : public HeadlessWindowTest
{
};

TEST_F(TmjImporterTest, LoadsAJsonMapWithItsTexturesAndNamesTheFormatWhenItFails)
{
    const ScratchMaps scratch;
    const tiled::Importer importer(ResourceManager::Instance());
    const std::shared_ptr<tiled::MapRuntime> map = importer.LoadFromFile(scratch.Path("showcase.tmj"));
    ASSERT_EQ(map->Tilesets().size(), 3u);
    EXPECT_EQ(map->Tilesets()[0].textureId, "texture:" + scratch.Path("tiles.png"));
    const tiled::TileData* hero = map->FindTileByGid(9);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->textureId, "texture:" + scratch.Path("hero.png"));
    const std::string broken = scratch.Write("broken.tmj", "{");
    testing::internal::CaptureStderr();
    std::string message;
    try
    {
        importer.LoadFromFile(broken);
    }
    catch (const std::runtime_error& error)
    {
        message = error.what();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, "Failed to load JSON map: " + broken);
}

// The game's --map option takes a JSON map as it takes a TMX one.
TEST(TmjInGame, TheGameLoadsAJsonMapGivenWithMap)
{
    const std::filesystem::path scratch = game_test::MakeScratchDir("tmj_in_game");
    const std::filesystem::path dump = scratch / "state.json";
    const std::string map = (std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "tiled" / "showcase.tmj").string();
    const game_test::GameRun run =
        game_test::RunGame({"--headless", "--frames", "1", "--map", map, "--dump-state", dump.string()}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Error loading"), std::string::npos) << run.output;
    const nlohmann::json loaded = game_test::ReadJson(dump)["map"];
    std::filesystem::remove_all(scratch);
    ASSERT_TRUE(loaded.is_object());
    EXPECT_EQ(loaded["tilesets"], 3);
    EXPECT_EQ(loaded["layers"], 4);
    EXPECT_EQ(loaded["layersTotal"], 7);
    EXPECT_EQ(loaded["tiles"], 11);
    EXPECT_EQ(loaded["objects"], 10);
}

} // namespace
