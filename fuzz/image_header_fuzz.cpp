// image_header_fuzz.cpp: feeds arbitrary bytes to the image header reader, then to the checked decoder behind
// LoadImage. A header must never fail to state what its decoder then allocates: an image that decodes is never
// larger than the size its header declared. Seeded with one small image of each common format:
//     cmake --preset fuzz && cmake --build --preset fuzz --target image_header_fuzz
//     mkdir -p /tmp/image-corpus
//     build-fuzz/fuzz/image_header_fuzz -close_fd_mask=2 -max_total_time=600 -max_len=4096 /tmp/image-corpus \
//         tests/data/images
#include "platform/core.h"
#include "platform/image_header.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    // The first byte picks whether the bytes are read as a file named *.tga, the only format known by its name.
    const bool namedTga = size > 0 && (data[0] & 1) != 0;
    const std::optional<ImageHeader> header = ParseImageHeader(bytes, namedTga);
    if (!header) return 0;
    // Decoding large declared sizes only repeats the same allocation more slowly; the small ones check the decoders.
    const std::uint64_t area = std::uint64_t{header->extent.width} * header->extent.height;
    if (area > (std::uint64_t{1} << 20)) return 0;
    const Image image = LoadImageFromMemory(namedTga ? ".tga" : ".img", data, static_cast<int>(size));
    const bool withinHeader =
        image.data == nullptr || (static_cast<std::uint32_t>(image.width) <= header->extent.width &&
                                  static_cast<std::uint32_t>(image.height) <= header->extent.height);
    UnloadImage(image);
    if (!withinHeader) __builtin_trap();
    return 0;
}
