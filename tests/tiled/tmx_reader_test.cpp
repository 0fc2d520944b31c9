// tmx_reader_test.cpp: what the TMX reader makes of well-formed maps: tile data in every encoding, chunks,
// tilesets (external, old-format, image collections), objects and templates, properties, layers and metadata.
#include "compressed_bytes.h"
#include "scratch_maps.h"
#include "tiled/base64.h"
#include "tiled/tmx_reader.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace
{

using tiled::TileInstance;

// ---- Encoders written from the file format, independent of the reader's decoders ----

std::string LittleEndianBytes(const std::vector<std::uint32_t>& gids)
{
    // Packs each gid into four bytes, lowest first; 0x80000011 becomes 11 00 00 80.
    std::string bytes;
    for (const std::uint32_t gid : gids)
    {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((gid >> shift) & 0xFF));
    }
    return bytes;
}

// Writes cells in the two CSV layouts the editor produces: with width 2, {1,2,3,4} gives
// "\n1,2,\n3,4\n" laid out and "1,2,3,4," minimised.
std::string Csv(const std::vector<std::uint32_t>& gids, int width, bool minimised)
{
    std::string text = minimised ? "" : "\n";
    for (std::size_t i = 0; i < gids.size(); ++i)
    {
        text += std::to_string(gids[i]);
        if (i + 1 < gids.size() || minimised) text += ","; // minimised output may keep a trailing comma
        // A newline follows every width cells; the comma comes from the line above, so every
        // laid-out row but the last ends in a comma.
        if (!minimised && (i + 1) % static_cast<std::size_t>(width) == 0) text += "\n";
    }
    return text;
}

std::string Layer(const std::string& dataAttributes, const std::string& body, int width = 4, int height = 3)
{
    // With the defaults the layer is 4 x 3, the 12 cells the encoding test supplies, and Csv is
    // called with the same width of 4.
    return "<layer id=\"1\" name=\"ground\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><data" + dataAttributes + ">" + body + "</data></layer>";
}

// Tiles of 16 pixels in a 64 x 32 image make 4 columns and 2 rows, so this tileset owns gids 1 to
// 8.
const std::string kTileset =
    "<tileset firstgid=\"1\" name=\"ground\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"8\" columns=\"4\">"
    "<image source=\"tiles.png\" width=\"64\" height=\"32\"/></tileset>";

// ---- Tile data ----

TEST(TmxReader, EveryEncodingAndCompressionGivesTheSameCells)
{
    // 0x80000011: gid 17 flipped horizontally; 0xF0000001: every flag bit set on gid 1.
    const std::vector<std::uint32_t> gids = {1,           2,           0, 3, 0x80000011u, 0x40000002u,
                                             0x20000003u, 0xF0000001u, 7, 0, 0,           8};
    // Each expected pair is the gid with its top four bits cleared, and those four bits shifted
    // down by 28 as flags: 0x40000002 gives {2, 0x4} and 0xF0000001 gives {1, 0xF}.
    const std::vector<TileInstance> expected = {{1, 0},   {2, 0},   {0, 0}, {3, 0}, {17, 0x8}, {2, 0x4},
                                                {3, 0x2}, {1, 0xF}, {7, 0}, {0, 0}, {0, 0},    {8, 0}};
    std::string xmlTiles;
    // An empty cell is written as a bare <tile/> with no gid attribute, which must read as gid 0.
    for (const std::uint32_t gid : gids) xmlTiles += gid ? "<tile gid=\"" + std::to_string(gid) + "\"/>" : "<tile/>";
    const std::string raw = LittleEndianBytes(gids);
    // The 48 raw bytes are split after 24, which is six cells; 24 is a multiple of 3, so the first
    // part encodes to 32 characters without padding, and the reader must join tokens separated by
    // whitespace into one stream.
    const std::string tokenised =
        tiled::EncodeBase64(raw.substr(0, 24)) + "\n   " + tiled::EncodeBase64(raw.substr(24));
    // Every row holds the same 12 gids; the row with spaces in numbers spells the flagged cells in
    // decimal, 2147483665 (0x80000011), 1073741826, 536870915 and 4026531841, with a space inside
    // the first of them.
    const std::pair<const char*, std::string> layers[] = {
        {"xml", Layer("", xmlTiles)},
        {"csv", Layer(" encoding=\"csv\"", Csv(gids, 4, false))},
        {"csv minimised", Layer(" encoding=\"csv\"", Csv(gids, 4, true))},
        {"csv with spaces in numbers", Layer(" encoding=\"csv\"", "1,2,0,3,\n2147483 665,1073741826,536870915,"
                                                                  "4026531841,7,0,0,8")},
        {"base64", Layer(" encoding=\"base64\"", "\n   " + tiled::EncodeBase64(raw) + "\n  ")},
        {"base64 in several tokens", Layer(" encoding=\"base64\"", "\n   " + tokenised + "\n  ")},
        {"zlib", Layer(" encoding=\"base64\" compression=\"zlib\"", tiled::EncodeBase64(Deflate(raw, 15)))},
        {"gzip", Layer(" encoding=\"base64\" compression=\"gzip\"", tiled::EncodeBase64(Deflate(raw, 31)))},
        {"zstd", Layer(" encoding=\"base64\" compression=\"zstd\"", tiled::EncodeBase64(Zstd(raw)))},
    };
    const ScratchMaps scratch;
    for (const auto& [name, layer] : layers)
    {
        // Every case writes the same file name in one scratch folder, overwriting the previous
        // case.
        const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(kTileset + layer)));
        ASSERT_NE(outcome.map, nullptr) << name << ": " << outcome.errors;
        ASSERT_EQ(outcome.map->Layers().size(), 1u) << name;
        EXPECT_EQ(outcome.map->Layers()[0].tileLayer.tiles, expected) << name;
        // The layer size is counted in cells, 4 wide and 3 high, not in pixels.
        EXPECT_EQ(outcome.map->Layers()[0].tileLayer.size, (Vector2{4.0f, 3.0f})) << name;
    }
}

