// tmj_reader_fuzz.cpp: feeds arbitrary bytes to the map reader as a Tiled JSON map. Relative references resolve
// against the working directory, so running from a folder with tilesets and templates of both formats exercises
// those too.
//     cmake --preset fuzz && cmake --build --preset fuzz --target tmj_reader_fuzz
//     cd tests/data/tiled && ../../../build-fuzz/fuzz/tmj_reader_fuzz -close_fd_mask=2 -max_total_time=600 \
//         CORPUS_DIR SEED_DIRS...
#include "tiled/map_paths.h"
#include "tiled/tmx_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = tiled::NormalizePath("fuzz_map.tmj");
    // A smaller tile budget than the game's keeps every run fast; the limit logic is the same.
    static const tiled::TmxReadLimits limits{std::size_t{64} << 20};
    tiled::ReadTmxMapFromMemory(std::string_view(reinterpret_cast<const char*>(data), size), path, limits);
    return 0;
}
