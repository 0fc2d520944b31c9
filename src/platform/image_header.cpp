// image_header.cpp: reads the first bytes of an image file and picks the size out of the format's header, walking
// JPEG markers and GIF blocks the way their decoders do, so the size found is the one the decoder will allocate.
#include "platform/image_header.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

using Bytes = std::span<const unsigned char>;

// Every format states its size in its first 30 bytes, except that JPEG metadata and GIF extensions may come
// first: those two are searched this far into the file, and refused when their size lies beyond.
constexpr std::size_t kShortHead = 64;
constexpr std::size_t kLongHead = 256 * 1024;

std::uint32_t BigEndian32(Bytes b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

std::uint32_t BigEndian16(Bytes b, std::size_t at)
{
    return std::uint32_t{b[at]} << 8 | b[at + 1];
}

std::uint32_t LittleEndian16(Bytes b, std::size_t at)
{
    return b[at] | std::uint32_t{b[at + 1]} << 8;
}

std::uint32_t LittleEndian24(Bytes b, std::size_t at)
{
    return LittleEndian16(b, at) | std::uint32_t{b[at + 2]} << 16;
}

std::uint32_t LittleEndian32(Bytes b, std::size_t at)
{
    return LittleEndian16(b, at) | LittleEndian16(b, at + 2) << 16;
}

bool StartsWith(Bytes b, std::string_view magic, std::size_t at = 0)
{
    return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}

std::optional<ImageHeader> Found(ImageFormat format, std::uint32_t width, std::uint32_t height)
{
    return ImageHeader{format, {width, height}};
}

bool IsStartOfFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers to the first start-of-frame, which holds height then width. Like libjpeg it skips stray bytes
// and 0xFF fill, steps over marker segments by their length, and gives up at a scan, an image end or a second SOI.
std::optional<ImageHeader> JpegHeader(Bytes b)
{
    std::size_t at = 2;
    for (;;)
    {
        while (at < b.size() && b[at] != 0xFF) ++at;
        while (at < b.size() && b[at] == 0xFF) ++at;
        if (at >= b.size()) return std::nullopt;
        const unsigned char marker = b[at++];
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
        if (at + 2 > b.size()) return std::nullopt;
        if (IsStartOfFrame(marker))
        {
            if (at + 7 > b.size()) return std::nullopt;
            return Found(ImageFormat::Jpeg, BigEndian16(b, at + 5), BigEndian16(b, at + 3));
        }
        at += std::max<std::size_t>(BigEndian16(b, at), 2);
    }
}

// The logical screen, then the blocks up to the first image descriptor: the decoder allocates the first frame at
// its own size, which may exceed the screen's.
std::optional<ImageHeader> GifHeader(Bytes b)
{
    if (b.size() < 13) return std::nullopt;
    const std::uint32_t screenWidth = LittleEndian16(b, 6);
    const std::uint32_t screenHeight = LittleEndian16(b, 8);
    std::size_t at = 13;
    if (b[10] & 0x80) at += 3u << ((b[10] & 0x07) + 1); // global colour table
    while (at < b.size())
    {
        const unsigned char block = b[at];
        if (block == ',')
        {
            if (at + 9 > b.size()) return std::nullopt;
            return Found(ImageFormat::Gif, std::max(screenWidth, LittleEndian16(b, at + 5)),
                         std::max(screenHeight, LittleEndian16(b, at + 7)));
        }
        if (block != '!') return std::nullopt; // a trailer before any frame, or no GIF block at all
        at += 2;                               // introducer and label, then sub-blocks up to an empty one
        while (at < b.size() && b[at] != 0) at += 1u + b[at];
        ++at;
    }
    return std::nullopt;
}

// The old OS/2 header holds 16-bit sizes; every later one 32-bit signed, a negative height meaning top-down rows.
std::optional<ImageHeader> BmpHeader(Bytes b)
{
    if (b.size() < 26) return std::nullopt;
    const std::uint32_t infoSize = LittleEndian32(b, 14);
    if (infoSize == 12) return Found(ImageFormat::Bmp, LittleEndian16(b, 18), LittleEndian16(b, 20));
    if (infoSize < 40) return std::nullopt;
    const auto width = static_cast<std::int32_t>(LittleEndian32(b, 18));
    const auto height = static_cast<std::int64_t>(static_cast<std::int32_t>(LittleEndian32(b, 22)));
    // A negative width is no image; reading it as a huge one refuses it with the rest.
    return Found(ImageFormat::Bmp, static_cast<std::uint32_t>(width),
                 static_cast<std::uint32_t>(std::min<std::int64_t>(height < 0 ? -height : height, UINT32_MAX)));
}

// The first chunk of a WebP file: a lossy frame, a lossless one, or the extended header with the canvas size.
std::optional<ImageHeader> WebpHeader(Bytes b)
{
    if (b.size() < 30) return std::nullopt;
    if (StartsWith(b, "VP8 ", 12))
    {
        if (!StartsWith(b, "\x9D\x01\x2A", 23)) return std::nullopt;
        return Found(ImageFormat::Webp, LittleEndian16(b, 26) & 0x3FFF, LittleEndian16(b, 28) & 0x3FFF);
    }
    if (StartsWith(b, "VP8L", 12))
    {
        if (b[20] != 0x2F) return std::nullopt;
        const std::uint32_t bits = LittleEndian32(b, 21);
        return Found(ImageFormat::Webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (StartsWith(b, "VP8X", 12))
        return Found(ImageFormat::Webp, LittleEndian24(b, 24) + 1, LittleEndian24(b, 27) + 1);
    return std::nullopt;
}

bool NeedsLongHead(Bytes b)
{
    return StartsWith(b, "\xFF\xD8") || StartsWith(b, "GIF8");
}

} // namespace

std::optional<ImageHeader> ParseImageHeader(std::span<const unsigned char> head, bool namedTga)
{
    if (StartsWith(head, "\x89PNG\r\n\x1A\n") && StartsWith(head, "IHDR", 12) && head.size() >= 24)
        return Found(ImageFormat::Png, BigEndian32(head, 16), BigEndian32(head, 20));
    if (StartsWith(head, "\xFF\xD8")) return JpegHeader(head);
    if (StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a")) return GifHeader(head);
    if (StartsWith(head, "BM")) return BmpHeader(head);
    if (StartsWith(head, "qoif") && head.size() >= 12)
        return Found(ImageFormat::Qoi, BigEndian32(head, 4), BigEndian32(head, 8));
    if (StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8)) return WebpHeader(head);
    if (namedTga && head.size() >= 18)
        return Found(ImageFormat::Tga, LittleEndian16(head, 12), LittleEndian16(head, 14));
    return std::nullopt;
}

bool NamesTgaFile(std::string_view fileType)
{
    constexpr std::string_view kExtension = ".tga";
    if (fileType.size() < kExtension.size()) return false;
    const std::string_view end = fileType.substr(fileType.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::optional<ImageHeader> ReadImageHeader(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<unsigned char> head(kShortHead);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    if (NeedsLongHead(head) && file)
    {
        const std::size_t start = head.size();
        head.resize(kLongHead);
        file.read(reinterpret_cast<char*>(head.data() + start), static_cast<std::streamsize>(head.size() - start));
        head.resize(start + static_cast<std::size_t>(file.gcount()));
    }
    return ParseImageHeader(head, NamesTgaFile(path));
}

std::optional<ImageExtent> ReadImageExtent(const std::string& path)
{
    const std::optional<ImageHeader> header = ReadImageHeader(path);
    if (!header) return std::nullopt;
    return header->extent;
}
