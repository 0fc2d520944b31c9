// image.cpp: CPU-side RGBA8 images: loading and decoding files, filling, reading and writing pixels, export as PNG, JPEG
// or BMP.
// Uploading an image to the renderer is texture.cpp's job.
#include "platform/core.h"
#include "platform/image_header.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace
{

enum class ExportFileType
{
    Unsupported,
    Png,
    Jpeg,
    Bmp
};

constexpr const char* kExportFileTypes = "images are written as .png, .jpg (or .jpeg) or .bmp";
constexpr int kJpegQuality = 92;

// The type the file name's extension asks for, in any letter case.
ExportFileType ExportFileTypeOf(const char* fileName)
{
    if (fileName == nullptr) return ExportFileType::Unsupported;
    const char* dot = std::strrchr(fileName, '.');
    const char* slash = std::strrchr(fileName, '/');
    if (dot == nullptr || (slash != nullptr && slash > dot)) return ExportFileType::Unsupported;
    std::string extension(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return ExportFileType::Png;
    if (extension == "jpg" || extension == "jpeg") return ExportFileType::Jpeg;
    if (extension == "bmp") return ExportFileType::Bmp;
    return ExportFileType::Unsupported;
}

// JPEG and BMP keep no transparency; the opaque frames and pictures the game writes lose nothing.
bool WriteImage(SDL_Surface* surface, SDL_RWops* file, ExportFileType type)
{
    switch (type)
    {
    case ExportFileType::Png:
        return IMG_SavePNG_RW(surface, file, 0) == 0;
    case ExportFileType::Jpeg:
        return IMG_SaveJPG_RW(surface, file, 0, kJpegQuality) == 0;
    case ExportFileType::Bmp:
        return SDL_SaveBMP_RW(surface, file, 0) == 0;
    case ExportFileType::Unsupported:
        break;
    }
    return false;
}

// Larger images are refused rather than allocated: no real asset comes close.
constexpr int kMaxImageSide = 8192;

bool IsSaneSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

Image AllocateImage(int width, int height)
{
    if (!IsSaneSize(width, height)) return {};
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    void* data = std::malloc(bytes);
    if (data == nullptr) return {};
    return {data, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

void Warn(const char* name, const char* reason)
{
    std::fprintf(stderr, "WARNING: IMAGE: %s%s\n", name, reason);
}

using DecodeFunction = SDL_Surface* (*)(SDL_RWops*);

// The decoder for a format, null for one read for its size only.
DecodeFunction Decoder(ImageFormat format)
{
    switch (format)
    {
    case ImageFormat::Png:
        return IMG_LoadPNG_RW;
    case ImageFormat::Jpeg:
        return IMG_LoadJPG_RW;
    case ImageFormat::Gif:
        // SDL_image's GIF decoder skips a frame it cannot decode and allocates for whatever later bytes look like a
        // frame, at any size up to 65535 x 65535: no header check can bound it, so GIFs are read for their size only.
        return nullptr;
    case ImageFormat::Bmp:
        return IMG_LoadBMP_RW;
    case ImageFormat::Tga:
        return IMG_LoadTGA_RW;
    case ImageFormat::Webp:
        return IMG_LoadWEBP_RW;
    case ImageFormat::Qoi:
        return IMG_LoadQOI_RW;
    }
    return IMG_LoadPNG_RW;
}

Image CopySurfacePixels(SDL_Surface* rgba)
{
    Image image = AllocateImage(rgba->w, rgba->h);
    if (image.data == nullptr) return image;
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4u;
    for (int y = 0; y < rgba->h; ++y)
    {
        const auto* source =
            static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
        std::memcpy(static_cast<unsigned char*>(image.data) + static_cast<std::size_t>(y) * rowBytes, source, rowBytes);
    }
    return image;
}

// An 8192 x 8192 image takes at most about 320 MiB in any format the game reads (QOI's worst case).
constexpr std::uintmax_t kMaxImageFileBytes = std::uintmax_t{512} << 20;

// The whole file, read only when it is a regular file (a pipe would block, a device such as /dev/zero never ends)
// and no larger than any image the game accepts; nothing, after saying why, otherwise.
std::optional<std::vector<unsigned char>> ReadImageFile(const char* fileName)
{
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(fileName, error);
    const std::uintmax_t size = regular ? std::filesystem::file_size(fileName, error) : 0;
    if (!regular || error)
    {
        Warn(fileName, ": file not found or not a file");
        return std::nullopt;
    }
    if (size > kMaxImageFileBytes)
    {
        Warn(fileName, " is larger than 512 MiB");
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream file(fileName, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    {
        Warn(fileName, ": cannot read the file");
        return std::nullopt;
    }
    return bytes;
}

// Each decoder allocates whatever size its header claims before it finds out the data is short, so a tiny file
// could ask for gigabytes: the header is checked first, and then the decoder of the format found there, and no
// other, runs. A file whose size cannot be checked is refused.
SDL_Surface* DecodeCheckedImage(std::span<const unsigned char> bytes, bool namedTga, const char* name)
{
    const std::optional<ImageHeader> header = ParseImageHeader(bytes, namedTga);
    if (!header)
    {
        Warn(name, " is not a PNG, JPEG, BMP, TGA, WebP or QOI image");
        return nullptr;
    }
    constexpr auto kLimit = static_cast<std::uint32_t>(kMaxImageSide);
    if (header->extent.width > kLimit || header->extent.height > kLimit)
    {
        std::fprintf(stderr, "WARNING: IMAGE: %s declares a size above %dx%d\n", name, kMaxImageSide, kMaxImageSide);
        return nullptr;
    }
    const DecodeFunction decode = Decoder(header->format);
    if (decode == nullptr)
    {
        Warn(name, " is a GIF, which the game does not decode");
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr)
    {
        Warn(name, ": cannot read the file");
        return nullptr;
    }
    SDL_Surface* decoded = decode(source);
    SDL_RWclose(source);
    if (decoded == nullptr) std::fprintf(stderr, "WARNING: IMAGE: failed to load %s: %s\n", name, IMG_GetError());
    return decoded;
}

Image DecodeImage(std::span<const unsigned char> bytes, bool namedTga, const char* name)
{
    SDL_Surface* decoded = DecodeCheckedImage(bytes, namedTga, name);
    if (decoded == nullptr) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (rgba == nullptr) return {};
    Image image = CopySurfacePixels(rgba);
    SDL_FreeSurface(rgba);
    if (image.data == nullptr) std::fprintf(stderr, "WARNING: IMAGE: %s is too large\n", name);
    return image;
}

bool ContainsPixel(const Image& image, int x, int y)
{
    return image.data != nullptr && x >= 0 && y >= 0 && x < image.width && y < image.height;
}

unsigned char* PixelAt(const Image& image, int x, int y)
{
    return static_cast<unsigned char*>(image.data) + (static_cast<std::size_t>(y) * image.width + x) * 4u;
}

} // namespace

Image LoadImage(const char* fileName)
{
    if (fileName == nullptr) return {};
    const std::optional<std::vector<unsigned char>> bytes = ReadImageFile(fileName);
    if (!bytes) return {};
    return DecodeImage(*bytes, NamesTgaFile(fileName), fileName);
}

Image LoadImageFromMemory(const char* fileType, const unsigned char* fileData, int dataSize)
{
    if (fileData == nullptr || dataSize <= 0) return {};
    const std::span<const unsigned char> bytes(fileData, static_cast<std::size_t>(dataSize));
    return DecodeImage(bytes, fileType != nullptr && NamesTgaFile(fileType), "image in memory");
}

Image GenImageColor(int width, int height, Color color)
{
    Image image = AllocateImage(width, height);
    if (image.data == nullptr) return image;
    auto* pixels = static_cast<unsigned char*>(image.data);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i)
    {
        pixels[i * 4] = color.r;
        pixels[i * 4 + 1] = color.g;
        pixels[i * 4 + 2] = color.b;
        pixels[i * 4 + 3] = color.a;
    }
    return image;
}

void UnloadImage(Image image)
{
    std::free(image.data);
}

Color GetImageColor(Image image, int x, int y)
{
    if (!ContainsPixel(image, x, y)) return {};
    const unsigned char* pixel = PixelAt(image, x, y);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void ImageDrawPixel(Image* image, int x, int y, Color color)
{
    if (image == nullptr || !ContainsPixel(*image, x, y)) return;
    unsigned char* pixel = PixelAt(*image, x, y);
    pixel[0] = color.r;
    pixel[1] = color.g;
    pixel[2] = color.b;
    pixel[3] = color.a;
}

void ImageColorReplace(Image* image, Color color, Color replace)
{
    if (image == nullptr || image->data == nullptr) return;
    auto* pixels = static_cast<unsigned char*>(image->data);
    const std::size_t count = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    for (std::size_t i = 0; i < count; ++i)
    {
        unsigned char* pixel = pixels + i * 4;
        if (pixel[0] != color.r || pixel[1] != color.g || pixel[2] != color.b || pixel[3] != color.a) continue;
        pixel[0] = replace.r;
        pixel[1] = replace.g;
        pixel[2] = replace.b;
        pixel[3] = replace.a;
    }
}

bool IsImageExportSupported(const char* fileName)
{
    return ExportFileTypeOf(fileName) != ExportFileType::Unsupported;
}

bool ExportImage(Image image, const char* fileName)
{
    if (fileName == nullptr || image.data == nullptr || !IsSaneSize(image.width, image.height)) return false;
    const ExportFileType type = ExportFileTypeOf(fileName);
    if (type == ExportFileType::Unsupported)
    {
        std::fprintf(stderr, "WARNING: IMAGE: %s: %s\n", fileName, kExportFileTypes);
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.data, image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    // Closed here, not by SDL_image, because a full disc often shows only when the last buffered bytes go out.
    SDL_RWops* file = SDL_RWFromFile(fileName, "wb");
    bool saved = file != nullptr && WriteImage(surface, file, type);
    if (file != nullptr) saved = SDL_RWclose(file) == 0 && saved;
    SDL_FreeSurface(surface);
    if (!saved) std::fprintf(stderr, "WARNING: IMAGE: failed to write %s: %s\n", fileName, IMG_GetError());
    return saved;
}
