// tmj_reader_errors_test.cpp: bad JSON maps, tilesets and templates are refused with the file, the JSON path and
// what is wrong, never a crash, a hang or a huge allocation.
#include "scratch_maps.h"
#include "tiled/tmx_reader.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// The map's opening members without the braces, ending in a comma, so each builder below puts "{"
// before it and its own members after it.
const std::string kHeader = R"("type":"map","orientation":"orthogonal","tilewidth":16,"tileheight":16,)";
// A tileset of 8 tiles in 4 columns from firstgid 1, so the gids 1 to 8 used in the tile layers
// below all belong to it.
const std::string kTileset =
    R"({"firstgid":1,"name":"ground","tilewidth":16,"tileheight":16,"tilecount":8,"columns":4,"image":"tiles.png"})";

// A 2 x 2 map with the ground tileset and the given layers (the inside of the "layers" array).
std::string MapWithLayers(const std::string& layers)
{
    // The layers text goes inside the array as it is: an empty string gives a map with no layers,
    // and several layers need their own commas between them.
    return "{" + kHeader + R"("width":2,"height":2,"tilesets":[)" + kTileset + R"(],"layers":[)" + layers + "]}";
}

// A 2 x 2 tile layer with the given members after its name and size.
std::string TileLayer(const std::string& members)
{
    // The layer text ends in a comma before `members`, so every caller passes at least one member,
    // usually "data" or "chunks".
    return MapWithLayers(R"({"type":"tilelayer","name":"ground","width":2,"height":2,)" + members + "}");
}

std::string ObjectLayer(const std::string& object)
{
    // `object` is the inside of the "objects" array, so it may hold several objects separated by
    // commas, as the path test below does.
    return MapWithLayers(R"({"type":"objectgroup","name":"things","objects":[)" + object + "]}");
}

// A map with no tilesets and no layers, so the only thing the reader can refuse is the property
// given inside "properties".
std::string MapWithProperty(const std::string& property)
{
    return "{" + kHeader + R"("width":2,"height":2,"layers":[],"properties":[)" + property + "]}";
}

std::string MapWithTileset(const std::string& tileset)
{
    // "layers" is empty, so the tileset text is read with no layer using its gids; the refusal has
    // to come from the tileset itself or from the file it names.
    return "{" + kHeader + R"("width":2,"height":2,"layers":[],"tilesets":[)" + tileset + "]}";
}

// A class property whose value holds a class value in a member, and so on: depth class values in all.
std::string NestedClasses(int depth)
{
    // The innermost class value is the empty object; a depth of 1 or less leaves just this one.
    std::string value = "{}";
    // Each pass wraps the value once more, so depth 3 gives {"inner":{"inner":{}}}: three class
    // values, the outer one being the property's own.
    for (int i = 1; i < depth; ++i) value = R"({"inner":)" + value + "}";
    return MapWithProperty(R"({"name":"c","type":"class","value":)" + value + "}");
}

std::string NestedGroups(int depth)
{
    // The opening texts are all written first and the closings after, so each group sits inside
    // the one before.
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"type":"group","name":"g","layers":[)";
    // Depth 2 gives
    // {"type":"group","name":"g","layers":[{"type":"group","name":"g","layers":[]}]}; the
    // innermost group has no layers.
    for (int i = 0; i < depth; ++i) text += "]}";
    return MapWithLayers(text);
}

std::string NestedArrays(int depth)
{
    // Depth 3 gives the value [[[]]]. The nesting is in the JSON itself, not in any property, so
    // the refusal expected for 300 levels is about the JSON's depth, whatever the string type
    // would say of an array.
    return MapWithProperty(R"({"name":"deep","type":"string","value":)" + std::string(depth, '[') +
                           std::string(depth, ']') + "}");
}

// One file the reader must refuse, with the text that has to appear in its error.
struct BadFile
{
    // Printed with each failed expectation to tell the rows apart.
    const char* name;
    // Never null: the loop reads its first character to tell whether to write it.
    const char* file; // written into the scratch folder beside map.tmj when not empty
    std::string contents;
    // Hence the "empty file" row holds a single space: an empty string here would mean no map file
    // at all.
    std::string map; // map.tmj; empty: the map file does not exist at all
    // Searched for as a part of the error text, so it can leave out the file path and the reader's
    // name.
    const char* reason;
};

