// world_maps.h: Tiled worlds of benchmark maps for the world benchmarks: one map of ../shared/bench/gen_tmx.py
// (realistic tile layers; its tiles with collision shapes make some thousands of colliders), given spawn points and
// doors, copied into a temporary folder under one name per grid cell, with a pattern world file that places them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace world_maps
{

namespace fs = std::filesystem;

// The generator's maps of 100 x 100 and 256 x 256 cells (16-pixel tiles), in GLOAMREACH_WORLD_BENCH_MAPS if set,
// else world_bench_maps/ in the current directory; written on first use (a few seconds). Empty when they cannot be
// had (no ../shared beside the repository, or no python3).
inline fs::path SourceDirectory()
{
    const char* chosen = std::getenv("GLOAMREACH_WORLD_BENCH_MAPS");
    const fs::path folder = fs::absolute(chosen != nullptr ? fs::path(chosen) : fs::path("world_bench_maps"));
    if (fs::exists(folder / "manifest.json")) return folder;
    const fs::path generator = fs::path(GLOAMREACH_SHARED_DIR) / "bench" / "gen_tmx.py";
    if (!fs::exists(generator)) return {};
    const std::string command =
        "python3 '" + generator.string() + "' '" + folder.string() + "' --sizes 100,256 --objects 10 > /dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return fs::exists(folder / "manifest.json") ? folder : fs::path{};
}

inline constexpr float kTilePixels = 16.0f; // the generator's tile size

// A spawn point named `name` at (x, y) map pixels, as the editor writes a point object of class "spawn".
inline std::string SpawnObject(int id, const std::string& name, float x, float y)
{
    return "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" type=\"spawn\" x=\"" + std::to_string(x) +
           "\" y=\"" + std::to_string(y) + "\"><point/></object>\n";
}

// A door of `size` pixels around (x, y) map pixels to the spawn `targetSpawn` of the map file `targetMap`.
inline std::string DoorObject(int id, float x, float y, float size, const std::string& targetMap,
                              const std::string& targetSpawn)
{
    return "  <object id=\"" + std::to_string(id) + "\" name=\"door\" type=\"door\" x=\"" +
           std::to_string(x - 0.5f * size) + "\" y=\"" + std::to_string(y - 0.5f * size) + "\" width=\"" +
           std::to_string(size) + "\" height=\"" + std::to_string(size) +
           "\">\n   <properties>\n    <property name=\"target_map\" value=\"" + targetMap +
           "\"/>\n    <property name=\"target_spawn\" value=\"" + targetSpawn + "\"/>\n   </properties>\n  </object>\n";
}

// A fresh, empty folder under the temporary folder, with the generator's tilesets and images beside where the maps
// go, so that the maps' relative references resolve.
inline fs::path MakeFolder(const fs::path& source, const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directory_symlink(source / "tilesets", folder / "tilesets");
    fs::create_symlink(source / "props.png", folder / "props.png");
    return folder;
}

// Writes the generator's map of `cells` x `cells` as `name` in `folder`, with `objects` (object elements) in one
// more object layer.
inline fs::path WriteMap(const fs::path& source, int cells, const fs::path& folder, const std::string& name,
                         const std::string& objects)
{
    std::ifstream in(source / ("ortho_" + std::to_string(cells) + "_zlib.tmx"), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t end = text.rfind("</map>");
    if (end == std::string::npos) return {};
    text.insert(end, " <objectgroup id=\"90\" name=\"markers\">\n" + objects + " </objectgroup>\n");
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A world of columns x rows copies of the map at `map` (hard links where the file system allows them: the game
// reads each as its own map either way), named field_<column>_<row>.tmx beside it and placed by a pattern, one map's
// size apart. Returns the world file's path.
inline fs::path WriteGridWorld(const fs::path& map, int cells, int columns, int rows)
{
    const fs::path folder = map.parent_path();
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const fs::path copy = folder / ("field_" + std::to_string(column) + "_" + std::to_string(row) + ".tmx");
            std::error_code error;
            fs::create_hard_link(map, copy, error);
            if (error) fs::copy_file(map, copy, fs::copy_options::overwrite_existing);
        }
    }
    const std::string side = std::to_string(int(float(cells) * kTilePixels));
    const fs::path world = folder / "fields.world";
    std::ofstream(world) << R"({"type": "world", "patterns": [{"regexp": "field_(\\d+)_(\\d+)\\.tmx", "multiplierX": )"
                         << side << ", \"multiplierY\": " << side << "}]}\n";
    return world;
}

} // namespace world_maps
