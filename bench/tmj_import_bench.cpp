// tmj_import_bench.cpp: reading a map from Tiled's JSON format against reading the same map from TMX: time per
// read, and the peak memory of one read in a child process (run apart). The generated maps come from
// ../shared/bench/gen_tmx.py (256, 1024 and 2048 cells square per tile data encoding, an infinite map and the
// 20,000-object map); their JSON twins are converted with the editor on first use and kept beside them:
//     QT_QPA_PLATFORM=offscreen tiled --export-map json MAP.tmx MAP.tmj
// A hostile user's maps (one polygon of 100,000 to 1,000,000 points, compact and indented as the editor exports JSON
// by default, 60,000 rectangles) are written here in both formats, as the editor writes them. Without the maps or
// without the editor, those benchmarks are skipped with the reason. Before timing, each map's tile and object counts
// are checked against what it was made with. FileRead times reading a map's file into memory alone, the floor of any
// read of it.
#include "bench_maps.h"
#include "tiled/map_paths.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// ---------------------------------------------------------------------------------------------------------------
// Hostile maps: one object layer of huge or many shapes, written in both formats with the keys the editor writes.
// ---------------------------------------------------------------------------------------------------------------

const char* const kTmxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" tiledversion=\"1.10.2\" "
    "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"64\" height=\"64\" "
    "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"2\">\n"
    " <objectgroup id=\"1\" name=\"shapes\">\n";
const char* const kTmjHead = "{\"compressionlevel\":-1,\"height\":64,\"infinite\":false,\"layers\":[{\"draworder\":"
                             "\"topdown\",\"id\":1,\"name\":\"shapes\",\"objects\":[";
const char* const kTmjTail = "],\"opacity\":1,\"type\":\"objectgroup\",\"visible\":true,\"x\":0,\"y\":0}],"
                             "\"nextlayerid\":2,\"nextobjectid\":2,\"orientation\":\"orthogonal\",\"renderorder\":"
                             "\"right-down\",\"tiledversion\":\"1.10.2\",\"tileheight\":16,\"tilesets\":[],"
                             "\"tilewidth\":16,\"type\":\"map\",\"version\":\"1.10\",\"width\":64}";

// A point on a spiral, with the two decimals the editor keeps.
std::string Coordinate(long i, bool y)
{
    const long value = (y ? (i * 7919) % 100000 : (i * 104729) % 100000) - 50000;
    return std::to_string(value / 100) + "." + std::to_string(std::labs(value % 100) / 10) +
           std::to_string(std::labs(value % 10));
}

// The editor's default JSON export: every member on its own line, indented by its depth (eight spaces a level inside
// arrays, one more for members). Its polygons are mostly indentation.
const char* const kIndentedTmjHead =
    "{ \"compressionlevel\":-1,\n \"height\":64,\n \"infinite\":false,\n \"layers\":[\n"
    "        {\n         \"draworder\":\"topdown\",\n         \"id\":1,\n"
    "         \"name\":\"shapes\",\n         \"objects\":[\n                {\n"
    "                 \"height\":0,\n                 \"id\":1,\n"
    "                 \"name\":\"\",\n                 \"polygon\":[";
const char* const kIndentedTmjTail =
    "],\n                 \"rotation\":0,\n                 \"type\":\"\",\n                 \"visible\":true,\n"
    "                 \"width\":0,\n                 \"x\":512,\n                 \"y\":512\n                }],\n"
    "         \"opacity\":1,\n         \"type\":\"objectgroup\",\n         \"visible\":true,\n         \"x\":0,\n"
    "         \"y\":0\n        }],\n \"nextlayerid\":2,\n \"nextobjectid\":2,\n \"orientation\":\"orthogonal\",\n"
    " \"renderorder\":\"right-down\",\n \"tiledversion\":\"1.10.2\",\n \"tileheight\":16,\n \"tilesets\":[],\n"
    " \"tilewidth\":16,\n \"type\":\"map\",\n \"version\":\"1.10\",\n \"width\":64\n}";

