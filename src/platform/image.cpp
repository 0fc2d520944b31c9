// image.cpp: CPU-side RGBA8 images: loading and decoding files, filling, reading and writing pixels, export as PNG, JPEG
// or BMP.
// Uploading an image to the renderer is texture.cpp's job.
#include "platform/core.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

std::uint32_t ReadBigEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The decoder would allocate whatever size a PNG header claims before it finds out the data is short, so a tiny
// file could ask for gigabytes; the header is checked first. Other formats go straight to the decoder.
bool DeclaresAbsurdPngSize(const char* fileName)
{
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[24] = {};
    SDL_RWops* file = SDL_RWFromFile(fileName, "rb");
    if (file == nullptr) return false;
    const std::size_t read = SDL_RWread(file, header, 1, sizeof header);
    SDL_RWclose(file);
    if (read != sizeof header || std::memcmp(header, kSignature, sizeof kSignature) != 0) return false;
    const std::uint32_t width = ReadBigEndian32(header + 16);
    const std::uint32_t height = ReadBigEndian32(header + 20);
    return width > kMaxImageSide || height > kMaxImageSide;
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
    if (DeclaresAbsurdPngSize(fileName))
    {
        std::fprintf(stderr, "WARNING: IMAGE: %s declares a size above %dx%d\n", fileName, kMaxImageSide,
                     kMaxImageSide);
        return {};
    }
    SDL_Surface* decoded = IMG_Load(fileName);
    if (decoded == nullptr)
    {
        std::fprintf(stderr, "WARNING: IMAGE: failed to load %s: %s\n", fileName, IMG_GetError());
        return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (rgba == nullptr) return {};
    Image image = CopySurfacePixels(rgba);
    SDL_FreeSurface(rgba);
    if (image.data == nullptr) std::fprintf(stderr, "WARNING: IMAGE: %s is too large\n", fileName);
    return image;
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
