// texture_opacity_test.cpp: which areas count as opaque, and that copying opaque texels without blending draws the
// very pixels blending draws.
#include "headless_window.h"
#include "platform/sdl_context.h"

#include <cstdint>
#include <vector>

namespace
{

using platform_detail::IsAreaOpaque;
using platform_detail::MeasureTextureOpacity;

// 70 texels wide, so rows span two mask words; one texel fully transparent, one just short of opaque.
Image SpeckledImage()
{
    // Every texel is opaque except the two set below: (66, 3) has alpha 0 and (5, 7) has alpha
    // 254.
    Image image = GenImageColor(70, 9, Color{40, 80, 120, 255});
    ImageDrawPixel(&image, 66, 3, Color{0, 0, 0, 0});
    ImageDrawPixel(&image, 5, 7, Color{200, 10, 10, 254});
    return image;
}

// Every texel its own colour, all opaque.
Image DistinctImage(int width, int height)
{
    // For the 16 × 16 image used below, x*15 and y*15 stay within 0..225, so neighbouring texels
    // differ and any sampling slip changes a pixel.
    Image image = GenImageColor(width, height, BLACK);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ImageDrawPixel(&image, x, y, Color{std::uint8_t(x * 15), std::uint8_t(y * 15), std::uint8_t(x ^ y), 255});
    return image;
}

} // namespace

// The opacity is measured from the image once, and each SDL_Rect area (x, y, w, h) is then checked
// against it. {60, 0, 11, 1} reaches column 70, one past the 70-wide image, so it counts as not
// opaque. A zero-width area also reads as not opaque.
TEST(TextureOpacity, AnAreaIsOpaqueOnlyWhenEveryTexelIs)
{
    Image image = SpeckledImage();
    const auto opacity = MeasureTextureOpacity(image);
    UnloadImage(image);
    struct Case
    {
        const char* name;
        SDL_Rect area;
        bool opaque;
    };
    const Case cases[] = {
        {"the whole image", {0, 0, 70, 9}, false},
        {"across the word border, clear of both specks", {40, 0, 30, 3}, true},
        {"the transparent texel in the second word", {60, 2, 8, 2}, false},
        {"alpha 254 is not opaque", {5, 7, 1, 1}, false},
        {"a single opaque texel", {6, 7, 1, 1}, true},
        {"reaching past the right edge", {60, 0, 11, 1}, false},
        {"starting above the image", {0, -1, 4, 2}, false},
        {"empty", {0, 0, 0, 4}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAreaOpaque(opacity, c.area), c.opaque) << c.name;

    Image solid = GenImageColor(3, 3, WHITE);
    EXPECT_TRUE(IsAreaOpaque(MeasureTextureOpacity(solid), {0, 0, 3, 3}));
    UnloadImage(solid);
    // An image with no pixels gives an opacity for which no area is opaque.
    EXPECT_FALSE(IsAreaOpaque(MeasureTextureOpacity(Image{}), {0, 0, 1, 1})) << "no pixels, nothing known";
}

using OpaqueDrawing = HeadlessWindow;

// The first pass uses the opacity measured when the texture was loaded, so opaque areas may be
// copied without blending. The second pass forces blending. Every pixel must match exactly.
TEST_F(OpaqueDrawing, OpaqueCopiesGiveTheSamePixelsAsBlendedOnes)
{
    Image image = DistinctImage(16, 16);
    const Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    ASSERT_TRUE(IsTextureReady(texture));
    // Scaled down, up, by odd factors, at fractional places, and a sub-rectangle: the sampling must agree too.
    const auto drawScene = [&texture] {
        // No texel can equal this colour, since 250 is not a multiple of 15. So any drawn pixel
        // stands apart from the background.
        ClearBackground(Color{250, 0, 250, 255});
        DrawTexturePro(texture, {0, 0, 16, 16}, {0.4f, 0.0f, 8.0f, 8.0f}, {}, 0.0f, WHITE);
        DrawTexturePro(texture, {0, 0, 16, 16}, {10.0f, 1.0f, 16.0f, 16.0f}, {}, 0.0f, WHITE);
        DrawTexturePro(texture, {0, 0, 16, 16}, {28.0f, 3.3f, 35.0f, 21.0f}, {}, 0.0f, WHITE);
        DrawTexturePro(texture, {3, 5, 7, 6}, {1.0f, 26.0f, 23.0f, 37.0f}, {}, 0.0f, WHITE);
        DrawTexturePro(texture, {0, 0, 16, 16}, {30.0f, 30.0f, 11.0f, 13.0f}, {}, 0.0f, WHITE);
    };

    drawScene();
    const std::vector<Color> unblended = Screen();
    platform_detail::SetTextureOpacity(texture.id, {}); // nothing known opaque: every copy blends
    drawScene();
    const std::vector<Color> blended = Screen();

    ASSERT_EQ(unblended.size(), blended.size());
    int differing = 0;
    for (std::size_t i = 0; i < blended.size(); ++i) differing += unblended[i] == blended[i] ? 0 : 1;
    EXPECT_EQ(differing, 0);
    // (40, 10) lies inside the third quad, which spans x 28 to 63 and y 3.3 to 24.3.
    EXPECT_NE(PixelAt(40, 10), (Color{250, 0, 250, 255})) << "the scene drew something";
}

TEST_F(OpaqueDrawing, TransparentTexelsStillShowWhatIsBehind)
{
    Image image = SpeckledImage();
    const Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    ClearBackground(RED);
    DrawTexturePro(texture, {60, 0, 10, 9}, {0, 0, 40, 36}, {}, 0.0f, WHITE); // texel (66, 3) lands at (24..28, 12..16)
    // (26, 14) is the middle of the transparent texel's 4 × 4 block, so the red background shows
    // through.
    EXPECT_EQ(PixelAt(26, 14), RED);
    // At scale 4, (10, 30) samples texel (62, 7), which is opaque.
    EXPECT_EQ(PixelAt(10, 30), (Color{40, 80, 120, 255}));

    Image solid = GenImageColor(4, 4, Color{40, 80, 120, 255});
    const Texture2D opaque = LoadTextureFromImage(solid);
    UnloadImage(solid);
    // A tint with alpha 128 must blend even over a texture that is fully opaque.
    DrawTexturePro(opaque, {0, 0, 4, 4}, {44, 0, 16, 16}, {}, 0.0f, Color{255, 255, 255, 128});
    EXPECT_NE(PixelAt(50, 8), (Color{40, 80, 120, 255})) << "a translucent tint still blends with what is behind";
}
