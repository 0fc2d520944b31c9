// tmx_import_bench.cpp: time to read each benchmark map (file read, XML parse, tile data decoding, model
// building), per size and encoding. The maps come from ../shared/bench/gen_tmx.py, written on first run into
// $GLOAMREACH_TMX_BENCH_DIR or ./tmx-bench-maps (never committed):
//     python3 ../shared/bench/gen_tmx.py build-release/tmx-bench-maps
// Before timing, each map's non-zero tile and object counts are checked against the generator's manifest.
#include "bench_maps.h"
#include "tiled/map_paths.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace
{

namespace fs = std::filesystem;

fs::path MapFolder()
{
    const char* chosen = std::getenv("GLOAMREACH_TMX_BENCH_DIR");
    return fs::absolute(chosen ? fs::path(chosen) : fs::path("tmx-bench-maps"));
}

// Writes the maps once; an empty result means they cannot be had (no ../shared, no python3).
bool EnsureMaps(const fs::path& folder)
{
    if (fs::exists(folder / "manifest.json")) return true;
    const fs::path generator = fs::path(GLOAMREACH_SHARED_DIR) / "bench" / "gen_tmx.py";
    if (!fs::exists(generator)) return false;
    const std::string command = "python3 '" + generator.string() + "' '" + folder.string() + "' > /dev/null";
    return std::system(command.c_str()) == 0 && fs::exists(folder / "manifest.json");
}

void ReadMap(benchmark::State& state, const std::string& name)
{
    const fs::path folder = MapFolder();
    if (!EnsureMaps(folder))
    {
        state.SkipWithError("benchmark maps missing: ../shared/bench/gen_tmx.py is not available");
        return;
    }
    const std::string path = tiled::NormalizePath((folder / name).string());
    const nlohmann::json manifest = nlohmann::json::parse(std::ifstream(folder / "manifest.json"));
    bench_maps::TimeMapReads(state, path, manifest["maps"][name]);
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
    for (const char* name : {"infinite_1024_zlib.tmx", "objects_20000.tmx"})
        benchmark::RegisterBenchmark((std::string("TmxRead/") + name).c_str(), ReadMap, std::string(name))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

const bool kRegistered = (RegisterMaps(), true);

} // namespace