TEST(TmxReader, ReadsChunksOfInfiniteMapsAtNegativePositions)
{
    // The first chunk lies left of the origin and the second above it; 2147483649 is 0x80000001,
    // gid 1 flipped horizontally.
    const std::string layer = "<layer id=\"1\" name=\"sea\" width=\"8\" height=\"4\"><data encoding=\"csv\">"
                              "<chunk x=\"-4\" y=\"0\" width=\"4\" height=\"4\">0,0,0,0,0,5,5,0,0,5,5,0,0,0,0,0</chunk>"
                              "<chunk x=\"0\" y=\"-4\" width=\"2\" height=\"1\">2147483649,3</chunk>"
                              "</data></layer>";
    const ScratchMaps scratch;
    const ReadOutcome outcome =
        ReadCapturingErrors(scratch.Write("map.tmx", MapXml(kTileset + layer, 8, 4, "infinite=\"1\"")));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const auto& chunks = outcome.map->Layers()[0].tileLayer.chunks;
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].position, (Vector2{-4.0f, 0.0f}));
    EXPECT_EQ(chunks[0].size, (Vector2{4.0f, 4.0f}));
    // Chunk cells run row by row, so index 5 of a 4-wide chunk is row 1, column 1, the first 5 in
    // the CSV.
    EXPECT_EQ(chunks[0].tiles[5], (TileInstance{5, 0}));
    EXPECT_EQ(chunks[0].tiles[0], (TileInstance{0, 0}));
    EXPECT_EQ(chunks[1].position, (Vector2{0.0f, -4.0f}));
    EXPECT_EQ(chunks[1].tiles, (std::vector<TileInstance>{{1, 0x8}, {3, 0}}));
    // An infinite map keeps its cells only in chunks, and the layer's own tiles stay empty.
    EXPECT_TRUE(outcome.map->Layers()[0].tileLayer.tiles.empty());
}

TEST(TmxReader, EmptyLayersOfInfiniteMapsHoldNoCells)
{
    // The editor writes only the chunks that hold tiles, so an empty layer of an infinite map has bare <data>.
    for (const std::string data : {"<data encoding=\"csv\"/>", "<data encoding=\"base64\" compression=\"zlib\"/>"})
    {
        // The layer states 30 x 20, yet with no chunks nothing is read, for CSV and for compressed
        // base64 alike.
        const std::string layer = "<layer id=\"1\" name=\"empty\" width=\"30\" height=\"20\">" + data + "</layer>";
        const ScratchMaps scratch;
        const ReadOutcome outcome =
            ReadCapturingErrors(scratch.Write("map.tmx", MapXml(kTileset + layer, 30, 20, "infinite=\"1\"")));
        ASSERT_NE(outcome.map, nullptr) << data << ": " << outcome.errors;
        EXPECT_TRUE(outcome.map->Layers().at(0).tileLayer.tiles.empty()) << data;
        EXPECT_TRUE(outcome.map->Layers().at(0).tileLayer.chunks.empty()) << data;
    }
}

// ---- Tilesets ----

