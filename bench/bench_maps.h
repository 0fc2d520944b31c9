// bench_maps.h: finds the maps that ../shared/bench/gen_tmx.py writes, generating them on first use, checks a loaded
// one against the generator's manifest, times reading one, and opens the headless window that map import needs for
// its textures. Shared by the map benchmarks.
#pragma once

#include "platform/core.h"
#include "resources/resource_manager.h"
#include "tiled/map_runtime.h"
#include "tiled/tmx_reader.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bench_maps
{

// GLOAMREACH_BENCH_MAPS if set, else bench_maps/ in the current directory. Empty when the maps are not there and
// cannot be made (no ../shared beside the repository, or no python3).
inline std::filesystem::path Directory()
{
    const char* chosen = std::getenv("GLOAMREACH_BENCH_MAPS");
    const std::filesystem::path directory = chosen != nullptr ? chosen : "bench_maps";
    if (std::filesystem::exists(directory / "manifest.json")) return directory;
    const std::filesystem::path generator = std::filesystem::path(GLOAMREACH_SHARED_DIR) / "bench" / "gen_tmx.py";
    if (!std::filesystem::exists(generator)) return {};
    // Only the sizes the benchmarks read; the objects map stays small.
    const std::string command = "python3 '" + generator.string() + "' '" + directory.string() +
                                "' --sizes 256,1024,2048 --objects 100 > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return std::filesystem::exists(directory / "manifest.json") ? directory : std::filesystem::path{};
}

// Every map the generator writes (three sizes, the 20,000-object map), in GLOAMREACH_TMX_BENCH_DIR if set, else
// tmx-bench-maps/ in the current directory; written on first use. Empty when they cannot be had (no ../shared,
// no python3).
inline std::filesystem::path FullSetDirectory()
{
    const char* chosen = std::getenv("GLOAMREACH_TMX_BENCH_DIR");
    const std::filesystem::path folder =
        std::filesystem::absolute(chosen ? std::filesystem::path(chosen) : std::filesystem::path("tmx-bench-maps"));
    if (std::filesystem::exists(folder / "manifest.json")) return folder;
    const std::filesystem::path generator = std::filesystem::path(GLOAMREACH_SHARED_DIR) / "bench" / "gen_tmx.py";
    if (!std::filesystem::exists(generator)) return {};
    const std::string command = "python3 '" + generator.string() + "' '" + folder.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return std::filesystem::exists(folder / "manifest.json") ? folder : std::filesystem::path{};
}

// Non-zero tile cells and objects of all layers, chunks and groups of a loaded map.
inline void CountContents(const std::vector<tiled::LayerData>& layers, std::uint64_t& tiles, std::uint64_t& objects)
{
    for (const tiled::LayerData& layer : layers)
    {
        for (const tiled::TileInstance& cell : layer.tileLayer.tiles) tiles += cell.gid != 0;
        for (const tiled::ChunkData& chunk : layer.tileLayer.chunks)
        {
            for (const tiled::TileInstance& cell : chunk.tiles) tiles += cell.gid != 0;
        }
        objects += layer.objectLayer.objects.size();
        CountContents(layer.children, tiles, objects);
    }
}

// Empty when the map agrees with its entry in the generator's manifest.json, else what differs.
inline std::string CheckAgainstManifest(const tiled::MapRuntime& map, const nlohmann::json& expected)
{
    std::uint64_t tiles = 0;
    std::uint64_t objects = 0;
    CountContents(map.Layers(), tiles, objects);
    const std::uint64_t wantTiles = expected.value("nonzero_tiles", std::uint64_t{0});
    const std::uint64_t wantObjects = expected.value("objects", std::uint64_t{0});
    if (tiles != wantTiles)
        return "non-zero tiles " + std::to_string(tiles) + ", manifest " + std::to_string(wantTiles);
    if (expected.contains("objects") && objects != wantObjects)
        return "objects " + std::to_string(objects) + ", manifest " + std::to_string(wantObjects);
    return {};
}

// Reads the map once and checks it against its manifest entry (skipping with what differs), then reads it over
// and over. Freeing each map is not timed, as the reference figures time only their parser's load call.
inline void TimeMapReads(benchmark::State& state, const std::string& path, const nlohmann::json& expected)
{
    const auto first = tiled::ReadTmxMap(path);
    if (!first)
    {
        state.SkipWithError("the map did not load");
        return;
    }
    const std::string mismatch = CheckAgainstManifest(*first, expected);
    if (!mismatch.empty())
    {
        state.SkipWithError(mismatch.c_str());
        return;
    }
    for (auto _ : state)
    {
        auto map = tiled::ReadTmxMap(path);
        benchmark::DoNotOptimize(map.get());
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

// Headless, with the fallback texture reachable: runs from the source tree's bench/ folder when needed.
inline void OpenHeadlessWindow(int width, int height)
{
    if (IsWindowReady()) return;
    if (!FileExists("../assets/missing_texture.png"))
        std::filesystem::current_path(std::filesystem::path(GLOAMREACH_SOURCE_DIR) / "bench");
    SetHeadlessMode(true);
    InitWindow(width, height, "map bench");
    ResourceManager::Instance();
}

} // namespace bench_maps
