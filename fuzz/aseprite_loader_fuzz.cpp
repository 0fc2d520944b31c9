// Fuzzes the sprite-sheet loader's JSON path: parsing, frames, tags and every tag's clip, as LoadFromJson and
// AddAllAnimations run them, minus the file and the texture. Bad documents must end in an exception, never in a
// crash, a hang or a huge allocation. Seeded with the sheet fixtures:
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target aseprite_loader_fuzz
//     mkdir -p corpus && cp tests/data/animation/*.json assets/Player.json corpus/
//     build-fuzz/fuzz/aseprite_loader_fuzz -max_total_time=600 -max_len=4096 corpus
#include "animation/aseprite_sheet.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        const auto root = aseprite::ParseSheet(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
        const aseprite::SheetFrames frames = aseprite::ReadFrames(root);
        aseprite::ReadImage(root);
        const auto tags = aseprite::ReadTags(root, static_cast<int>(frames.rects.size()), "fuzz");
        for (const aseprite::SheetTag& tag : tags)
        {
            try
            {
                aseprite::BuildClip(frames.rects, frames.durations, tag);
            }
            catch (const std::runtime_error&)
            {
                // A tag outside the sheet fails alone; the others still build.
            }
        }
    }
    catch (const std::exception&)
    {
        // Every rejection is an exception; only crashes, hangs and leaks are findings.
    }
    return 0;
}