void WritePolygon(const fs::path& folder, const std::string& name, long points, bool indented)
{
    std::ofstream tmx(folder / (name + ".tmx"));
    std::ofstream tmj(folder / (name + ".tmj"));
    tmx << kTmxHead << "  <object id=\"1\" x=\"512\" y=\"512\">\n   <polygon points=\"";
    if (indented)
        tmj << kIndentedTmjHead;
    else
        tmj << kTmjHead << "{\"height\":0,\"id\":1,\"name\":\"\",\"polygon\":[";
    for (long i = 0; i < points; ++i)
    {
        const std::string x = Coordinate(i, false);
        const std::string y = Coordinate(i, true);
        tmx << (i ? " " : "") << x << ',' << y;
        if (indented)
            tmj << (i ? ", " : "") << "\n                        {\n                         \"x\":" << x
                << ",\n                         \"y\":" << y << "\n                        }";
        else
            tmj << (i ? "," : "") << "{\"x\":" << x << ",\"y\":" << y << '}';
    }
    tmx << "\"/>\n  </object>\n </objectgroup>\n</map>\n";
    if (indented)
        tmj << kIndentedTmjTail;
    else
        tmj << "],\"rotation\":0,\"type\":\"\",\"visible\":true,\"width\":0,\"x\":512,\"y\":512}" << kTmjTail;
}

void WriteRectangles(const fs::path& folder, const std::string& name, long count)
{
    std::ofstream tmx(folder / (name + ".tmx"));
    std::ofstream tmj(folder / (name + ".tmj"));
    tmx << kTmxHead;
    tmj << kTmjHead;
    for (long i = 0; i < count; ++i)
    {
        const std::string id = std::to_string(i + 1);
        const std::string x = std::to_string(i % 256 * 16);
        const std::string y = std::to_string(i / 256 * 16);
        tmx << "  <object id=\"" << id << "\" x=\"" << x << "\" y=\"" << y << "\" width=\"16\" height=\"16\"/>\n";
        tmj << (i ? "," : "") << "{\"height\":16,\"id\":" << id << ",\"name\":\"\",\"rotation\":0,\"type\":\"\","
            << "\"visible\":true,\"width\":16,\"x\":" << x << ",\"y\":" << y << '}';
    }
    tmx << " </objectgroup>\n</map>\n";
    tmj << kTmjTail;
}

struct HostileMap
{
    const char* name;
    long count;
    bool polygon;          // else that many rectangles
    bool indented = false; // the JSON as the editor exports it by default, else compact
};

constexpr HostileMap kHostileMaps[] = {{"polygon_100000", 100000, true},
                                       {"polygon_300000", 300000, true},
                                       {"polygon_1000000", 1000000, true},
                                       {"polygon_100000_indented", 100000, true, true},
                                       {"polygon_1000000_indented", 1000000, true, true},
                                       {"rectangles_60000", 60000, false}};

// The folder of the hostile maps (inside the generated maps' folder), written on first use.
fs::path HostileFolder(const fs::path& maps)
{
    const fs::path folder = maps / "hostile";
    fs::create_directories(folder);
    for (const HostileMap& map : kHostileMaps)
    {
        if (fs::exists(folder / (std::string(map.name) + ".tmj"))) continue;
        if (map.polygon)
            WritePolygon(folder, map.name, map.count, map.indented);
        else
            WriteRectangles(folder, map.name, map.count);
    }
    return folder;
}

// ---------------------------------------------------------------------------------------------------------------
// Timing and peak memory
// ---------------------------------------------------------------------------------------------------------------

// The map file of that name and format, and what it must hold; empty path (and the reason skipped) when missing.
struct Subject
{
    std::string path;
    nlohmann::json expected;
};

