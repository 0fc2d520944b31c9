// image_header.h: the format and pixel size of an image file read from its header alone (PNG, JPEG, GIF, BMP, TGA,
// WebP, QOI). LoadImage checks the size before a decoder allocates it, and the map readers slice old tilesets that
// state no tile count without decoding the image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct ImageExtent
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

enum class ImageFormat
{
    Png,
    Jpeg,
    Gif,
    Bmp,
    Tga,
    Webp,
    Qoi,
};

// The size is the one the format's decoder allocates for: for a GIF the larger of the screen and the first frame.
struct ImageHeader
{
    ImageFormat format = ImageFormat::Png;
    ImageExtent extent;
};

// The first bytes of a file; nothing when they match no format above or end before the size. TGA has no signature,
// so it is taken only for a file named *.tga (`namedTga`).
std::optional<ImageHeader> ParseImageHeader(std::span<const unsigned char> head, bool namedTga);

// A name ending in .tga, in any case, the only sign that a file is a TGA. fileType may be the extension alone.
bool NamesTgaFile(std::string_view fileType);

// Nothing when the file is missing, not a regular file (a pipe or a device is never opened), or of another format.
std::optional<ImageHeader> ReadImageHeader(const std::string& path);

// ReadImageHeader's size alone.
std::optional<ImageExtent> ReadImageExtent(const std::string& path);