TEST(TmxReader, ExternalTilesetKeepsItsOwnFolderAndGlobalIds)
{
    const ScratchMaps scratch;
    // The map sits two folders below the tileset, so the reference climbs back up.
    const std::string path =
        scratch.Write("maps/deep/map.tmx", MapXml("<tileset firstgid=\"10\" source=\"../../tiles.tsx\"/>", 4, 3));
    const ReadOutcome read = ReadCapturingErrors(path);
    ASSERT_NE(read.map, nullptr) << read.errors;
    const tiled::TilesetData& tileset = read.map->Tilesets().at(0);
    EXPECT_EQ(tileset.name, "ground");
    // The image path is resolved from the tileset file's folder, the scratch root, and not from
    // the map's folder two levels below it.
    EXPECT_EQ(tileset.imagePath, scratch.Path("tiles.png"));
    EXPECT_EQ(tileset.firstGid, 10u);
    // lastGid = firstGid + tileCount - 1 = 10 + 8 - 1 = 17.
    EXPECT_EQ(tileset.lastGid, 17u);
    EXPECT_EQ(tileset.tileCount, 8u);
    EXPECT_EQ(tileset.columns, 4u);
    EXPECT_EQ(tileset.tileOffset, (Vector2{-4.0f, 2.0f}));
    EXPECT_EQ(tileset.objectAlignment, tiled::ObjectAlignment::Bottom);
    EXPECT_EQ(tileset.imageSize, (Vector2{64.0f, 32.0f}));

    // Gid 12 is local id 12 - 10 = 2 of this tileset.
    const tiled::TileData* wall = read.map->FindTileByGid(12);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->id, 2u);
    EXPECT_EQ(wall->className, "Wall");
    EXPECT_EQ(wall->probability, 100u);
    const tiled::TileData* animated = read.map->FindTileByGid(15);
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->probability, 50u);
    ASSERT_EQ(animated->collisionObjects.size(), 1u);
    EXPECT_EQ(animated->collisionObjects[0].aabb, (Rectangle{0.0f, 8.0f, 16.0f, 8.0f}));
    ASSERT_EQ(animated->animation.size(), 2u);
    EXPECT_EQ(animated->animation[0].tileId, 15u); // local frame ids become global ids
    EXPECT_EQ(animated->animation[1].tileId, 16u);
    EXPECT_EQ(animated->animation[1].duration, 80u);
}

TEST(TmxReader, OldTilesetsTakeTheirGridFromTheImage)
{
    // old.png is 72 x 48 pixels and the tileset states neither tilecount nor columns nor image size.
    struct Case
    {
        const char* name;
        const char* attributes;
        std::uint32_t columns;
        std::uint32_t tileCount;
    };
    // old.png is 72 x 48. Tiles of 24 pixels give 72 / 24 = 3 columns and 48 / 24 = 2 rows, 6
    // tiles. With margin 1 and spacing 1, 16-pixel tiles give (72 - 2 + 1) / 17 = 4 columns and
    // (48 - 2 + 1) / 17 = 2 rows, rounded down, 8 tiles.
    const Case cases[] = {
        {"plain 24 px", "tilewidth=\"24\" tileheight=\"24\"", 3, 6},
        {"margin and spacing", "tilewidth=\"16\" tileheight=\"16\" margin=\"1\" spacing=\"1\"", 4, 8},
        // Counts stated when the picture was smaller: the picture as it is now wins, as in the editor.
        {"counts of a smaller picture", "tilewidth=\"24\" tileheight=\"24\" tilecount=\"4\" columns=\"2\"", 3, 6},
    };
    const ScratchMaps scratch;
    for (const Case& row : cases)
    {
        const std::string tileset = std::string("<tileset firstgid=\"7\" name=\"old\" ") + row.attributes +
                                    "><image source=\"old.png\" trans=\"ff00ff\"/></tileset>";
        const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(tileset)));
        ASSERT_NE(outcome.map, nullptr) << row.name << ": " << outcome.errors;
        const tiled::TilesetData& read = outcome.map->Tilesets().at(0);
        EXPECT_EQ(read.columns, row.columns) << row.name;
        EXPECT_EQ(read.tileCount, row.tileCount) << row.name;
        // From firstgid 7, 6 tiles end at gid 12 and 8 tiles end at gid 14.
        EXPECT_EQ(read.lastGid, 7 + row.tileCount - 1) << row.name;
        EXPECT_EQ(read.imageSize, (Vector2{72.0f, 48.0f})) << row.name;
        // The six-digit trans colour states no alpha and comes back fully opaque.
        EXPECT_EQ(read.transparentColor, (Color{255, 0, 255, 255})) << row.name;
    }
}

