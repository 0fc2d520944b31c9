// bench_maps.h: finds the maps that ../shared/bench/gen_tmx.py writes, generating them on first use, and opens the
// headless window that map import needs for its textures. Shared by the map benchmarks.
#pragma once

#include "platform/core.h"
#include "resources/resource_manager.h"

#include <cstdlib>
#include <filesystem>
#include <string>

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
