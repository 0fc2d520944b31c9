// generate_missing_texture.cpp: writes the fallback texture, the classic magenta and black checker.
// Usage: generate_missing_texture [output.png]   (default: assets/missing_texture.png, run from the repository root)
#include "platform/core.h"

#include <cstdio>

namespace
{

constexpr int kTextureSize = 64; // pixels per side
constexpr int kCheckSize = 8;    // pixels per check: 8 x 8 checks stay legible when a sprite stretches the texture

} // namespace

int main(int argc, char** argv)
{
    const char* outputPath = argc > 1 ? argv[1] : "assets/missing_texture.png";
    Image image = GenImageColor(kTextureSize, kTextureSize, BLACK);
    for (int y = 0; y < kTextureSize; ++y)
    {
        for (int x = 0; x < kTextureSize; ++x)
            if ((x / kCheckSize + y / kCheckSize) % 2 == 0) ImageDrawPixel(&image, x, y, MAGENTA);
    }
    const bool written = ExportImage(image, outputPath);
    UnloadImage(image);
    if (!written)
    {
        std::fprintf(stderr, "generate_missing_texture: cannot write %s\n", outputPath);
        return 1;
    }
    std::printf("wrote %s\n", outputPath);
    return 0;
}