TEST(TmxReader, ImageCollectionCoversItsHighestTileId)
{
    const ScratchMaps scratch;
    const ReadOutcome outcome =
        ReadCapturingErrors(scratch.Write("map.tmx", MapXml("<tileset firstgid=\"10\" source=\"collection.tsx\"/>")));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::TilesetData& tileset = outcome.map->Tilesets().at(0);
    // An image collection has no tileset image; each of its tiles names its own.
    EXPECT_TRUE(tileset.imagePath.empty());
    EXPECT_EQ(tileset.tileCount, 2u);
    EXPECT_EQ(tileset.lastGid, 17u); // ids 0 and 7: the gap still belongs to the tileset
    EXPECT_EQ(outcome.map->FindTilesetByGid(17), &tileset);
    // Gid 17 is local id 17 - 10 = 7, the last tile, whose image path comes back as a full path in
    // the scratch folder.
    const tiled::TileData* tree = outcome.map->FindTileByGid(17);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->imagePath, scratch.Path("tree.png"));
    EXPECT_EQ(tree->imageSize, (Vector2{32.0f, 48.0f}));
    // Gid 10 is local id 0, the first tile of the collection.
    EXPECT_EQ(outcome.map->FindTileByGid(10)->className, "Hero");
}

TEST(TmxReader, ImageCollectionMayStateMoreTilesThanItLists)
{
    const std::string tileset = "<tileset firstgid=\"3\" name=\"sparse\" tilewidth=\"16\" tileheight=\"24\" "
                                "tilecount=\"5\" columns=\"0\"><tile id=\"2\"><image source=\"hero.png\"/></tile>"
                                "</tileset>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(tileset)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    // The stated tilecount of 5 wins over the single listed tile, so the tileset covers gids 3 to
    // 3 + 5 - 1 = 7; gid 5 is id 2, the tile that is listed.
    EXPECT_EQ(outcome.map->Tilesets().at(0).tileCount, 5u);
    EXPECT_EQ(outcome.map->Tilesets().at(0).lastGid, 7u);
    EXPECT_NE(outcome.map->FindTileByGid(5), nullptr);
}

TEST(TmxReader, EmptyImageCollectionOwnsNoGid)
{
    // As the editor saves a collection before its first image: the next tileset starts at the same firstgid.
    const std::string tilesets =
        "<tileset firstgid=\"1\" name=\"empty\" tilewidth=\"1\" tileheight=\"1\" tilecount=\"0\" columns=\"0\">"
        "<grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/></tileset>"
        "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>"
        "<tileset firstgid=\"100\" name=\"older\" tilewidth=\"16\" tileheight=\"16\"/>";
    const std::string layer = "<layer name=\"l\" width=\"4\" height=\"3\"><data encoding=\"csv\">"
                              "1,100,0,0,0,0,0,0,0,0,0,0</data></layer>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(tilesets + layer)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const auto& read = outcome.map->Tilesets();
    // All three tilesets stay in the model, including the two that own no gid.
    ASSERT_EQ(read.size(), 3u);
    for (const std::size_t empty : {std::size_t{0}, std::size_t{2}})
    {
        EXPECT_EQ(read[empty].tileCount, 0u) << read[empty].name;
        EXPECT_EQ(read[empty].columns, 0u) << read[empty].name;
        EXPECT_TRUE(read[empty].tiles.empty()) << read[empty].name;
    }
    // Gid 1 therefore goes to tiles.tsx, the second entry, although the empty collection states
    // the same firstgid.
    EXPECT_EQ(outcome.map->FindTilesetByGid(1), &read[1]);
    // "older" states no tilecount and no image, so it ends with 0 tiles and gid 100 belongs to no
    // tileset, while the layer's cell still keeps gid 100.
    EXPECT_EQ(outcome.map->FindTilesetByGid(100), nullptr);
    EXPECT_EQ(outcome.map->FindTileByGid(100), nullptr);
    EXPECT_EQ(outcome.map->Layers().at(0).tileLayer.tiles[1].gid, 100u);
}

// ---- Objects and templates ----

