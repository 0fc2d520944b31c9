// tmx_import_bench.cpp: time to read each benchmark map (file read, XML parse, tile data decoding, model
// building), per size and encoding. The maps come from ../shared/bench/gen_tmx.py, written on first run into
// $GLOAMREACH_TMX_BENCH_DIR or ./tmx-bench-maps (never committed):
//     python3 ../shared/bench/gen_tmx.py build-release/tmx-bench-maps
// Before timing, each map's non-zero tile and object counts are checked against the generator's manifest.
// UncoveredGidScan times the look at load for tile gids no tileset holds, beside the read it follows.
#include "bench_maps.h"
#include "tiled/map_paths.h"
#include "tiled/uncovered_gids.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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