TEST(TmjReaderErrors, RefusesBadJsonWithThePathAndTheReason)
{
    const std::string base64Layer = R"("encoding":"base64","data":)";
    // Several numbers sit at a limit: 4294967296 is 2^32, one past the largest 32-bit gid; "short
    // base64" decodes to 8 bytes where 4 cells of 4 bytes need 16; 2147483520 lies far past
    // 16777216 (2^24) cells; 65 groups and 65 class values are one past 64, while 300 arrays pass
    // 256; and 2^64 - 1 is refused just as 2^64 is.
    const BadFile cases[] = {
        {"missing file", "", "", "", "file not found"},
        {"empty file", "", "", " ", "malformed JSON"},
        {"truncated JSON", "", "", TileLayer(R"("data":[1,2,3,4])").substr(0, 60),
         "malformed JSON: parse error at line 1"},
        {"invalid UTF-8", "", "", "{\"name\":\"\xff\"}", "malformed JSON"},
        {"not an object", "", "", "[1,2]", "(document): expected an object, found array"},
        {"a number for a map", "", "", "42", "(document): expected an object, found a whole number"},
        {"a tileset as map", "", "", R"({"type":"tileset"})", "type: expected \"map\", found \"tileset\""},
        {"size as text", "", "", "{" + kHeader + R"("width":"2","height":2,"layers":[]})",
         "width: expected a whole number, found string"},
        {"size with a fraction", "", "", "{" + kHeader + R"("width":2.5,"height":2,"layers":[]})",
         "width: expected a whole number, found a number with a fraction"},
        {"missing map size", "", "", R"({"type":"map","width":2,"height":2,"tilewidth":16,"layers":[]})",
         "missing \"tileheight\""},
        {"negative size", "", "", MapWithLayers(R"({"type":"tilelayer","name":"l","width":-2,"height":2})"),
         "layers[0]: attribute width is out of range"},
        {"layers not an array", "", "", "{" + kHeader + R"("width":2,"height":2,"layers":{}})",
         "layers: expected an array, found object"},
        {"layer not an object", "", "", MapWithLayers("3"), "layers[0]: expected an object, found a whole number"},
        {"layer without type", "", "", MapWithLayers(R"({"name":"x"})"), "layers[0]: missing \"type\""},
        {"unknown layer type", "", "", MapWithLayers(R"({"type":"hexlayer"})"),
         "layers[0].type: unknown layer type \"hexlayer\""},
        {"visible as number", "", "", MapWithLayers(R"({"type":"group","visible":1})"),
         "layers[0].visible: expected true or false, found a whole number"},
        {"negative gid", "", "", TileLayer(R"("data":[1,2,-3,4])"), "layers[0].data[2]: expected a gid"},
        {"gid beyond 32 bits", "", "", TileLayer(R"("data":[1,2,3,4294967296])"), "layers[0].data[3]: expected a gid"},
        {"gid with a fraction", "", "", TileLayer(R"("data":[1.5,2,3,4])"), "layers[0].data[0]: expected a gid"},
        {"gid with an exponent", "", "", TileLayer(R"("data":[1,2,3,4e0])"), "layers[0].data[3]: expected a gid"},
        {"gid of 20 digits", "", "", TileLayer(R"("data":[1,2,3,10000000000000000000])"),
         "layers[0].data[3]: expected a gid"},
        {"gid with a leading zero", "", "", TileLayer(R"("data":[1,2,03,4])"), "unexpected '3'; expected ',' or ']'"},
        {"gid as text", "", "", TileLayer(R"("data":[1,"2",3,4])"), "layers[0].data[1]: expected a gid"},
        {"nested gids", "", "", TileLayer(R"("data":[1,[2],3,4])"), "expected a gid, found a nested array or object"},
        {"too few cells", "", "", TileLayer(R"("data":[1,2,3])"), "layers[0].data: holds 3 cells, expected 4"},
        {"too many cells", "", "", TileLayer(R"("data":[1,2,3,4,5])"), "layers[0].data: holds 5 cells, expected 4"},
        {"data neither", "", "", TileLayer(R"("data":{})"),
         "expected an array of gids or a base64 string, found object"},
        {"missing data in chunk", "", "", TileLayer(R"("chunks":[{"x":0,"y":0,"width":2,"height":2}])"),
         "layers[0].chunks[0]: missing \"data\""},
        {"string without base64", "", "", TileLayer(R"("data":"AQAAAA==")"),
         "a base64 string needs \"encoding\": \"base64\""},
        {"array as base64", "", "", TileLayer(base64Layer + "[1,2,3,4]"), "base64 data must be a string"},
        {"unknown encoding", "", "", TileLayer(R"("encoding":"hex","data":"00")"),
         "layers[0].encoding: unknown encoding \"hex\""},
        {"unknown compression", "", "", TileLayer(base64Layer + R"("AAAA","compression":"lz4")"),
         "layers[0].compression: unknown compression \"lz4\""},
        {"compressed array", "", "", TileLayer(R"("compression":"zlib","data":[1,2,3,4])"),
         "compression needs base64 encoding"},
        {"bad base64", "", "", TileLayer(base64Layer + R"("AAAA*AAA")"), "layers[0].data: invalid base64 data"},
        {"short base64", "", "", TileLayer(base64Layer + R"("AAAAAAAAAAA=")"),
         "base64 data holds 8 bytes, expected 16"},
        {"corrupt zlib", "", "", TileLayer(base64Layer + R"("eJzzSM3JyQcABkcB","compression":"zlib")"),
         "corrupt or truncated"},
        {"zstd garbage", "", "", TileLayer(base64Layer + R"("AAAAAAAAAAA=","compression":"zstd")"), "zstd data"},
        {"over 1 GiB of cells", "", "",
         MapWithLayers(R"({"type":"tilelayer","name":"huge","width":20000,"height":20000,)" + base64Layer +
                       R"("AAAA"})"),
         "tile data would need more than 1024 MiB"},
        {"zlib bomb claim", "", "",
         MapWithLayers(R"({"type":"tilelayer","name":"l","width":8000,"height":8000,"compression":"zlib",)" +
                       base64Layer + R"("eJwDAAAAAAE="})"),
         "compressed data is too short"},
        {"chunk far out", "", "",
         "{" + kHeader +
             R"("width":2,"height":1,"infinite":true,"layers":[{"type":"tilelayer","name":"l",)"
             R"("chunks":[{"x":2147483520,"y":0,"width":2,"height":1,"data":[1,1]}]}]})",
         "layers[0].chunks[0]: chunk lies more than 16777216 cells from the origin"},
        {"65 nested groups", "", "", NestedGroups(65), "groups nested deeper than 64 levels"},
        {"300 nested arrays", "", "", NestedArrays(300), "nested deeper than 256 levels"},
        {"65 nested class values", "", "", NestedClasses(65), "class properties nested deeper than 64 levels"},
        {"property without name", "", "", MapWithProperty(R"({"type":"int","value":3})"),
         "properties[0]: missing \"name\""},
        {"property without value", "", "", MapWithProperty(R"({"name":"n","type":"int"})"),
         "properties[0]: missing \"value\""},
        {"int property as text", "", "", MapWithProperty(R"({"name":"n","type":"int","value":"3"})"),
         "properties[0].value: expected a whole number, found string"},
        {"bool property as number", "", "", MapWithProperty(R"({"name":"n","type":"bool","value":1})"),
         "properties[0].value: expected true or false"},
        {"class member list", "", "", MapWithProperty(R"({"name":"c","type":"class","value":{"list":[1]}})"),
         "properties[0].value.list: expected true or false, a number, a string or an object, found array"},
        {"class member null", "", "", MapWithProperty(R"({"name":"c","type":"class","value":{"none":null}})"),
         "properties[0].value.none: expected true or false, a number, a string or an object, found null"},
        {"polygon point without y", "", "", ObjectLayer(R"({"id":1,"polygon":[{"x":0,"y":0},{"x":5}]})"),
         "layers[0].objects[0].polygon[1]: missing \"y\""},
        {"polyline point without x", "", "", ObjectLayer(R"({"id":1,"polyline":[{"y":0}]})"),
         "layers[0].objects[0].polyline[0]: missing \"x\""},
        {"empty point", "", "", ObjectLayer(R"({"id":1,"polygon":[{}]})"),
         "layers[0].objects[0].polygon[0]: missing \"x\""},
        {"point as a list", "", "", ObjectLayer(R"({"id":1,"polygon":[[0,0]]})"),
         "layers[0].objects[0].polygon[0]: expected an object, found array"},
        {"text as string", "", "", ObjectLayer(R"({"id":1,"text":"hello"})"),
         "layers[0].objects[0].text: expected an object, found string"},
        {"x as text", "", "", ObjectLayer(R"({"id":1,"x":"3"})"), "layers[0].objects[0].x: expected a number"},
        {"tileset without firstgid", "", "", MapWithTileset(R"({"source":"tiles.tsj"})"),
         "tilesets[0]: missing \"firstgid\""},
        {"tile count 0", "", "",
         MapWithTileset(R"({"firstgid":1,"name":"none","tilewidth":16,"tileheight":16,"tilecount":0,)"
                        R"("columns":0,"image":"tiles.png"})"),
         "tilesets[0]: the tile count is 0"},
        {"missing tileset file", "", "", MapWithTileset(R"({"firstgid":1,"source":"nowhere.tsj"})"),
         "nowhere.tsj: file not found"},
        {"bad tile id in a tileset file", "bad.tsj",
         R"({"type":"tileset","name":"b","tilewidth":16,"tileheight":16,"tilecount":1,"columns":0,)"
         R"("tiles":[{"id":"0"}]})",
         MapWithTileset(R"({"firstgid":1,"source":"bad.tsj"})"), "bad.tsj: tiles[0].id: expected a whole number"},
        {"animation frame without duration", "anim.tsj",
         R"({"type":"tileset","name":"b","tilewidth":16,"tileheight":16,"tilecount":2,"columns":0,)"
         R"("tiles":[{"id":0,"animation":[{"tileid":1}]}]})",
         MapWithTileset(R"({"firstgid":1,"source":"anim.tsj"})"), "tiles[0].animation[0]: missing \"duration\""},
        {"tileset used as a template", "", "", ObjectLayer(R"({"id":1,"template":"tiles.tsj"})"),
         "tiles.tsj: type: expected \"template\", found \"tileset\""},
        {"template without object", "empty.tj", R"({"type":"template"})",
         ObjectLayer(R"({"id":1,"template":"empty.tj"})"), "empty.tj: (document): missing \"object\""},
        {"map names itself as tileset", "", "", MapWithTileset(R"({"firstgid":1,"source":"map.tmj"})"),
         "refers to itself"},
        {"a map without type named as tileset", "level.tsj",
         R"({"orientation":"orthogonal","width":2,"height":2,"tilewidth":16,"tileheight":16,"layers":[]})",
         MapWithTileset(R"({"firstgid":1,"source":"level.tsj"})"),
         "level.tsj: (document): expected a tileset, found a map (it has \"orientation\")"},
        {"bytes after a NUL", "", "", MapWithLayers("") + std::string(1, '\0') + "}",
         "unexpected byte 0x00; expected end of input"},
        {"size beyond 64 bits", "", "", "{" + kHeader + R"("width":18446744073709551616,"height":2,"layers":[]})",
         "(document): attribute width is out of range"},
        {"size of 2^64 - 1", "", "", "{" + kHeader + R"("width":18446744073709551615,"height":2,"layers":[]})",
         "(document): attribute width is out of range"},
        {"tile width 0", "", "",
         R"({"type":"map","orientation":"orthogonal","width":2,"height":2,"tilewidth":0,"tileheight":16,"layers":[]})",
         "(document): attribute tilewidth is out of range"},
    };
    // The reader must refuse each row on its own: a row that loads, or names another reason, fails
    // without stopping the rows after it.
    for (const BadFile& row : cases)
    {
        // A ScratchMaps per row, so a side file one row writes goes through that row's own object;
        // rows such as "tileset used as a template" name tiles.tsj without writing it and expect
        // it to be read as a tileset.
        const ScratchMaps scratch;
        // The side file is written first, so it exists by the time the map naming it is read.
        if (*row.file) scratch.Write(row.file, row.contents);
        // For an empty `map` only the path is made and nothing is written there, which is how the
        // "missing file" row gets its "file not found".
        const std::string path = row.map.empty() ? scratch.Path("map.tmj") : scratch.Write("map.tmj", row.map);
        const ReadOutcome outcome = ReadCapturingErrors(path);
        // A refusal gives no map at all, not a partly filled one.
        EXPECT_EQ(outcome.map, nullptr) << row.name;
        EXPECT_NE(outcome.errors.find(row.reason), std::string::npos)
            << row.name << ": printed \"" << outcome.errors << "\"";
        // The only newline has to be the last character: one line per refusal. With an empty text
        // both sides would be npos, but then the search above fails, since no reason is empty.
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << row.name << ": not one line";
    }
}

