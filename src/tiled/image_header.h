// image_header.h: the pixel size of an image file read from its header alone (PNG, GIF, BMP, JPEG), so the
// TMX reader can slice old tilesets that state no tile count without decoding the image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tiled
{

struct ImageExtent
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Nothing when the file is missing, unreadable or of another format.
std::optional<ImageExtent> ReadImageExtent(const std::string& path);

} // namespace tiled