TEST(TmxReader, ObjectShapesGetTheBoxTheEditorShows)
{
    // The group colour #ff3c00 reads as (255, 60, 0) with full alpha; object 7's gid 2147483651 is
    // 0x80000003, tile 3 flipped horizontally.
    const std::string objects = "<objectgroup id=\"2\" name=\"things\" color=\"#ff3c00\" draworder=\"index\">"
                                "<object id=\"1\" name=\"box\" type=\"Crate\" x=\"10.5\" y=\"20.25\" width=\"30\" "
                                "height=\"40\" rotation=\"45\"/>"
                                "<object id=\"2\" x=\"5\" y=\"6\" width=\"7\" height=\"8\"><ellipse/></object>"
                                "<object id=\"3\" class=\"Door\" x=\"50\" y=\"60\" visible=\"0\"><point/></object>"
                                "<object id=\"4\" x=\"100\" y=\"100\"><polygon points=\"0,0 32,-16.5 -8,24\"/></object>"
                                "<object id=\"5\" x=\"1\" y=\"2\"><polyline points=\"0,0 1.5e+01,2\"/></object>"
                                "<object id=\"6\" x=\"0\" y=\"0\" width=\"64\" height=\"20\"><text color=\"#80ff0000\" "
                                "bold=\"1\">two\nlines</text></object>"
                                "<object id=\"7\" gid=\"2147483651\" x=\"32\" y=\"48\"/>"
                                "<object id=\"8\" gid=\"3\" x=\"32\" y=\"48\" width=\"32\" height=\"8\"/>"
                                "</objectgroup>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(kTileset + objects)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::LayerData& layer = outcome.map->Layers().at(0);
    EXPECT_EQ(layer.type, tiled::LayerType::Object);
    EXPECT_EQ(layer.objectLayer.color, (Color{255, 60, 0, 255}));
    EXPECT_EQ(layer.objectLayer.drawOrder, tiled::ObjectDrawOrder::Index);
    const auto& o = layer.objectLayer.objects;
    ASSERT_EQ(o.size(), 8u);

    EXPECT_EQ(o[0].className, "Crate");
    EXPECT_EQ(o[0].aabb, (Rectangle{10.5f, 20.25f, 30.0f, 40.0f}));
    EXPECT_EQ(o[0].rotation, 45.0f);
    EXPECT_EQ(o[1].shape, tiled::ObjectShape::Ellipse);
    EXPECT_EQ(o[2].shape, tiled::ObjectShape::Point);
    EXPECT_EQ(o[2].className, "Door");
    EXPECT_FALSE(o[2].visible);
    // A point object keeps its position and gets a box of zero size.
    EXPECT_EQ(o[2].aabb, (Rectangle{50.0f, 60.0f, 0.0f, 0.0f}));
    EXPECT_EQ(o[3].shape, tiled::ObjectShape::Polygon);
    EXPECT_EQ(o[3].points.points.size(), 3u);
    // The polygon's points run from x -8 to 32 and from y -16.5 to 24 around (100, 100), so its
    // box starts at (92, 83.5) and measures 40 by 40.5.
    EXPECT_EQ(o[3].aabb, (Rectangle{92.0f, 83.5f, 40.0f, 40.5f}));
    EXPECT_EQ(o[4].shape, tiled::ObjectShape::Polyline);
    // Point coordinates may use exponent notation: 1.5e+01 reads as 15.
    EXPECT_EQ(o[4].points.points[1], (Vector2{15.0f, 2.0f}));
    EXPECT_EQ(o[5].shape, tiled::ObjectShape::Text);
    EXPECT_EQ(o[5].text.text, "two\nlines");
    // An eight-digit colour is read alpha first: #80ff0000 is red with alpha 0x80 = 128.
    EXPECT_EQ(o[5].text.color, (Color{255, 0, 0, 128}));
    EXPECT_TRUE(o[5].text.bold);
    // The text element states no pixel size, so it takes 16.
    EXPECT_EQ(o[5].text.pixelSize, 16u);
    // Tile objects stand on their (x, y): the box reaches up from it, by the tile's size unless resized.
    EXPECT_EQ(o[6].tileId, 3u);
    EXPECT_EQ(o[6].flipFlags, tiled::kFlipHorizontal);
    EXPECT_EQ(o[6].tilesetName, "ground");
    // Object 7 stands at y 48 with the tile's 16 x 16 size, so the box's top is 48 - 16 = 32.
    EXPECT_EQ(o[6].aabb, (Rectangle{32.0f, 32.0f, 16.0f, 16.0f}));
    // Object 8 is resized to 32 x 8, so its top is 48 - 8 = 40.
    EXPECT_EQ(o[7].aabb, (Rectangle{32.0f, 40.0f, 32.0f, 8.0f}));
}

