// tmx_reader_errors_test.cpp: bad maps are refused with the reason on standard error, never a crash, a hang or
// a huge allocation.
#include "scratch_maps.h"
#include "tiled/base64.h"
#include "tiled/tmx_reader.h"

#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace
{

// A complete tileset of 4 columns and 8 tiles, so it owns gids 1 to 8; it goes before each test
// layer so that the rest of the map is well formed.
const std::string kTileset =
    "<tileset firstgid=\"1\" name=\"ground\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"8\" columns=\"4\">"
    "<image source=\"tiles.png\"/></tileset>";

std::string DataLayer(const std::string& attributes, const std::string& body)
{
    // Every data layer is 2 x 2, so the reader expects 4 cells, which as raw or decompressed bytes
    // is 4 x 4 = 16; the messages below quote those counts.
    return kTileset + "<layer id=\"1\" name=\"ground\" width=\"2\" height=\"2\"><data" + attributes + ">" + body +
           "</data></layer>";
}

// A zlib stream of the given bytes, base64-encoded by a tiny encoder of the test's own.
std::string ZlibBase64(const std::string& bytes)
{
    // compressBound is zlib's worst-case output size, so compress has room; size goes in as the
    // capacity and comes back as the length written, which the resize keeps.
    std::string packed(compressBound(bytes.size()), '\0');
    uLongf size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
             bytes.size());
    packed.resize(size);
    return tiled::EncodeBase64(packed);
}

// Opens all depth groups before closing any, so depth 2 gives <group><group></group></group>,
// exactly depth levels of nesting.
std::string NestedGroups(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<group name=\"g\">";
    for (int i = 0; i < depth; ++i) text += "</group>";
    return text;
}

// The text with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The text must contain `from`; when find returns npos, replace throws std::out_of_range.
    return text.replace(text.find(from), from.size(), to);
}

// One refusal case: the map text to write, or no file at all, and a piece of the message the
// reader must print.
struct BadMap
{
    const char* name;
    std::string contents; // of map.tmx
    bool writeFile;       // false: the map file does not exist at all
    const char* reason;   // must appear in what the reader prints
};

