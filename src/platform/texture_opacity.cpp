// texture_opacity.cpp: the opaque-texel mask of an image and the area test over it.
#include "platform/texture_opacity.h"

#include <algorithm>

namespace platform_detail
{

namespace
{

constexpr int kBitsPerWord = 64;

std::size_t WordsPerRow(int width)
{
    return std::size_t((width + kBitsPerWord - 1) / kBitsPerWord);
}

// The bits [first, first + count) of a word, count in 1..64.
std::uint64_t BitRange(int first, int count)
{
    const std::uint64_t ones = count == kBitsPerWord ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1u;
    return ones << first;
}

} // namespace

TextureOpacity MeasureTextureOpacity(const Image& image)
{
    if (image.data == nullptr || image.width <= 0 || image.height <= 0) return {};
    if (image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) return {};
    TextureOpacity opacity{image.width, image.height, true, false, {}};
    const std::size_t words = WordsPerRow(image.width);
    opacity.opaqueBits.assign(words * std::size_t(image.height), 0);
    const auto* pixels = static_cast<const std::uint8_t*>(image.data);
    for (int y = 0; y < image.height; ++y)
    {
        std::uint64_t* row = opacity.opaqueBits.data() + std::size_t(y) * words;
        const std::uint8_t* texel = pixels + std::size_t(y) * std::size_t(image.width) * 4u;
        for (int x = 0; x < image.width; ++x)
        {
            const std::uint8_t alpha = texel[std::size_t(x) * 4u + 3u];
            const bool opaque = alpha == 255;
            if (opaque) row[std::size_t(x / kBitsPerWord)] |= std::uint64_t{1} << (x % kBitsPerWord);
            opacity.whollyOpaque = opacity.whollyOpaque && opaque;
            opacity.translucent = opacity.translucent || (alpha != 0 && !opaque);
        }
    }
    return opacity;
}

bool IsAreaOpaque(const TextureOpacity& opacity, const SDL_Rect& area)
{
    if (area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0) return false;
    if (area.x > opacity.width - area.w || area.y > opacity.height - area.h) return false;
    if (opacity.whollyOpaque) return true;
    const std::size_t words = WordsPerRow(opacity.width);
    for (int y = area.y; y < area.y + area.h; ++y)
    {
        const std::uint64_t* row = opacity.opaqueBits.data() + std::size_t(y) * words;
        for (int x = area.x; x < area.x + area.w;)
        {
            const int first = x % kBitsPerWord;
            const int count = std::min(kBitsPerWord - first, area.x + area.w - x);
            const std::uint64_t wanted = BitRange(first, count);
            if ((row[std::size_t(x / kBitsPerWord)] & wanted) != wanted) return false;
            x += count;
        }
    }
    return true;
}

} // namespace platform_detail