TEST(TmxReader, TemplateInstancesInheritWhatTheyDoNotOverride)
{
    // The template numbers tiles.tsx from 1; this map from 5, after a four-tile tileset of its own.
    const std::string tilesets = "<tileset firstgid=\"1\" name=\"first\" tilewidth=\"16\" tileheight=\"16\" "
                                 "tilecount=\"4\" columns=\"4\"><image source=\"tiles.png\"/></tileset>"
                                 "<tileset firstgid=\"5\" source=\"tiles.tsx\"/>";
    const std::string objects =
        "<objectgroup id=\"1\" name=\"loot\">"
        "<object id=\"1\" template=\"templates/chest.tx\" x=\"32\" y=\"64\"/>"
        "<object id=\"2\" template=\"templates/chest.tx\" name=\"big chest\" x=\"100\" y=\"100\" width=\"32\" "
        "height=\"32\"><properties><property name=\"loot\" value=\"silver\"/></properties></object>"
        "</objectgroup>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(tilesets + objects)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const auto& o = outcome.map->Layers().at(0).objectLayer.objects;
    ASSERT_EQ(o.size(), 2u);
    // The first instance states only its id and position; uid is that id, and the name, class and
    // tile below all come from the template.
    EXPECT_EQ(o[0].uid, 1u);
    EXPECT_EQ(o[0].name, "chest");
    EXPECT_EQ(o[0].className, "Chest");
    EXPECT_EQ(o[0].tileId, 7u);
    EXPECT_EQ(o[0].tilesetName, "ground");
    // Bottom-centre puts (32, 64) at the middle of the box's lower edge: x = 32 - 16 / 2 = 24 and
    // y = 64 - 16 = 48.
    EXPECT_EQ(o[0].aabb, (Rectangle{24.0f, 48.0f, 16.0f, 16.0f})); // the tileset aligns objects bottom-centre
    EXPECT_EQ(std::get<std::string>(o[0].properties.Find("loot")->value), "gold");
    EXPECT_EQ(o[1].name, "big chest");
    // The resized instance keeps its own 32 x 32 size under the same alignment: x = 100 - 16 = 84
    // and y = 100 - 32 = 68.
    EXPECT_EQ(o[1].aabb, (Rectangle{84.0f, 68.0f, 32.0f, 32.0f}));
    EXPECT_EQ(std::get<std::string>(o[1].properties.Find("loot")->value), "silver");
    // The instance's own "loot" replaces the template's, and "spawn" comes from the template,
    // which leaves two properties in all.
    ASSERT_NE(o[1].properties.Find("spawn"), nullptr);
    EXPECT_EQ(o[1].properties.All().size(), 2u);
}

// ---- Properties ----

TEST(TmxReader, ReadsPropertiesOfEveryType)
{
    const std::string properties = "<properties>"
                                   "<property name=\"alive\" type=\"bool\" value=\"true\"/>"
                                   "<property name=\"hp\" type=\"int\" value=\"-12\"/>"
                                   "<property name=\"speed\" type=\"float\" value=\"2.5e-1\"/>"
                                   "<property name=\"title\" value=\"Gloam\"/>"
                                   "<property name=\"story\">first line\n  second line</property>"
                                   "<property name=\"tint\" type=\"color\" value=\"#80ff0000\"/>"
                                   "<property name=\"music\" type=\"file\" value=\"../audio/cave.ogg\"/>"
                                   "<property name=\"target\" type=\"object\" value=\"42\"/>"
                                   "<property name=\"list\" type=\"list\"/>"
                                   "<property name=\"stats\" type=\"class\" propertytype=\"Stats\"><properties>"
                                   "<property name=\"armour\" type=\"int\" value=\"3\"/>"
                                   "<property name=\"bonus\" type=\"class\" propertytype=\"Bonus\"><properties>"
                                   "<property name=\"luck\" type=\"float\" value=\"0.5\"/></properties></property>"
                                   "</properties></property>"
                                   "</properties>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(properties)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::PropertyBag& bag = outcome.map->Properties();
    EXPECT_EQ(std::get<bool>(bag.Find("alive")->value), true);
    EXPECT_EQ(std::get<std::int32_t>(bag.Find("hp")->value), -12);
    // "2.5e-1" reads as 0.25.
    EXPECT_EQ(std::get<float>(bag.Find("speed")->value), 0.25f);
    EXPECT_EQ(bag.Find("title")->type, tiled::PropertyType::String);
    // Text written as element content keeps its newline and its inner indentation.
    EXPECT_EQ(std::get<std::string>(bag.Find("story")->value), "first line\n  second line");
    // As with other colours, #80ff0000 is read alpha first: red with alpha 128.
    EXPECT_EQ(std::get<Color>(bag.Find("tint")->value), (Color{255, 0, 0, 128}));
    EXPECT_EQ(bag.Find("music")->type, tiled::PropertyType::File);
    // A file property keeps its path as written, unlike image paths, which come back resolved.
    EXPECT_EQ(std::get<std::string>(bag.Find("music")->value), "../audio/cave.ogg");
    EXPECT_EQ(std::get<std::uint32_t>(bag.Find("target")->value), 42u);
    // A type the reader does not know, here "list", gives an Undefined property that holds no
    // value.
    EXPECT_EQ(bag.Find("list")->type, tiled::PropertyType::Undefined);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(bag.Find("list")->value));

    const tiled::Property& stats = *bag.Find("stats");
    EXPECT_EQ(stats.type, tiled::PropertyType::Class);
    EXPECT_EQ(stats.propertyType, "Stats");
    // A class value sits behind a shared pointer; its members keep the file's order, armour then
    // bonus, and a member may itself be a class.
    const auto& statsValue = std::get<std::shared_ptr<tiled::ClassValue>>(stats.value);
    EXPECT_EQ(statsValue->typeName, "Stats");
    ASSERT_EQ(statsValue->members.size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(statsValue->members[0].value), 3);
    const tiled::Property& bonus = statsValue->members[1];
    EXPECT_EQ(bonus.type, tiled::PropertyType::Class);
    const auto& bonusValue = std::get<std::shared_ptr<tiled::ClassValue>>(bonus.value);
    EXPECT_EQ(bonusValue->typeName, "Bonus");
    EXPECT_EQ(std::get<float>(bonusValue->members.at(0).value), 0.5f);
}

