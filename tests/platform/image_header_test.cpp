// Image headers: the size every format's decoder will allocate, read before decoding, and the files LoadImage
// refuses (absurd sizes, formats it cannot check, pipes and devices) with one warning naming the file.
#include "platform/core.h"
#include "platform/image_header.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

std::string ImageFixture(const std::string& name)
{
    // Fixture files live in the images folder of the test data directory given at build time.
    return std::string(GLOAMREACH_TEST_DATA_DIR) + "/images/" + name;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    // Joins the parts in the order given.
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes LittleEndian(std::uint32_t value, int bytes)
{
    Bytes out;
    // Least significant byte first: LittleEndian(0x1234, 2) gives {0x34, 0x12}.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return out;
}

Bytes BigEndian(std::uint32_t value, int bytes)
{
    Bytes out = LittleEndian(value, bytes);
    // The same bytes reversed: BigEndian(0x1234, 2) gives {0x12, 0x34}.
    return Bytes(out.rbegin(), out.rend());
}

Bytes Text(const char* text)
{
    // The characters without the terminating NUL.
    return Bytes(text, text + std::char_traits<char>::length(text));
}

Bytes Png(std::uint32_t width, std::uint32_t height)
{
    // PNG signature, IHDR length 13, the IHDR type, big-endian width and height, then bit depth 8,
    // colour type 6 and three zero bytes; no CRC follows, 29 bytes in all.
    return Concat({{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},
                   Text("IHDR"),
                   BigEndian(width, 4),
                   BigEndian(height, 4),
                   {8, 6, 0, 0, 0}});
}

// A BITMAPFILEHEADER and an info header of `infoSize` bytes whose size fields hold the given raw bytes.
Bytes Bmp(std::uint32_t infoSize, const Bytes& sizeFields)
{
    // The magic and 12 zero bytes make the 14-byte file header, then the info header size, the raw
    // size fields and 32 zero bytes; with size 12 the fields are 16-bit, with 40 they are 32-bit
    // and a negative height means top-down.
    return Concat({Text("BM"), Bytes(12, 0), LittleEndian(infoSize, 4), sizeFields, Bytes(32, 0)});
}

// JPEG: SOI, then the segments given, then a baseline start-of-frame.
Bytes Jpeg(const Bytes& beforeFrame, std::uint32_t width, std::uint32_t height, unsigned char frameMarker = 0xC0)
{
    // The frame segment has length 11 and precision 8, height before width as JPEG orders them,
    // then one component with id 1, sampling 0x11 and table 0.
    return Concat({{0xFF, 0xD8},
                   beforeFrame,
                   {0xFF, frameMarker, 0, 11, 8},
                   BigEndian(height, 2),
                   BigEndian(width, 2),
                   {1, 1, 0x11, 0}});
}

// GIF: a logical screen without a colour table, the blocks given, then an image descriptor.
Bytes Gif(std::uint32_t screenWidth, std::uint32_t screenHeight, const Bytes& blocks, std::uint32_t frameWidth,
          std::uint32_t frameHeight)
{
    // The three zero bytes after the screen size clear the colour table flag, background and
    // aspect; ',' opens the image descriptor at 0, 0, followed by minimum code size 2, one 2-byte
    // data block, the block terminator and the trailer 0x3B.
    return Concat({Text("GIF89a"),
                   LittleEndian(screenWidth, 2),
                   LittleEndian(screenHeight, 2),
                   {0, 0, 0},
                   blocks,
                   {','},
                   Bytes(4, 0),
                   LittleEndian(frameWidth, 2),
                   LittleEndian(frameHeight, 2),
                   {0, 2, 2, 0x4C, 1, 0, 0x3B}});
}

Bytes Webp(const char* chunk, const Bytes& data)
{
    // The RIFF size covers "WEBP", the 8-byte chunk header and the data; the 16 trailing zero
    // bytes lie past it.
    return Concat({Text("RIFF"), LittleEndian(4 + 8 + static_cast<std::uint32_t>(data.size()), 4), Text("WEBP"),
                   Text(chunk), LittleEndian(static_cast<std::uint32_t>(data.size()), 4), data, Bytes(16, 0)});
}

Bytes Qoi(std::uint32_t width, std::uint32_t height)
{
    // Magic, big-endian width and height, 4 channels and colour space 0, then 8 zero bytes.
    return Concat({Text("qoif"), BigEndian(width, 4), BigEndian(height, 4), {4, 0}, Bytes(8, 0)});
}

Bytes Tga(std::uint32_t width, std::uint32_t height)
{
    // Zero id length, no colour map and image type 2, nine zero bytes of colour map and origin
    // fields, little-endian width and height, 32 bits per pixel and descriptor 8, then 16 zero
    // bytes.
    return Concat({{0, 0, 2}, Bytes(9, 0), LittleEndian(width, 2), LittleEndian(height, 2), {32, 8}, Bytes(16, 0)});
}

std::string WriteScratch(const std::string& name, const Bytes& bytes)
{
    const std::string path = ::testing::TempDir() + "image_header_" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // On failure the path is still returned, so the load that follows reports a missing file
    // rather than this helper failing.
    if (file == nullptr) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

struct Loaded
{
    bool decoded = false;
    std::string warnings;
};

Loaded LoadCapturingWarnings(const std::string& path)
{
    ::testing::internal::CaptureStderr();
    const Image image = LoadImage(path.c_str());
    // Decoded means LoadImage returned pixel data; the image is unloaded either way.
    Loaded loaded{image.data != nullptr, ::testing::internal::GetCapturedStderr()};
    UnloadImage(image);
    return loaded;
}

} // namespace

// The fixtures are 4 x 3 images made by ImageMagick, red with one blue pixel at (1, 1).
TEST(ImageHeader, ReadsTheSizeOfEveryFormatTheGameDecodes)
{
    // Each fixture with its format; the reader must report 4 x 3 for every one.
    const std::pair<const char*, ImageFormat> files[] = {
        {"tiny.png", ImageFormat::Png}, {"tiny.jpg", ImageFormat::Jpeg}, {"tiny.gif", ImageFormat::Gif},
        {"tiny.bmp", ImageFormat::Bmp}, {"tiny.tga", ImageFormat::Tga},  {"tiny.webp", ImageFormat::Webp},
        {"tiny.qoi", ImageFormat::Qoi}};
    for (const auto& [name, format] : files)
    {
        const std::optional<ImageHeader> header = ReadImageHeader(ImageFixture(name));
        ASSERT_TRUE(header.has_value()) << name;
        EXPECT_EQ(header->format, format) << name;
        EXPECT_EQ(header->extent.width, 4u) << name;
        EXPECT_EQ(header->extent.height, 3u) << name;
    }
}

TEST(ImageHeader, FindsTheSizeWhereTheDecoderDoes)
{
    // APP0 segment: marker, then length 16 = 2 length bytes + 4 for "JFIF" + 10 zero bytes.
    const Bytes app0 = Concat({{0xFF, 0xE0, 0, 16}, Text("JFIF"), Bytes(10, 0)});
    // A table whose bytes look like a start-of-frame: only the segment length says it is none.
    const Bytes fakeFrame = {0xFF, 0xC4, 0, 9, 0xFF, 0xC0, 0, 11, 8, 0x75, 0x30};
    // A GIF comment extension, its label, one 3-byte sub-block and the terminator, which the
    // reader must step over before the frame.
    const Bytes comment = {'!', 0xFE, 3, 'a', 'b', 'c', 0};
    // Its first 20 bytes stop after the width, 8 + 4 + 4 + 4, so the height is missing.
    const Bytes png = Png(1, 1);
    const struct
    {
        const char* label;
        Bytes bytes;
        // Whether the file name says TGA; TGA bytes are read as TGA only when it does.
        bool namedTga;
        std::optional<ImageFormat> format;
        std::uint32_t width, height;
    } cases[] = {
        {"PNG", Png(300, 200), false, ImageFormat::Png, 300, 200},
        {"JPEG after metadata", Jpeg(app0, 640, 480), false, ImageFormat::Jpeg, 640, 480},
        {"JPEG with fill bytes and a restart marker", Jpeg({0xFF, 0xFF, 0xFF, 0xD0}, 32, 16), false, ImageFormat::Jpeg,
         32, 16},
        {"JPEG table holding frame-like bytes", Jpeg(fakeFrame, 8, 8), false, ImageFormat::Jpeg, 8, 8},
        {"progressive JPEG", Jpeg({}, 30000, 20, 0xC2), false, ImageFormat::Jpeg, 30000, 20},
        {"JPEG scan before any frame", Concat({{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, Jpeg({}, 8, 8)}), false, std::nullopt, 0,
         0},
        {"GIF frame within the screen", Gif(64, 32, comment, 16, 16), false, ImageFormat::Gif, 64, 32},
        {"GIF frame beyond the screen", Gif(1, 1, {}, 30000, 30000), false, ImageFormat::Gif, 30000, 30000},
        {"OS/2 BMP", Bmp(12, Concat({LittleEndian(30000, 2), LittleEndian(20, 2)})), false, ImageFormat::Bmp, 30000,
         20},
        {"top-down BMP", Bmp(40, Concat({LittleEndian(7, 4), LittleEndian(static_cast<std::uint32_t>(-9), 4)})), false,
         ImageFormat::Bmp, 7, 9},
        {"BMP with an unknown header", Bmp(20, Bytes(8, 1)), false, std::nullopt, 0, 0},
        {"lossy WebP",
         Webp("VP8 ", Concat({{0, 0, 0, 0x9D, 0x01, 0x2A}, LittleEndian(0xC000 | 320, 2), LittleEndian(240, 2)})),
         false, ImageFormat::Webp, 320, 240},
        {"lossless WebP", Webp("VP8L", Concat({{0x2F}, LittleEndian((99u << 14) | 49u, 4)})), false, ImageFormat::Webp,
         50, 100},
        {"extended WebP", Webp("VP8X", Concat({Bytes(4, 0), LittleEndian(29999, 3), LittleEndian(9, 3)})), false,
         ImageFormat::Webp, 30000, 10},
        {"QOI", Qoi(5, 6), false, ImageFormat::Qoi, 5, 6},
        {"TGA named so", Tga(30000, 2), true, ImageFormat::Tga, 30000, 2},
        {"TGA bytes under another name", Tga(30000, 2), false, std::nullopt, 0, 0},
        {"TIFF", Concat({{'I', 'I', 42, 0}, Bytes(40, 0)}), false, std::nullopt, 0, 0},
        {"PNG cut short", Bytes(png.begin(), png.begin() + 20), false, std::nullopt, 0, 0},
    };
    // Rows to note: a scan before any frame, an info header size of 20 and TIFF give no header; a
    // GIF reports the larger of screen and frame in both rows shown; a top-down BMP height of -9
    // gives 9; lossy WebP drops the top two bits of its 16-bit size fields, 0xC000 | 320 giving
    // 320; lossless WebP packs width - 1 and height - 1 in 14 bits each, (99 << 14) | 49 giving 50
    // x 100; extended WebP stores each less one in 24 bits, 29999 giving 30000.
    for (const auto& c : cases)
    {
        const std::optional<ImageHeader> header = ParseImageHeader(c.bytes, c.namedTga);
        // ASSERT ends the test on a mismatch, so *c.format below is read only when a header was
        // expected.
        ASSERT_EQ(header.has_value(), c.format.has_value()) << c.label;
        if (!header) continue;
        EXPECT_EQ(header->format, *c.format) << c.label;
        EXPECT_EQ(header->extent.width, c.width) << c.label;
        EXPECT_EQ(header->extent.height, c.height) << c.label;
    }
}

TEST(LoadImage, DecodesEveryFormatToItsPixels)
{
    // GIF is left out, as the game does not decode it.
    for (const char* name : {"tiny.png", "tiny.bmp", "tiny.tga", "tiny.webp", "tiny.qoi", "tiny.jpg"})
    {
        const Image image = LoadImage(ImageFixture(name).c_str());
        ASSERT_NE(image.data, nullptr) << name;
        EXPECT_EQ(image.width, 4) << name;
        EXPECT_EQ(image.height, 3) << name;
        if (std::string(name) != "tiny.jpg") // lossy: its colours only come close
        {
            EXPECT_EQ(GetImageColor(image, 0, 0), (Color{255, 0, 0, 255})) << name;
            EXPECT_EQ(GetImageColor(image, 1, 1), (Color{0, 0, 255, 255})) << name;
        }
        UnloadImage(image);
    }
}

// A 54-byte BMP claiming 30000 x 30000 pixels made the decoder allocate about 7 GB before anything checked it.
TEST(LoadImageErrors, RefusesAbsurdSizesBeforeDecoding)
{
    // Each format declares 30000 pixels on both sides, above the 8192 limit the warning names; the
    // OS/2 BMP, GIF frame and extended WebP rows reach their own size fields.
    const std::pair<const char*, Bytes> cases[] = {
        {"huge.bmp", Concat({Bmp(40, Concat({LittleEndian(30000, 4), LittleEndian(30000, 4)}))})},
        {"huge_os2.bmp", Bmp(12, Concat({LittleEndian(30000, 2), LittleEndian(30000, 2)}))},
        {"huge.jpg", Jpeg({}, 30000, 30000)},
        {"huge_frame.gif", Gif(16, 16, {}, 30000, 30000)},
        {"huge.webp", Webp("VP8X", Concat({Bytes(4, 0), LittleEndian(29999, 3), LittleEndian(29999, 3)}))},
        {"huge.qoi", Qoi(30000, 30000)},
        {"huge.tga", Tga(30000, 30000)},
        {"huge.png", Png(30000, 30000)},
    };
    for (const auto& [name, bytes] : cases)
    {
        // The scratch file is removed before the checks, so a failing check leaves none behind.
        const std::string path = WriteScratch(name, bytes);
        const Loaded loaded = LoadCapturingWarnings(path);
        std::remove(path.c_str());
        EXPECT_FALSE(loaded.decoded) << name;
        // Exactly one warning line naming the file, and no pixels.
        EXPECT_EQ(loaded.warnings, "WARNING: IMAGE: " + path + " declares a size above 8192x8192\n") << name;
    }
}

TEST(LoadImageErrors, RefusesFormatsItCannotCheck)
{
    // Little-endian TIFF magic, which the reader has no header for, so the load is refused.
    const std::string path = WriteScratch("picture.tif", Concat({{'I', 'I', 42, 0}, Bytes(60, 0)}));
    const Loaded loaded = LoadCapturingWarnings(path);
    std::remove(path.c_str());
    EXPECT_FALSE(loaded.decoded);
    EXPECT_EQ(loaded.warnings, "WARNING: IMAGE: " + path + " is not a PNG, JPEG, BMP, TGA, WebP or QOI image\n");
}

// The decoder skips a first frame it cannot decode and takes whatever later bytes look like a frame, at any size: the
// fuzzer found a 129-byte GIF whose screen and first frame are 4 x 3 decode as 1279 x 5. No GIF is decoded, neither
// one with a broken first frame followed by a 30000 x 30000 one, nor a sound one.
TEST(LoadImageErrors, RefusesGifsWhoseLaterFramesCannotBeChecked)
{
    // A complete 4 x 3 GIF followed by a second image descriptor declaring 30000 x 30000 with the
    // same small data.
    const Bytes brokenFirstFrame = Concat({Gif(4, 3, {}, 4, 3),
                                           {',', 0, 0, 0, 0},
                                           LittleEndian(30000, 2),
                                           LittleEndian(30000, 2),
                                           {0, 2, 2, 0x4C, 1, 0, 0x3B}});
    // Both this scratch file and the sound 4 x 3 fixture must be refused with the GIF warning.
    for (const auto& [name, bytes] :
         {std::pair{std::string("broken.gif"), brokenFirstFrame}, std::pair{std::string("tiny.gif"), Bytes{}}})
    {
        // Empty bytes select the fixture file; only scratch files are written and removed.
        const std::string path = bytes.empty() ? ImageFixture(name) : WriteScratch(name, bytes);
        const Loaded loaded = LoadCapturingWarnings(path);
        if (!bytes.empty()) std::remove(path.c_str());
        EXPECT_FALSE(loaded.decoded) << name;
        EXPECT_EQ(loaded.warnings, "WARNING: IMAGE: " + path + " is a GIF, which the game does not decode\n") << name;
    }
}

// A pipe blocked the game forever and /dev/zero was read until memory ran out; neither is opened now.
TEST(LoadImageErrors, RefusesPipesDevicesAndFoldersWithoutOpeningThem)
{
    const std::string pipe = ::testing::TempDir() + "image_header_pipe.png";
    // mkfifo fails when the path exists, so a pipe left from an earlier run is removed first.
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A named pipe, a character device and a directory; opening the pipe for reading would wait
    // for a writer, so each must be refused before it is opened.
    for (const std::string& path : {pipe, std::string("/dev/zero"), ::testing::TempDir()})
    {
        const Loaded loaded = LoadCapturingWarnings(path);
        EXPECT_FALSE(loaded.decoded) << path;
        EXPECT_EQ(loaded.warnings, "WARNING: IMAGE: " + path + ": file not found or not a file\n") << path;
        // ReadImageHeader refuses the same paths.
        EXPECT_FALSE(ReadImageHeader(path).has_value()) << path;
    }
    std::remove(pipe.c_str());
}
