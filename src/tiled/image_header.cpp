// image_header.cpp: reads the first bytes of an image file and picks the size out of the format's header.
#include "tiled/image_header.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace tiled
{
namespace
{

using Bytes = std::vector<unsigned char>;

std::uint32_t BigEndian32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

std::uint32_t BigEndian16(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 8 | b[at + 1];
}
std::uint32_t LittleEndian16(const Bytes& b, std::size_t at)
{
    return b[at] | std::uint32_t{b[at + 1]} << 8;
}

std::uint32_t LittleEndian32(const Bytes& b, std::size_t at)
{
    return LittleEndian16(b, at) | LittleEndian16(b, at + 2) << 16;
}

bool StartsWith(const Bytes& b, const char* magic, std::size_t length)
{
    return b.size() >= length && std::memcmp(b.data(), magic, length) == 0;
}

// Walks the JPEG markers up to the first start-of-frame, which holds height then width.
std::optional<ImageExtent> JpegExtent(const Bytes& b)
{
    std::size_t at = 2;
    while (at + 9 < b.size())
    {
        if (b[at] != 0xFF) return std::nullopt;
        const unsigned char marker = b[at + 1];
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) return ImageExtent{BigEndian16(b, at + 7), BigEndian16(b, at + 5)};
        at += 2 + BigEndian16(b, at + 2);
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageExtent> ReadImageExtent(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // Every format but JPEG states its size in the first 26 bytes; JPEG's frame header may come after metadata.
    Bytes head(32);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    if (StartsWith(head, "\xFF\xD8", 2) && file)
    {
        const std::size_t start = head.size();
        head.resize(64 * 1024);
        file.read(reinterpret_cast<char*>(head.data() + start), static_cast<std::streamsize>(head.size() - start));
        head.resize(start + static_cast<std::size_t>(file.gcount()));
    }
    if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8) && head.size() >= 24)
        return ImageExtent{BigEndian32(head, 16), BigEndian32(head, 20)};
    if (StartsWith(head, "GIF8", 4) && head.size() >= 10)
        return ImageExtent{LittleEndian16(head, 6), LittleEndian16(head, 8)};
    if (StartsWith(head, "BM", 2) && head.size() >= 26)
    {
        const auto height = static_cast<std::int32_t>(LittleEndian32(head, 22)); // negative = stored top-down
        return ImageExtent{LittleEndian32(head, 18),
                           static_cast<std::uint32_t>(height < 0 ? -static_cast<std::int64_t>(height) : height)};
    }
    if (StartsWith(head, "\xFF\xD8", 2)) return JpegExtent(head);
    return std::nullopt;
}

} // namespace tiled
