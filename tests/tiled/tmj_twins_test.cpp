// tmj_twins_test.cpp: a map saved by the editor as TMX and as JSON gives the same model, field for field, whichever
// way its data is encoded and whichever format its tilesets and templates are in.
#include "compressed_bytes.h"
#include "map_difference.h"
#include "scratch_maps.h"
#include "tiled/base64.h"
#include "tiled/tmx_reader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const std::filesystem::path kData = std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "tiled";

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Reads both files and returns the first field in which their models differ, or what went wrong.
std::string CompareTwins(const std::string& xmlPath, const std::string& jsonPath)
{
    const ReadOutcome xml = ReadCapturingErrors(xmlPath);
    const ReadOutcome json = ReadCapturingErrors(jsonPath);
    // If either reader refuses its file, the result is a non-empty message carrying both error
    // texts, so a caller expecting "" fails and shows why instead of reaching a null map.
    if (!xml.map || !json.map) return "not loaded: " + xml.errors + json.errors;
    // An empty string means no field differs, which is why every test here compares the result
    // against "" or against one exact difference.
    return map_difference::FirstDifference(*xml.map, *json.map);
}

TEST(TmjTwins, EditorExportsGiveTheSameModel)
{
    for (const char* name : {"showcase", "infinite"})
    {
        const std::string base = (kData / name).string();
        EXPECT_EQ(CompareTwins(base + ".tmx", base + ".tmj"), "") << name;
    }
}

TEST(TmjTwins, TheComparisonSeesASingleChangedField)
{
    const ScratchMaps scratch;
    std::string text = ReadText(kData / "showcase.tmj");
    const std::string from = "\"x\":50.5";
    // The edit is made on the raw text, so the export must contain this exact spelling; without
    // the check, a failed find would hand npos to replace.
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"x\":50.75");
    const std::string changed = scratch.Write("changed.tmj", text);
    // The twins otherwise agree, so the one difference reported is the edited x, given with its
    // full path through layers, children and objects and both values.
    EXPECT_EQ(CompareTwins(scratch.Path("showcase.tmx"), changed),
              "layers[1].children[0].objectLayer.objects[2].position.x: 50.5 vs 50.75");
}

// Packs each gid into four bytes, lowest first, the raw cell layout that base64 data carries
// before compression; gid 258 becomes 02 01 00 00.
std::string LittleEndianGids(const nlohmann::json& gids)
{
    std::string bytes;
    for (const nlohmann::json& gid : gids)
    {
        const auto value = gid.get<std::uint32_t>();
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift & 0xFF);
    }
    return bytes;
}

TEST(TmjTwins, EveryEncodingOfTheCellsGivesTheSameModel)
{
    const ScratchMaps scratch;
    const nlohmann::json exported = nlohmann::json::parse(ReadText(kData / "showcase.tmj"));
    const std::string bytes = LittleEndianGids(exported["layers"][0]["data"]);
    struct Encoding
    {
        const char* compression;
        std::string payload;
    };
    const Encoding encodings[] = {
        {"", bytes}, {"zlib", Deflate(bytes, 15)}, {"gzip", Deflate(bytes, 31)}, {"zstd", Zstd(bytes)}};
    for (const Encoding& encoding : encodings)
    {
        // Each pass starts from an untouched copy of the export, so only encoding, compression and
        // data differ from the TMX twin; the one scratch file is overwritten each time.
        nlohmann::json map = exported;
        nlohmann::json& layer = map["layers"][0];
        layer["encoding"] = "base64";
        layer["compression"] = encoding.compression;
        layer["data"] = tiled::EncodeBase64(encoding.payload);
        const std::string path = scratch.Write("encoded.tmj", map.dump());
        EXPECT_EQ(CompareTwins(scratch.Path("showcase.tmx"), path), "") << "compression \"" << encoding.compression
                                                                         << "\"";
    }
}

std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& swaps)
{
    for (const auto& [from, to] : swaps)
    {
        // The search resumes after the inserted text, so a replacement that contains its own
        // pattern is not swapped again; pairs are applied in list order, each to every occurrence.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

TEST(TmjTwins, MapsTilesetsAndTemplatesMixBothFormats)
{
    const ScratchMaps scratch;
    const std::vector<std::pair<std::string, std::string>> toJson = {
        {"tiles.tsx", "tiles.tsj"}, {"collection.tsx", "collection.tsj"}, {"chest.tx", "chest.tj"}};
    const std::string xml = scratch.Path("showcase.tmx");
    // Every reference to the XML tilesets and template is renamed to its JSON twin, in a JSON map
    // and in an XML map, and both must still equal the all-XML original.
    const std::string jsonNamingJson = scratch.Write("json_json.tmj", Replaced(ReadText(kData / "showcase.tmj"), toJson));
    const std::string xmlNamingJson = scratch.Write("xml_json.tmx", Replaced(ReadText(kData / "showcase.tmx"), toJson));
    EXPECT_EQ(CompareTwins(xml, jsonNamingJson), "");
    EXPECT_EQ(CompareTwins(xml, xmlNamingJson), "");
    // The editor keeps external .tsx references when it exports; the tileset embedded in the map reads the same.
    nlohmann::json map = nlohmann::json::parse(ReadText(kData / "showcase.tmj"));
    nlohmann::json tileset = nlohmann::json::parse(ReadText(kData / "collection.tsj"));
    // An embedded tileset carries its firstgid inline, so the one from the reference it replaces
    // is copied in; the models match only if tilesets[1] is the collection's reference.
    tileset["firstgid"] = map["tilesets"][1]["firstgid"];
    map["tilesets"][1] = tileset;
    EXPECT_EQ(CompareTwins(xml, scratch.Write("embedded.tmj", map.dump())), "");
}

// The editor's example maps, each beside its JSON twin in a scratch copy of the corpus.
TEST(TmjTwins, EveryExampleMapOfTheEditorMatchesItsTwin)
{
    const std::filesystem::path corpus = std::filesystem::path(GLOAMREACH_SHARED_DIR) / "corpus" / "tiled-examples";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no Tiled example corpus at " << corpus << " (../shared)";
    const std::filesystem::path twins = kData / "corpus_twins";
    // The process id keeps parallel runs apart; a leftover folder of the same name is removed
    // first, because copy without overwrite fails on files that already exist.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                          ("gloamreach_twins_" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::copy(corpus, scratch, std::filesystem::copy_options::recursive);
    // The twins are laid over the corpus copy with overwrite, so a twin with the same relative
    // path as a corpus file replaces it.
    std::filesystem::copy(twins, scratch,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::size_t compared = 0;
    // Walking the twins folder, not the scratch copy, compares only maps that have a JSON twin;
    // each twin's TMX partner is the file at the same relative path in the scratch copy.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(twins))
    {
        if (entry.path().extension() != ".tmj") continue;
        const std::filesystem::path json = scratch / std::filesystem::relative(entry.path(), twins);
        const std::filesystem::path xml = std::filesystem::path(json).replace_extension(".tmx");
        EXPECT_EQ(CompareTwins(tiled::NormalizePath(xml.string()), tiled::NormalizePath(json.string())), "") << xml;
        ++compared;
    }
    std::filesystem::remove_all(scratch);
    // The count pins how many twins there are, so a twin that is lost or renamed fails here
    // instead of quietly shrinking the test.
    EXPECT_EQ(compared, 11u);
}

} // namespace