TEST(TmjReaderErrors, NamesTheReaderTheFileAndTheJsonPath)
{
    const ScratchMaps scratch;
    // The first object is valid, so the error must name the second one, objects[1], by its index.
    const std::string path = scratch.Write("map.tmj", ObjectLayer(R"({"id":1},{"id":2,"y":"3"})"));
    const ReadOutcome outcome = ReadCapturingErrors(path);
    // The full message: the reader's name, the file path, the JSON path, then what is wrong and
    // what was found, closed by one newline.
    EXPECT_EQ(outcome.errors,
              "JSON map reader: " + path + ": layers[0].objects[1].y: expected a number, found string\n");
}

// A path through many nested groups keeps its first and last steps, not one step per level.
TEST(TmjReaderErrors, ShortensThePathOfDeeplyNestedGroups)
{
    const ScratchMaps scratch;
    // 70 groups, six past the limit of 64, so the reader refuses the map from deep inside the
    // nesting.
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmj", NestedGroups(70)));
    EXPECT_EQ(outcome.map, nullptr);
    // The dots mark the steps left out between the path's first and last ones.
    EXPECT_NE(outcome.errors.find("...layers[0]"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("groups nested deeper than 64 levels"), std::string::npos) << outcome.errors;
    // One step per level would cost about 10 characters each ("layers[0]."), some 700 for 70
    // levels, well over this bound.
    EXPECT_LT(outcome.errors.size(), 200u) << outcome.errors;
}

// The limit on nested class values is the TMX reader's: 64 still load, with the innermost value where it belongs.
TEST(TmjReaderErrors, SixtyFourNestedClassValuesStillLoad)
{
    const ScratchMaps scratch;
    // 64 class values: the property "c" and 63 nested "inner" members, exactly at the limit that
    // 65 goes past.
    const ReadOutcome outcome = ReadCapturingErrors(scratch.Write("map.tmj", NestedClasses(64)));
    ASSERT_NE(outcome.map, nullptr) << outcome.errors;
    const tiled::Property* property = outcome.map->Properties().Find("c");
    int depth = 0;
    // Walks down the first member of each class value; a level that failed to load as a class
    // would stop the walk early and leave depth under 64.
    while (property != nullptr && property->type == tiled::PropertyType::Class)
    {
        ++depth;
        // std::get throws if a property typed as a class does not hold a ClassValue, so the type
        // and the value have to agree.
        const auto& members = std::get<std::shared_ptr<tiled::ClassValue>>(property->value)->members;
        // The innermost value {} has no members, which ends the walk after its level is counted.
        property = members.empty() ? nullptr : &members.front();
    }
    EXPECT_EQ(depth, 64);
}

// Long gid arrays are read in runs of many cells at once; a bad gid far into one is still named by its own index,
// whether it ends a run (a sign) or sits inside one (too large).
TEST(TmjReaderErrors, NamesABadGidFarIntoALongArrayByItsIndex)
{
    // A sign ends a run of digits at once, while 4294967296 is only too large once read in full,
    // so the two take different ways through the run reading.
    for (const char* bad : {"-1", "4294967296"})
    {
        std::string gids;
        // 1024 gids for a 32 x 32 layer, all 1 but index 700; the first one has no leading comma.
        for (int i = 0; i < 1024; ++i) gids += std::string(i ? ", " : "") + (i == 700 ? bad : "1");
        const ScratchMaps scratch;
        const std::string path =
            scratch.Write("map.tmj", MapWithLayers(R"({"type":"tilelayer","name":"l","width":32,"height":32,"data":[)" +
                                                   gids + "]}"));
        const ReadOutcome outcome = ReadCapturingErrors(path);
        EXPECT_EQ(outcome.map, nullptr) << bad;
        // The index must be the bad gid's own, not the start of the run it was read in.
        EXPECT_NE(outcome.errors.find("layers[0].data[700]: expected a gid"), std::string::npos)
            << bad << ": " << outcome.errors;
    }
}

TEST(TmjReaderErrors, GidArraysShareTheTileBudgetWhileTheyAreParsed)
{
    // The budget holds 6 cells: the 4 of the first layer fit, the second layer's array is refused mid-parse.
    const std::string layer = R"({"type":"tilelayer","name":"l","width":2,"height":2,"data":[1,2,3,4]})";
    const ScratchMaps scratch;
    const std::string one = scratch.Write("one.tmj", MapWithLayers(layer));
    const std::string two = scratch.Write("two.tmj", MapWithLayers(layer + "," + layer));
    // The limit is given in bytes, so six cells' worth is six times the size of one cell.
    const tiled::TmxReadLimits sixCells{6 * sizeof(tiled::TileInstance)};
    // One layer of 2 x 2 needs 4 cells, within the 6.
    EXPECT_NE(ReadCapturingErrors(one, sixCells).map, nullptr);
    const ReadOutcome outcome = ReadCapturingErrors(two, sixCells);
    EXPECT_EQ(outcome.map, nullptr);
    // The first layer takes 4 cells; in the second, data[0] and data[1] bring the total to 6, and
    // data[2] would make 7, so the refusal names data[2] while the array is still being read, not
    // after it.
    EXPECT_NE(outcome.errors.find("layers[1].data[2]: tile data would need more than"), std::string::npos)
        << outcome.errors;
}

} // namespace