TEST(TmxReaderErrors, RefusesBadMapsWithTheReason)
{
    // Sixteen bytes are exactly the 4 cells of a 2 x 2 layer; adding "xx" makes 18, so the zlib
    // stream runs on past the expected end.
    const std::string cells16 = std::string(16, '\x01');
    // Several rows test limits rather than syntax: the 8000 x 8000 zlib layer claims 64,000,000
    // cells from a stream of a few bytes, and the 20000 x 20000 layer claims 400,000,000 cells
    // from one CSV value. The chunk offsets 2147483520 and -16777217 both lie past 2^24 = 16777216
    // cells from the origin. Sizes that are too large, negative, zero or not numbers at all are
    // reported as out of range, naming the element and the attribute.
    const BadMap cases[] = {
        {"missing file", "", false, "file not found"},
        {"empty file", "", true, "the file is empty"},
        {"truncated XML", MapXml(kTileset).substr(0, 120), true, "malformed XML"},
        {"not a map", "<tileset name=\"x\"/>", true, "expected a <map> root element"},
        {"unknown encoding", MapXml(DataLayer(" encoding=\"hex\"", "00")), true, "unknown encoding \"hex\""},
        {"unknown compression", MapXml(DataLayer(" encoding=\"base64\" compression=\"lz4\"", "AAAA")), true,
         "unknown compression \"lz4\""},
        {"compressed CSV", MapXml(DataLayer(" encoding=\"csv\" compression=\"zlib\"", "1,2,3,4")), true,
         "compression needs base64 encoding"},
        {"bad base64", MapXml(DataLayer(" encoding=\"base64\"", "AAAA*AAA")), true, "invalid base64 data"},
        {"truncated base64", MapXml(DataLayer(" encoding=\"base64\"", "AAAAA")), true, "truncated base64 data"},
        {"short base64", MapXml(DataLayer(" encoding=\"base64\"", "AAAAAAAAAAA=")), true,
         "base64 data holds 8 bytes, expected 16"},
        {"corrupt zlib", MapXml(DataLayer(" encoding=\"base64\" compression=\"zlib\"", "eJzzSM3JyQcABkcB")), true,
         "corrupt or truncated"},
        {"zlib too long", MapXml(DataLayer(" encoding=\"base64\" compression=\"zlib\"", ZlibBase64(cells16 + "xx"))),
         true, "does not end after the expected 16 bytes"},
        {"zlib too short", MapXml(DataLayer(" encoding=\"base64\" compression=\"zlib\"", ZlibBase64("abcd"))), true,
         "compressed data holds 4 bytes, expected 16"},
        {"zstd garbage", MapXml(DataLayer(" encoding=\"base64\" compression=\"zstd\"", "AAAAAAAAAAA=")), true,
         "zstd data"},
        {"CSV too short", MapXml(DataLayer(" encoding=\"csv\"", "1,2,3")), true, "CSV data holds 3 cells, expected 4"},
        {"CSV too long", MapXml(DataLayer(" encoding=\"csv\"", "1,2,3,4,5")), true, "more cells than expected"},
        {"CSV out of range", MapXml(DataLayer(" encoding=\"csv\"", "1,2,3,4294967296")), true, "out of range"},
        {"CSV letters", MapXml(DataLayer(" encoding=\"csv\"", "1,2,x,4")), true, "unexpected character 'x'"},
        {"too many XML tiles", MapXml(DataLayer("", "<tile/><tile/><tile/><tile/><tile/>")), true,
         "more <tile> elements than cells"},
        {"too few XML tiles", MapXml(DataLayer("", "<tile/><tile/><tile/>")), true,
         "holds 3 <tile> elements, expected 4"},
        {"zlib bomb claim",
         MapXml(kTileset + "<layer name=\"l\" width=\"8000\" height=\"8000\"><data encoding=\"base64\" "
                           "compression=\"zlib\">eJwDAAAAAAE=</data></layer>"),
         true, "compressed data is too short"},
        {"over 1 GiB of cells",
         MapXml(kTileset + "<layer name=\"huge\" width=\"20000\" height=\"20000\"><data encoding=\"csv\">1"
                           "</data></layer>"),
         true, "tile data would need more than 1024 MiB"},
        {"chunk far out",
         MapXml(kTileset + "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"csv\"><chunk "
                           "x=\"2147483520\" y=\"0\" width=\"2\" height=\"1\">1,1</chunk></data></layer>",
                2, 1, "infinite=\"1\""),
         true, "chunk lies more than 16777216 cells from the origin"},
        {"chunk reaching out",
         MapXml(kTileset + "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"csv\"><chunk "
                           "x=\"0\" y=\"-16777217\" width=\"2\" height=\"1\">1,1</chunk></data></layer>",
                2, 1, "infinite=\"1\""),
         true, "chunk lies more than 16777216 cells from the origin"},
        {"negative size", MapXml(kTileset + "<layer name=\"l\" width=\"-2\" height=\"2\"/>"), true,
         "attribute width is out of range"},
        {"map width beyond 64 bits", Replaced(MapXml(kTileset), "width=\"4\"", "width=\"18446744073709551615\""), true,
         "<map>: attribute width is out of range"},
        {"layer height beyond 64 bits",
         MapXml(kTileset + "<layer name=\"l\" width=\"2\" height=\"-99999999999999999999\"/>"), true,
         "<layer name=\"l\">: attribute height is out of range"},
        {"tile count beyond 64 bits",
         Replaced(MapXml(kTileset), "tilecount=\"8\"", "tilecount=\"+18446744073709551616\""), true,
         "<tileset name=\"ground\">: attribute tilecount is out of range"},
        {"map width 0", MapXml(kTileset, 0, 3), true, "<map>: attribute width is out of range"},
        {"map tile width 0", Replaced(MapXml(kTileset), "tilewidth=\"16\"", "tilewidth=\"0\""), true,
         "<map>: attribute tilewidth is out of range"},
        {"map tile height not a number", Replaced(MapXml(kTileset), "tileheight=\"16\"", "tileheight=\"none\""), true,
         "<map>: attribute tileheight is out of range"},
        {"tileset tile height 0", MapXml(Replaced(kTileset, "tileheight=\"16\"", "tileheight=\"0\"")), true,
         "<tileset name=\"ground\">: attribute tileheight is out of range"},
        {"tile count 0",
         MapXml("<tileset firstgid=\"1\" name=\"none\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"0\" "
                "columns=\"0\"><image source=\"tiles.png\"/></tileset>"),
         true, "the tile count is 0"},
        {"missing firstgid", MapXml("<tileset source=\"tiles.tsx\"/>"), true, "firstgid missing or out of range"},
        {"65 nested groups", MapXml(NestedGroups(65)), true, "groups nested deeper than 64 levels"},
        {"tileset refers to itself", MapXml("<tileset firstgid=\"1\" source=\"loop.tsx\"/>"), true, "refers to itself"},
        {"template refers to itself",
         MapXml("<objectgroup><object id=\"1\" template=\"templates/loop.tx\"/></objectgroup>"), true,
         "refers to itself"},
        {"missing tileset file", MapXml("<tileset firstgid=\"1\" source=\"nowhere.tsx\"/>"), true,
         "nowhere.tsx: file not found"},
        {"tileset used as a template",
         MapXml("<tileset firstgid=\"1\" source=\"tiles.tsx\"/><objectgroup><object id=\"1\" "
                "template=\"tiles.tsx\"/></objectgroup>"),
         true, "tiles.tsx: <tileset name=\"ground\">: expected a <template> root element"},
        {"malformed points", MapXml("<objectgroup><object id=\"1\"><polygon points=\"0,0 5\"/></object></objectgroup>"),
         true, "malformed points"},
    };
    // Each row gets its own scratch folder, so no row's map.tmx is left behind for the next one.
    for (const BadMap& row : cases)
    {
        const ScratchMaps scratch;
        // The missing-file row takes only the path and never writes it.
        const std::string path = row.writeFile ? scratch.Write("map.tmx", row.contents) : scratch.Path("map.tmx");
        const ReadOutcome outcome = ReadCapturingErrors(path);
        // A row passes only if the map is refused and the printed text contains its reason; a
        // refusal for another reason still fails and shows what was printed.
        EXPECT_EQ(outcome.map, nullptr) << row.name;
        EXPECT_NE(outcome.errors.find(row.reason), std::string::npos)
            << row.name << ": printed \"" << outcome.errors << "\"";
    }
}