// ---- Layers and the map ----

TEST(TmxReader, KeepsGroupsImageLayersAndFractionalOffsets)
{
    const std::string layers =
        "<group id=\"1\" name=\"outer\" offsetx=\"1.5\" offsety=\"-2.25\" opacity=\"0.5\" tintcolor=\"#ff8080\">"
        "<group id=\"2\" name=\"inner\" visible=\"0\" parallaxx=\"0.5\">"
        "<imagelayer id=\"3\" name=\"sky\" repeatx=\"1\"><image source=\"tree.png\" trans=\"00FF00\" width=\"32\" "
        "height=\"48\"/></imagelayer>"
        "</group>"
        "<objectgroup id=\"4\" name=\"empty\"/>"
        "</group>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(layers)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::LayerData& outer = outcome.map->Layers().at(0);
    EXPECT_EQ(outer.type, tiled::LayerType::Group);
    // Fractional offsets are kept as written, negative ones included.
    EXPECT_EQ(outer.offset, (Vector2{1.5f, -2.25f}));
    EXPECT_EQ(outer.opacity, 0.5f);
    // The six-digit tint #ff8080 reads as (255, 128, 128) with full alpha.
    EXPECT_EQ(outer.tint, (Color{255, 128, 128, 255}));
    ASSERT_EQ(outer.children.size(), 2u);
    const tiled::LayerData& inner = outer.children[0];
    EXPECT_FALSE(inner.visible);
    // Only parallaxx is given, so the unstated y factor is 1.
    EXPECT_EQ(inner.parallaxFactor, (Vector2{0.5f, 1.0f}));
    const tiled::LayerData& sky = inner.children.at(0);
    EXPECT_EQ(sky.type, tiled::LayerType::Image);
    // The image layer's path is resolved from the map's folder.
    EXPECT_EQ(sky.imageLayer.imagePath, scratch.Path("tree.png"));
    EXPECT_EQ(sky.imageLayer.imageSize, (Vector2{32.0f, 48.0f}));
    EXPECT_TRUE(sky.imageLayer.repeatX);
    // repeaty is not stated, so it reads as false.
    EXPECT_FALSE(sky.imageLayer.repeatY);
    EXPECT_TRUE(sky.imageLayer.hasTransparency);
    // The trans colour is accepted in upper-case hex.
    EXPECT_EQ(sky.imageLayer.transparentColor, (Color{0, 255, 0, 255}));
    // An object group with no objects is still kept as the second child.
    EXPECT_EQ(outer.children[1].type, tiled::LayerType::Object);
}

TEST(TmxReader, ReadsMapMetadata)
{
    // An XML declaration and a DOCTYPE before the root are accepted, and a self-closing <map> with
    // no tilesets or layers still loads.
    const std::string map =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE map SYSTEM \"http://mapeditor.org/dtd/1.0/map.dtd\">\n"
        "<map version=\"1.10\" class=\"Dungeon\" orientation=\"staggered\" staggerindex=\"even\" width=\"5\" "
        "height=\"6\" tilewidth=\"64\" tileheight=\"32\" backgroundcolor=\"#80102030\"/>";
    const ScratchMaps scratch;
    const std::string path = scratch.Write("map.tmx", map);
    const ReadOutcome outcome = ReadCapturingErrors(path);
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::MapRuntime::Metadata& meta = outcome.map->Meta();
    // mapPath holds the path the reader was given.
    EXPECT_EQ(meta.mapPath, path);
    EXPECT_EQ(meta.className, "Dungeon");
    EXPECT_EQ(meta.orientation, tiled::Orientation::Staggered);
    EXPECT_EQ(meta.renderOrder, tiled::RenderOrder::RightDown); // the editor's default when the file omits it
    // The file states no staggeraxis, and the model holds Y.
    EXPECT_EQ(meta.staggerAxis, tiled::StaggerAxis::Y);
    EXPECT_EQ(meta.staggerIndex, tiled::StaggerIndex::Even);
    EXPECT_EQ(meta.tileCount, (Vector2{5.0f, 6.0f}));
    EXPECT_EQ(meta.tileSize, (Vector2{64.0f, 32.0f}));
    // #80102030 is read alpha first: alpha 0x80 = 128, then 0x10, 0x20 and 0x30, which are 16, 32
    // and 48.
    EXPECT_EQ(meta.backgroundColor, (Color{16, 32, 48, 128}));
}

} // namespace

