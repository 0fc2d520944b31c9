// oversized_map_test.cpp: a map with more colliders than the entity registry can hold is refused whole, and the
// game runs on without it. The map is generated here: a zlib layer of a checkerboard is a few kilobytes.
#include "game_runner.h"
#include "tiled/base64.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// A collidable layer of side x side cells with gid 1 on every other one: no two solid cells share an edge, so
// none merge and each needs a collider of its own.
std::string CheckerboardMap(int side, const fs::path& tileset)
{
    std::vector<unsigned char> raw(std::size_t(side) * std::size_t(side) * 4, 0);
    for (int row = 0; row < side; ++row)
        for (int column = row % 2; column < side; column += 2) raw[(std::size_t(row) * side + column) * 4] = 1;
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<unsigned char> compressed(size);
    EXPECT_EQ(compress2(compressed.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    compressed.resize(size);
    const std::string sideText = std::to_string(side);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" + sideText + "\" height=\"" + sideText +
           "\" tilewidth=\"96\" tileheight=\"96\" infinite=\"0\">\n <tileset firstgid=\"1\" source=\"" +
           tileset.string() + "\"/>\n <layer id=\"1\" name=\"walls\" width=\"" + sideText + "\" height=\"" +
           sideText + "\">\n  <properties><property name=\"collidable\" type=\"bool\" value=\"true\"/></properties>\n"
           "  <data encoding=\"base64\" compression=\"zlib\">" + tiled::EncodeBase64(compressed) +
           "</data>\n </layer>\n</map>\n";
}

} // namespace

// 2000 x 2000 cells make two million colliders, about twice what the registry holds.
TEST(OversizedMap, IsRefusedWholeAndTheGameRunsOnWithoutIt)
{
    const fs::path scratch = MakeScratchDir("oversized_map");
    const fs::path tileset = fs::path(GLOAMREACH_BUILD_DIR) / "assets" / "maps" / "terrain.tsx";
    const std::string map = WriteFile(scratch / "checkerboard.tmx", CheckerboardMap(2000, tileset));
    const fs::path state = scratch / "state.json";

    const GameRun run = RunGame({"--headless", "--frames", "3", "--map", map, "--dump-state", state.string()}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Error loading TMX map: the map needs more colliders than the "), std::string::npos)
        << run.output;
    const nlohmann::json dumped = ReadJson(state);
    EXPECT_TRUE(dumped["map"].is_null()) << "the refused map was kept";
    EXPECT_NEAR(dumped["player"]["position"][0].get<double>(), 7.5, 1e-4);
    EXPECT_NEAR(dumped["player"]["position"][1].get<double>(), 7.0, 1e-4);
    fs::remove_all(scratch);
}