// Each level is a <properties> element holding one class property; all levels are opened, then all
// are closed.
std::string NestedClassProperties(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<properties><property name=\"c\" type=\"class\">";
    for (int i = 0; i < depth; ++i) text += "</property></properties>";
    return text;
}

TEST(TmxReaderErrors, NestingLimitsLeaveSixtyFourLevelsReadable)
{
    const ScratchMaps scratch;
    // Sixty-four levels of groups and of class properties are both still read; refusals start only
    // above that, as the 65-group row and the deep case show.
    EXPECT_NE(ReadCapturingErrors(scratch.Write("groups.tmx", MapXml(NestedGroups(64)))).map, nullptr);
    EXPECT_NE(ReadCapturingErrors(scratch.Write("classes.tmx", MapXml(NestedClassProperties(64)))).map, nullptr);
    // Sixty-six levels of class properties go past the limit, and the message names the 64-level
    // limit.
    const ReadOutcome deep = ReadCapturingErrors(scratch.Write("deep.tmx", MapXml(NestedClassProperties(66))));
    EXPECT_EQ(deep.map, nullptr);
    EXPECT_NE(deep.errors.find("class properties nested deeper than 64 levels"), std::string::npos) << deep.errors;
}

TEST(TmxReaderErrors, NamesTheFileAndTheElement)
{
    const ScratchMaps scratch;
    const std::string path = scratch.Write("map.tmx", MapXml(DataLayer(" encoding=\"hex\"", "00")));
    const ReadOutcome outcome = ReadCapturingErrors(path);
    // The whole text is pinned: the reader's prefix, the file's path, the element, the reason and
    // one trailing newline, with nothing else printed.
    EXPECT_EQ(outcome.errors, "TMX reader: " + path + ": <data>: unknown encoding \"hex\"\n");
}

TEST(TmxReaderErrors, ChunksShareOneTileBudget)
{
    // Each chunk alone fits the budget of this reader; together they do not.
    std::string csv;
    // Sixteen zeros joined by commas, with no leading or trailing comma, filling one 4 x 4 chunk.
    for (int i = 0; i < 16; ++i) csv += i ? ",0" : "0";
    const std::string chunks = "<chunk x=\"0\" y=\"0\" width=\"4\" height=\"4\">" + csv + "</chunk>" +
                               "<chunk x=\"4\" y=\"0\" width=\"4\" height=\"4\">" + csv + "</chunk>";
    const std::string map = MapXml(kTileset + "<layer name=\"l\" width=\"8\" height=\"4\"><data encoding=\"csv\">" +
                                       chunks + "</data></layer>",
                                   8, 4, "infinite=\"1\"");
    const ScratchMaps scratch;
    const std::string path = scratch.Write("map.tmx", map);
    // The budget is counted in bytes of decoded cells: room for 16 cells fits either chunk alone,
    // so the map is refused once the second chunk brings the total to 32.
    const tiled::TmxReadLimits oneChunk{16 * sizeof(tiled::TileInstance)};
    EXPECT_EQ(ReadCapturingErrors(path, oneChunk).map, nullptr);
    // A budget exactly equal to the 32 cells of both chunks is accepted: reaching the limit is
    // allowed, and only going past it is refused.
    const tiled::TmxReadLimits twoChunks{32 * sizeof(tiled::TileInstance)};
    const ReadOutcome outcome = ReadCapturingErrors(path, twoChunks);
    EXPECT_NE(outcome.map, nullptr) << outcome.errors;
}

} // namespace