namespace
{

// The editor draws an image at the size of the file it loads; tree.png is 32 x 48.
TEST(TmxReader, ImagesTakeTheRealSizeOfTheirFileOverTheWrittenOne)
{
    // tree.png is 32 x 48, so the 96 x 96 written for it is not used. Tile 1's x, y, width and
    // height cut out a 10 x 12 part at (2, 4). no_such_picture.png cannot be opened, so its
    // written 40 x 20 stands.
    const std::string body =
        "<tileset firstgid=\"1\" name=\"collection\" tilewidth=\"96\" tileheight=\"96\" tilecount=\"3\" columns=\"0\">"
        "<tile id=\"0\"><image source=\"tree.png\" width=\"96\" height=\"96\"/></tile>"
        "<tile id=\"1\" x=\"2\" y=\"4\" width=\"10\" height=\"12\"><image source=\"tree.png\" width=\"96\" "
        "height=\"96\"/></tile>"
        "<tile id=\"2\"><image source=\"no_such_picture.png\" width=\"40\" height=\"20\"/></tile>"
        "</tileset>"
        "<imagelayer id=\"1\" name=\"sky\"><image source=\"tree.png\" width=\"96\" height=\"96\"/></imagelayer>";
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmx", MapXml(body)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::TilesetData& tileset = outcome.map->Tilesets().at(0);
    EXPECT_EQ(tileset.tiles.at(1).imageSize, (Vector2{32.0f, 48.0f})) << "the file's size";
    EXPECT_EQ(tileset.tiles.at(2).imageSize, (Vector2{10.0f, 12.0f})) << "a part of the image the tile states";
    EXPECT_EQ(tileset.tiles.at(2).imagePosition, (Vector2{2.0f, 4.0f}));
    EXPECT_EQ(tileset.tiles.at(3).imageSize, (Vector2{40.0f, 20.0f})) << "no header to read: the written size";
    // The image layer also takes the file's 32 x 48 over the written 96 x 96.
    EXPECT_EQ(outcome.map->Layers().at(0).imageLayer.imageSize, (Vector2{32.0f, 48.0f})) << "image layer";
}

TEST(TmxReader, ReadsTileRenderSizeFillModeAndTheParallaxOrigin)
{
    // Every tileset here holds 8 tiles, so each firstgid is 8 above the last: 1, 9, 17, 25.
    const auto tileset = [](int firstGid, const std::string& attributes) {
        return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" " +
               "tilecount=\"8\" columns=\"4\" " + attributes + "><image source=\"tiles.png\"/></tileset>";
    };
    // Words the reader does not recognise fall back to Tile and Stretch, the same values as
    // leaving the attributes out.
    const std::tuple<const char*, std::string, tiled::TileRenderSize, tiled::FillMode> cases[] = {
        {"defaults", "", tiled::TileRenderSize::Tile, tiled::FillMode::Stretch},
        {"grid, fitted", "tilerendersize=\"grid\" fillmode=\"preserve-aspect-fit\"", tiled::TileRenderSize::Grid,
         tiled::FillMode::PreserveAspectFit},
        {"written out", "tilerendersize=\"tile\" fillmode=\"stretch\"", tiled::TileRenderSize::Tile,
         tiled::FillMode::Stretch},
        {"unknown words", "tilerendersize=\"huge\" fillmode=\"cover\"", tiled::TileRenderSize::Tile,
         tiled::FillMode::Stretch}};
    std::string body;
    int firstGid = 1;
    // The comma operator appends a tileset and then moves firstGid on, all in one statement.
    for (const auto& [name, attributes, size, mode] : cases) body += tileset(firstGid, attributes), firstGid += 8;
    const ScratchMaps scratch;
    const ReadOutcome outcome = ReadCapturingErrors(
        scratch.Write("map.tmx", MapXml(body, 4, 3, "parallaxoriginx=\"12.5\" parallaxoriginy=\"-40\"")));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& [name, attributes, size, mode] = cases[i];
        EXPECT_EQ(outcome.map->Tilesets().at(i).renderSize, size) << name;
        EXPECT_EQ(outcome.map->Tilesets().at(i).fillMode, mode) << name;
    }
    EXPECT_EQ(outcome.map->Meta().parallaxOrigin, (Vector2{12.5f, -40.0f}));
    // A map that states no parallax origin gets (0, 0).
    EXPECT_EQ(ReadCapturingErrors(scratch.Write("plain.tmx", MapXml(""))).map->Meta().parallaxOrigin,
              (Vector2{0.0f, 0.0f}));
}

} // namespace
