// tmx_import_bench.cpp: time to read each benchmark map (file read, XML parse, tile data decoding, model
// building), per size and encoding. The maps come from ../shared/bench/gen_tmx.py, written on first run into
// $GLOAMREACH_TMX_BENCH_DIR or ./tmx-bench-maps (never committed):
//     python3 ../shared/bench/gen_tmx.py build-release/tmx-bench-maps
// Before timing, each map's non-zero tile and object counts are checked against the generator's manifest. Beside each
// tile map, its floor: the file read into memory and each layer's data decoded by the plainest code there is, without
// an XML parse or a map model. UncoveredGidScan times the look at load for tile gids no tileset holds, beside the read
// it follows.
#include "bench_maps.h"
#include "tiled/map_paths.h"
#include "tiled/uncovered_gids.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace
{

namespace fs = std::filesystem;

void ReadMap(benchmark::State& state, const std::string& name)
{
    const fs::path folder = bench_maps::FullSetDirectory();
    if (folder.empty())
    {
        state.SkipWithError("benchmark maps missing: ../shared/bench/gen_tmx.py is not available");
        return;
    }
    const std::string path = tiled::NormalizePath((folder / name).string());
    const nlohmann::json manifest = nlohmann::json::parse(std::ifstream(folder / "manifest.json"));
    bench_maps::TimeMapReads(state, path, manifest["maps"][name]);
}

// The importer's look for gids no tileset holds, over every cell and object of a map read once; its tilesets get
// texture ids as the importer gives them, without loading the pictures.
void ScanMap(benchmark::State& state, const std::string& name)
{
    const fs::path folder = bench_maps::FullSetDirectory();
    const auto map = folder.empty() ? nullptr : tiled::ReadTmxMap(tiled::NormalizePath((folder / name).string()));
    if (!map)
    {
        state.SkipWithError("benchmark maps missing: ../shared/bench/gen_tmx.py is not available");
        return;
    }
    for (tiled::TilesetData& tileset : map->Tilesets())
        if (!tileset.imagePath.empty()) tileset.textureId = "texture:" + tileset.imagePath;
    for (auto _ : state) benchmark::DoNotOptimize(tiled::FindUncoveredGids(*map, 8).gids.size());
}

//------------------------------------------------------------------------------------------------------------------
// The floor
//------------------------------------------------------------------------------------------------------------------

constexpr std::array<std::int8_t, 256> MakeSextets()
{
    std::array<std::int8_t, 256> values{};
    for (auto& value : values) value = -1;
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}

constexpr std::array<std::int8_t, 256> kSextets = MakeSextets();

// Four characters to three bytes at a time; a whitespace or padding character is stepped over one at a time.
std::size_t PlainBase64(std::string_view text, std::vector<unsigned char>& bytes)
{
    bytes.resize(text.size() / 4 * 3 + 3);
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    unsigned char* out = bytes.data();
    while (end - at >= 4)
    {
        const int a = kSextets[at[0]], b = kSextets[at[1]], c = kSextets[at[2]], d = kSextets[at[3]];
        if ((a | b | c | d) < 0)
        {
            ++at;
            continue;
        }
        const std::uint32_t group = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | d;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
        out += 3;
        at += 4;
    }
    return std::size_t(out - bytes.data());
}

std::size_t PlainCsv(std::string_view text)
{
    std::size_t count = 0;
    std::uint32_t gid = 0;
    bool inNumber = false;
    for (const char c : text)
    {
        if (c >= '0' && c <= '9')
        {
            gid = gid * 10 + std::uint32_t(c - '0');
            inNumber = true;
            continue;
        }
        if (inNumber) benchmark::DoNotOptimize(gid);
        count += inNumber ? 1 : 0;
        gid = 0;
        inNumber = false;
    }
    return count + (inNumber ? 1 : 0);
}

// The cells' bytes of a compressed layer, into a buffer of their known size.
std::size_t PlainUncompress(std::string_view compression, const std::vector<unsigned char>& packed,
                            std::vector<unsigned char>& cells)
{
    if (compression == "zstd") return ZSTD_decompress(cells.data(), cells.size(), packed.data(), packed.size());
    z_stream stream{};
    inflateInit2(&stream, 15 + 32);
    stream.next_in = const_cast<unsigned char*>(packed.data());
    stream.avail_in = uInt(packed.size());
    stream.next_out = cells.data();
    stream.avail_out = uInt(cells.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return stream.total_out;
}

std::string_view Attribute(std::string_view tag, std::string_view name)
{
    const std::size_t at = tag.find(std::string(name) + "=\"");
    if (at == std::string_view::npos) return {};
    const std::size_t start = at + name.size() + 2;
    return tag.substr(start, tag.find('"', start) - start);
}

// Every <data> element's cells decoded; the cell count, so nothing is optimised away.
std::size_t DecodeEveryLayer(const std::string& file, std::size_t cellsPerLayer)
{
    std::size_t cells = 0;
    std::vector<unsigned char> buffer(cellsPerLayer * 4);
    std::vector<unsigned char> bytes;
    for (std::size_t at = file.find("<data"); at != std::string::npos; at = file.find("<data", at + 1))
    {
        const std::size_t close = file.find('>', at);
        const std::size_t end = file.find("</data>", close);
        const std::string_view tag(file.data() + at, close - at);
        const std::string_view body(file.data() + close + 1, end - close - 1);
        const std::string_view compression = Attribute(tag, "compression");
        if (Attribute(tag, "encoding") == "csv")
        {
            cells += PlainCsv(body);
            continue;
        }
        const std::size_t decoded = PlainBase64(body, bytes);
        bytes.resize(decoded);
        cells += (compression.empty() ? decoded : PlainUncompress(compression, bytes, buffer)) / 4;
    }
    return cells;
}

void ReadMapFloor(benchmark::State& state, const std::string& name, std::size_t side)
{
    const fs::path folder = bench_maps::FullSetDirectory();
    if (folder.empty())
    {
        state.SkipWithError("benchmark maps missing: ../shared/bench/gen_tmx.py is not available");
        return;
    }
    for (auto _ : state)
    {
        std::ifstream in(folder / name, std::ios::binary);
        std::string file(fs::file_size(folder / name), '\0');
        in.read(file.data(), std::streamsize(file.size()));
        benchmark::DoNotOptimize(DecodeEveryLayer(file, side * side));
    }
}

void RegisterMaps()
{
    for (const char* size : {"256", "1024", "2048"})
    {
        for (const char* encoding : {"csv", "base64", "zlib", "gzip", "zstd"})
        {
            const std::string name = std::string("ortho_") + size + "_" + encoding + ".tmx";
            benchmark::RegisterBenchmark(("TmxRead/" + name).c_str(), ReadMap, name)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("TmxFloor/" + name).c_str(), ReadMapFloor, name,
                                         std::size_t(std::stoul(size)))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (const char* size : {"256", "1024", "2048"})
    {
        const std::string name = std::string("ortho_") + size + "_zlib.tmx";
        benchmark::RegisterBenchmark(("UncoveredGidScan/" + name).c_str(), ScanMap, name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const char* name : {"infinite_1024_zlib.tmx", "objects_20000.tmx"})
        benchmark::RegisterBenchmark((std::string("TmxRead/") + name).c_str(), ReadMap, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

const bool kRegistered = (RegisterMaps(), true);

} // namespace
