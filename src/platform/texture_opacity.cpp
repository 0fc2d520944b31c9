// texture_opacity.cpp: the opaque-texel mask of an image and the area test over it.
#include "platform/texture_opacity.h"

#include <algorithm>

namespace platform_detail
{

namespace
{

// Width of one word of opaqueBits: texel x of a row sits in word x / 64, at bit x % 64.
constexpr int kBitsPerWord = 64;

std::size_t WordsPerRow(int width)
{
    // Rounds up so that a part-filled last word is still stored: width 64 gives 1 word, width 65
    // gives 2.
    return std::size_t((width + kBitsPerWord - 1) / kBitsPerWord);
}

// The bits [first, first + count) of a word, count in 1..64.
std::uint64_t BitRange(int first, int count)
{
    // The full-word case is handled apart because shifting a 64-bit value by 64 is undefined in
    // C++. Example: first 3, count 4 gives 0b1111 << 3, which is 0x78.
    const std::uint64_t ones = count == kBitsPerWord ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1u;
    return ones << first;
}

// Texel counts of one block row, per block: fully opaque and fully clear.
struct BlockCounts
{
    std::vector<int> opaque;
    std::vector<int> clear;
};

BlockOpacity Classify(int opaque, int clear, int texels)
{
    // texels is at least 1 for every block, so Opaque and Clear cannot both match.
    if (opaque == texels) return BlockOpacity::Opaque;
    if (clear == texels) return BlockOpacity::Clear;
    return BlockOpacity::Mixed;
}

// Closes the block row that ends before `nextY`.
void AddBlockRow(TextureOpacity& opacity, BlockCounts& counts, int firstY, int nextY)
{
    for (int column = 0; column < opacity.blockColumns; ++column)
    {
        // The last column is cut by the right edge: width 70 gives blocks 32, 32 and 6 texels
        // wide.
        const int width = std::min(kOpacityBlockSide, opacity.width - column * kOpacityBlockSide);
        // nextY - firstY is the block row's height, which is under 32 only for a bottom row cut by
        // the image's edge.
        const int texels = width * (nextY - firstY);
        opacity.blocks.push_back(
            Classify(counts.opaque[std::size_t(column)], counts.clear[std::size_t(column)], texels));
    }
    // The per-column counts build up over all texel rows of one block row, so they must start
    // again from zero for the next one.
    std::fill(counts.opaque.begin(), counts.opaque.end(), 0);
    std::fill(counts.clear.begin(), counts.clear.end(), 0);
}

} // namespace

TextureOpacity MeasureTextureOpacity(const Image& image)
{
    // The empty record has width 0 and whollyOpaque false, so the bounds check in IsAreaOpaque
    // turns down every area.
    if (image.data == nullptr || image.width <= 0 || image.height <= 0) return {};
    if (image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) return {};
    // whollyOpaque starts true and the first texel whose alpha is below 255 clears it; translucent
    // starts false and is set by any alpha strictly between 0 and 255.
    TextureOpacity opacity{image.width, image.height, true, false, {}, 0, {}};
    opacity.blockColumns = (image.width + kOpacityBlockSide - 1) / kOpacityBlockSide;
    BlockCounts counts{std::vector<int>(std::size_t(opacity.blockColumns)),
                       std::vector<int>(std::size_t(opacity.blockColumns))};
    const std::size_t words = WordsPerRow(image.width);
    // Every bit starts clear, so the padding bits past the width stay 0 and only texels with alpha
    // 255 set theirs.
    opacity.opaqueBits.assign(words * std::size_t(image.height), 0);
    const auto* pixels = static_cast<const std::uint8_t*>(image.data);
    for (int y = 0; y < image.height; ++y)
    {
        std::uint64_t* row = opacity.opaqueBits.data() + std::size_t(y) * words;
        // Rows are read as tightly packed 4-byte texels, width * 4 bytes apart, with no row
        // padding.
        const std::uint8_t* texel = pixels + std::size_t(y) * std::size_t(image.width) * 4u;
        for (int x = 0; x < image.width; ++x)
        {
            // In R8G8B8A8 order, byte 3 of each texel is alpha.
            const std::uint8_t alpha = texel[std::size_t(x) * 4u + 3u];
            const bool opaque = alpha == 255;
            if (opaque) row[std::size_t(x / kBitsPerWord)] |= std::uint64_t{1} << (x % kBitsPerWord);
            opacity.whollyOpaque = opacity.whollyOpaque && opaque;
            opacity.translucent = opacity.translucent || (alpha != 0 && !opaque);
            counts.opaque[std::size_t(x / kOpacityBlockSide)] += opaque ? 1 : 0;
            counts.clear[std::size_t(x / kOpacityBlockSide)] += alpha == 0 ? 1 : 0;
        }
        // A block row is closed after every 32nd texel row and after the last one. Height 70
        // closes at y 31, 63 and 69; the last close gets firstY 64 and covers 6 rows.
        if ((y + 1) % kOpacityBlockSide == 0 || y + 1 == image.height)
            AddBlockRow(opacity, counts, y / kOpacityBlockSide * kOpacityBlockSide, y + 1);
    }
    return opacity;
}

BlockOpacity BlockAt(const TextureOpacity& opacity, int blockColumn, int blockRow)
{
    // The row is not checked against the height here: a row past the end gives an index beyond
    // blocks, and so Mixed below.
    if (blockColumn < 0 || blockRow < 0 || blockColumn >= opacity.blockColumns) return BlockOpacity::Mixed;
    const std::size_t index = std::size_t(blockRow) * std::size_t(opacity.blockColumns) + std::size_t(blockColumn);
    return index < opacity.blocks.size() ? opacity.blocks[index] : BlockOpacity::Mixed;
}

bool IsAreaOpaque(const TextureOpacity& opacity, const SDL_Rect& area)
{
    if (area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0) return false;
    // Written as x > width - w rather than x + w > width so that a large w or x cannot overflow
    // int.
    if (area.x > opacity.width - area.w || area.y > opacity.height - area.h) return false;
    // For a fully opaque image the bounds check alone decides, and the bit scan is skipped.
    if (opacity.whollyOpaque) return true;
    const std::size_t words = WordsPerRow(opacity.width);
    for (int y = area.y; y < area.y + area.h; ++y)
    {
        const std::uint64_t* row = opacity.opaqueBits.data() + std::size_t(y) * words;
        for (int x = area.x; x < area.x + area.w;)
        {
            // Each step covers the part of the area that falls within one word: from bit `first`
            // to the end of the word or of the area.
            const int first = x % kBitsPerWord;
            // Example: an area with x 60 and w 10 takes two steps, bits 60..63 of word 0 (count 4)
            // and then bits 0..5 of word 1 (count 6).
            const int count = std::min(kBitsPerWord - first, area.x + area.w - x);
            const std::uint64_t wanted = BitRange(first, count);
            // Every wanted bit must be set; a single texel whose alpha is below 255 fails the
            // whole area.
            if ((row[std::size_t(x / kBitsPerWord)] & wanted) != wanted) return false;
            x += count;
        }
    }
    return true;
}

} // namespace platform_detail