Subject FindMap(benchmark::State& state, const std::string& name, const std::string& extension)
{
    const fs::path folder = bench_maps::FullSetDirectory();
    if (folder.empty())
    {
        state.SkipWithError("benchmark maps missing: ../shared/bench/gen_tmx.py is not available");
        return {};
    }
    for (const HostileMap& map : kHostileMaps)
    {
        if (name != map.name) continue;
        const fs::path file = HostileFolder(folder) / (name + extension);
        return {tiled::NormalizePath(file.string()), {{"nonzero_tiles", 0}, {"objects", map.polygon ? 1 : map.count}}};
    }
    const fs::path tmx = fs::absolute(folder / (name + ".tmx"));
    const fs::path file = extension == ".tmx" ? tmx : JsonTwin(tmx);
    if (file.empty())
    {
        state.SkipWithError("no JSON twin: the Tiled editor (tiled) is not installed or could not convert the map");
        return {};
    }
    const nlohmann::json manifest = nlohmann::json::parse(std::ifstream(folder / "manifest.json"));
    return {tiled::NormalizePath(file.string()), manifest["maps"][name + ".tmx"]};
}

void ReadMap(benchmark::State& state, const std::string& name, const std::string& extension)
{
    const Subject subject = FindMap(state, name, extension);
    if (!subject.path.empty()) bench_maps::TimeMapReads(state, subject.path, subject.expected);
}

// The file's bytes read into fresh memory as the reader reads them, and nothing else: what any read of it costs.
void ReadFileAlone(benchmark::State& state, const std::string& name, const std::string& extension)
{
    const Subject subject = FindMap(state, name, extension);
    if (subject.path.empty()) return;
    const auto size = static_cast<std::size_t>(fs::file_size(subject.path));
    for (auto _ : state)
    {
        const std::unique_ptr<char[]> bytes(new char[size]);
        std::ifstream(subject.path, std::ios::binary).read(bytes.get(), std::streamsize(size));
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Peak resident size of a child process that runs `work` and exits, in MiB.
double ChildPeakMiB(const std::function<bool()>& work, bool& succeeded)
{
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return double(usage.ru_maxrss) / 1024.0;
}

constexpr double kMaxInheritedMiB = 64.0;

// The peak of a child that reads the map once, less the peak of one that reads nothing (what it inherits).
void PeakMemory(benchmark::State& state, const std::string& name, const std::string& extension)
{
    const Subject subject = FindMap(state, name, extension);
    if (subject.path.empty()) return;
    for (auto _ : state)
    {
        bool idle = false;
        bool read = false;
        const double baseline = ChildPeakMiB([] { return true; }, idle);
        // A child inherits this process's heap and would read into memory already resident, unseen by its peak.
        if (baseline > kMaxInheritedMiB)
        {
            state.SkipWithError("run the peak memory benchmarks apart (--benchmark_filter=PeakMemory): this process "
                                "already holds more than 64 MiB");
            return;
        }
        const double peak = ChildPeakMiB([&] { return tiled::ReadTmxMap(subject.path) != nullptr; }, read);
        if (!read) state.SkipWithError("the map did not load");
        state.counters["read_MiB"] = peak - baseline;
    }
    state.counters["file_MiB"] = double(fs::file_size(subject.path)) / (1 << 20);
}

void RegisterMaps()
{
    std::vector<std::string> names;
    for (const char* size : {"256", "1024", "2048"})
    {
        for (const char* encoding : {"csv", "base64", "zlib", "gzip", "zstd"})
            names.push_back(std::string("ortho_") + size + "_" + encoding);
    }
    names.insert(names.end(), {"infinite_1024_zlib", "objects_20000"});
    for (const HostileMap& map : kHostileMaps) names.emplace_back(map.name);
    for (const std::string& name : names)
    {
        for (const char* extension : {".tmx", ".tmj"})
        {
            benchmark::RegisterBenchmark(("MapRead/" + name + extension).c_str(), ReadMap, name, std::string(extension))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("FileRead/" + name + extension).c_str(), ReadFileAlone, name,
                                         std::string(extension))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (const std::string& name : names)
    {
        for (const char* extension : {".tmx", ".tmj"})
        {
            benchmark::RegisterBenchmark(("PeakMemory/" + name + extension).c_str(), PeakMemory, name,
                                         std::string(extension))
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

const bool kRegistered = (RegisterMaps(), true);

} // namespace
