// tmx_memory_bench.cpp: peak memory of reading one huge zlib layer (11000 x 11000 cells from a file of about half a
// megabyte), set beside the memory its cells need and the reader's 1 GiB budget for them. The map is written to
// the temporary folder by streaming deflate, and read in a child process whose peak resident size is the figure.
#include "tiled/base64.h"
#include "tiled/map_runtime.h"
#include "tiled/tmx_reader.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Every cell holds gid 1; deflated a megabyte at a time, so writing the map never holds the layer's bytes.
std::vector<unsigned char> DeflatedLayer(std::uint64_t cells)
{
    std::vector<unsigned char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); i += 4) block[i] = 1;
    z_stream stream{};
    deflateInit(&stream, 9);
    std::vector<unsigned char> out;
    std::array<unsigned char, 1 << 16> buffer;
    for (std::uint64_t left = cells * 4; left > 0 || stream.avail_in > 0;)
    {
        if (stream.avail_in == 0)
        {
            const auto take = static_cast<uInt>(std::min<std::uint64_t>(left, block.size()));
            stream.next_in = block.data();
            stream.avail_in = take;
            left -= take;
        }
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        deflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    }
    for (int status = Z_OK; status != Z_STREAM_END;)
    {
        stream.next_out = buffer.data();
        stream.avail_out = buffer.size();
        status = deflate(&stream, Z_FINISH);
        out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

std::string WriteMap(int side)
{
    const auto path = std::filesystem::temp_directory_path() / ("gloamreach_zlib_" + std::to_string(side) + ".tmx");
    const std::string count = std::to_string(side);
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                           "renderorder=\"right-down\" width=\"" << count << "\" height=\"" << count
                        << "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n <tileset firstgid=\"1\" "
                           "name=\"t\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\" columns=\"1\"><image "
                           "source=\"t.png\" width=\"16\" height=\"16\"/></tileset>\n <layer id=\"1\" name=\"ground\" "
                           "width=\"" << count << "\" height=\"" << count
                        << "\">\n  <data encoding=\"base64\" compression=\"zlib\">"
                        << tiled::EncodeBase64(DeflatedLayer(std::uint64_t(side) * std::uint64_t(side)))
                        << "</data>\n </layer>\n</map>\n";
    return path.string();
}

void PeakMemoryOfReadingAZlibLayer(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const std::string path = WriteMap(side);
    for (auto _ : state)
    {
        const pid_t child = fork();
        if (child == 0) _exit(tiled::ReadTmxMap(path) ? 0 : 1);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the map did not load");
        state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    }
    const double cells = double(side) * double(side);
    state.counters["cells_MiB"] = cells * sizeof(tiled::TileInstance) / (1 << 20);
    state.counters["budget_MiB"] = double(tiled::TmxReadLimits{}.maxTileBytes) / (1 << 20);
    state.counters["file_KiB"] = double(std::filesystem::file_size(path)) / 1024.0;
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(PeakMemoryOfReadingAZlibLayer)->Arg(11000)->Iterations(1)->Unit(benchmark::kSecond);
