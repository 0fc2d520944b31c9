// tmj_import_bench.cpp: reading a generated 1024 x 1024 map from Tiled's JSON format against reading the same map
// from TMX, per tile data encoding. The TMX maps come from ../shared/bench/gen_tmx.py (bench_maps.h); their JSON
// twins are converted with the editor on first use and kept beside them:
//     QT_QPA_PLATFORM=offscreen tiled --export-map json MAP.tmx MAP.tmj
// Without the maps or without the editor, every benchmark is skipped with the reason. Before timing, each map's
// tile and object counts are checked against the generator's manifest.
#include "bench_maps.h"
#include "tiled/map_paths.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace
{

namespace fs = std::filesystem;

// The JSON twin of the map, converted by the editor when it is not there yet; empty when it cannot be made.
fs::path JsonTwin(const fs::path& tmx)
{
    const fs::path tmj = fs::path(tmx).replace_extension(".tmj");
    if (fs::exists(tmj)) return tmj;
    if (std::system("command -v tiled > /dev/null 2>&1") != 0) return {};
    const std::string command = "QT_QPA_PLATFORM=offscreen tiled --export-map json '" + tmx.string() + "' '" +
                                tmj.string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(tmj)) return {};
    return tmj;
}

// Loads the map of the given format (".tmx" or ".tmj") over and over.
void ReadMap(benchmark::State& state, const std::string& name, const std::string& extension)
{
    const fs::path folder = bench_maps::Directory();
    if (folder.empty())
    {
        state.SkipWithError("benchmark maps missing: ../shared/bench/gen_tmx.py is not available");
        return;
    }
    const fs::path tmx = fs::absolute(folder / (name + ".tmx"));
    const fs::path file = extension == ".tmx" ? tmx : JsonTwin(tmx);
    if (file.empty())
    {
        state.SkipWithError("no JSON twin: the Tiled editor (tiled) is not installed or could not convert the map");
        return;
    }
    const std::string path = tiled::NormalizePath(file.string());
    const nlohmann::json manifest = nlohmann::json::parse(std::ifstream(folder / "manifest.json"));
    bench_maps::TimeMapReads(state, path, manifest["maps"][name + ".tmx"]);
}

void RegisterMaps()
{
    for (const char* name : {"ortho_1024_csv", "ortho_1024_base64", "ortho_1024_zlib", "ortho_1024_gzip",
                             "ortho_1024_zstd", "infinite_1024_zlib"})
    {
        for (const char* extension : {".tmx", ".tmj"})
        {
            const std::string label = std::string("MapRead/") + name + extension;
            benchmark::RegisterBenchmark(label.c_str(), ReadMap, std::string(name), std::string(extension))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

const bool kRegistered = (RegisterMaps(), true);

} // namespace
