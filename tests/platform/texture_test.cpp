// Loading textures and images: failures give empty handles, loaded pixels arrive intact on screen.
#include "headless_window.h"

#include <cstdio>
#include <string>

namespace
{

// This file exists but is not an image, so loads from it must fail at decoding.
const std::string kNotAnImage = std::string(GLOAMREACH_SOURCE_DIR) + "/CMakeLists.txt";

// Checks that the id, the width and the height are all zero, not only that the texture is not
// ready.
void ExpectEmpty(const Texture2D& texture, const char* name)
{
    EXPECT_EQ(texture.id, 0u) << name;
    EXPECT_EQ(texture.width, 0) << name;
    EXPECT_EQ(texture.height, 0) << name;
    EXPECT_FALSE(IsTextureReady(texture)) << name;
}

} // namespace

// This test has no fixture, so no window is open, and even this existing file gives an empty
// texture.
TEST(LoadTexture, GivesAnEmptyTextureWithoutAWindow)
{
    ExpectEmpty(LoadTexture(kNotAnImage.c_str()), "no window");
}

using Textures = HeadlessWindow;

TEST_F(Textures, FailedLoadsGiveAnEmptyTexture)
{
    ExpectEmpty(LoadTexture("no/such/texture.png"), "missing file");
    ExpectEmpty(LoadTexture(kNotAnImage.c_str()), "not an image");
    ExpectEmpty(LoadTexture(nullptr), "null path");
    ExpectEmpty(LoadTextureFromImage(Image{}), "empty image");
}

TEST_F(Textures, PngRoundTripKeepsPixelsAndUnloadFreesTheId)
{
    Image image = GenImageColor(4, 2, kQuadBlue);
    // Changing one corner pixel lets the test check where the image ends up on screen after
    // loading.
    ImageDrawPixel(&image, 3, 1, Color{10, 20, 30, 255});
    const std::string path = ::testing::TempDir() + "platform_texture.png";
    ASSERT_TRUE(ExportImage(image, path.c_str()));
    UnloadImage(image);

    const Texture2D texture = LoadTexture(path.c_str());
    std::remove(path.c_str());
    ASSERT_TRUE(IsTextureReady(texture));
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 2);
    // The image is scaled 16 times to 64 × 32. (8, 8) samples texel (0, 0), and (56, 24) samples
    // texel (3, 1).
    DrawTexturePro(texture, {0, 0, 4, 2}, {0, 0, 64, 32}, {}, 0.0f, WHITE);
    EXPECT_EQ(PixelAt(8, 8), kQuadBlue);
    EXPECT_EQ(PixelAt(56, 24), (Color{10, 20, 30, 255}));

    UnloadTexture(texture);
    // The handle is const and was not changed, yet it reads as not ready. So readiness does not
    // come from the handle's fields alone.
    EXPECT_FALSE(IsTextureReady(texture));
    ClearBackground(BLACK);
    DrawTexturePro(texture, {0, 0, 4, 2}, {0, 0, 64, 32}, {}, 0.0f, WHITE);
    EXPECT_EQ(PixelAt(8, 8), BLACK) << "a stale handle must draw nothing";
}

// Writes outside the 3 × 3 image are ignored and reads there give BLANK. The checks on the centre
// and corners show the image itself was left untouched.
TEST(Images, PixelAccessStaysInsideTheImage)
{
    Image image = GenImageColor(3, 3, WHITE);
    ASSERT_NE(image.data, nullptr);
    ImageDrawPixel(&image, 1, 1, RED);
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}, {100000, 100000}})
    {
        ImageDrawPixel(&image, x, y, RED);
        EXPECT_EQ(GetImageColor(image, x, y), BLANK) << x << ", " << y;
    }
    EXPECT_EQ(GetImageColor(image, 1, 1), RED);
    EXPECT_EQ(GetImageColor(image, 0, 0), WHITE);
    EXPECT_EQ(GetImageColor(image, 2, 2), WHITE);
    UnloadImage(image);
}

TEST(Images, RefusesAbsurdSizesAndUnreadableFiles)
{
    // A zero or negative side, or 1 << 20 by 1 << 20, gives no pixel data.
    for (const auto& [width, height] : {std::pair{0, 10}, {10, -1}, {1 << 20, 1 << 20}})
        EXPECT_EQ(GenImageColor(width, height, RED).data, nullptr) << width << " x " << height;
    EXPECT_EQ(LoadImage(kNotAnImage.c_str()).data, nullptr);
    // Exporting an image with no pixels fails.
    EXPECT_FALSE(ExportImage(Image{}, (::testing::TempDir() + "never.png").c_str()));
}

// A few bytes must not be able to ask for gigabytes: the size in the header is refused before decoding.
TEST(Images, RefusesAPngHeaderThatClaimsAnAbsurdSize)
{
    // Only a header is written, with no image data after it.
    const unsigned char header[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                    1,    0x86, 0xA0, 0,   1,    0x86, 0xA0, 8,    6, 0, 0, 0,  0,   0,   0,   0,   0};
    const std::string path = ::testing::TempDir() + "platform_absurd.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(header, 1, sizeof header, file);
    std::fclose(file);

    ::testing::internal::CaptureStderr();
    const Image image = LoadImage(path.c_str());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    std::remove(path.c_str());
    EXPECT_EQ(image.data, nullptr);
    // The message on stderr shows the load was refused at the size check and did not fail later
    // during decoding.
    EXPECT_NE(errors.find("declares a size above"), std::string::npos) << errors;
}
