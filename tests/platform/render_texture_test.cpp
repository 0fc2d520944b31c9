// render_texture_test.cpp: drawing into a render texture and back onto the frame, pixel for pixel.
#include "headless_window.h"

#include <utility>
#include <vector>

using RenderTextures = HeadlessWindow;

TEST_F(RenderTextures, StartClearAndKeepWhatWasDrawnIntoThem)
{
    const RenderTexture2D target = LoadRenderTexture(32, 16);
    ASSERT_TRUE(IsRenderTextureReady(target));
    EXPECT_EQ(target.texture.width, 32);
    EXPECT_EQ(target.texture.height, 16);

    ClearBackground(kQuadBlue);
    DrawTextureUnscaled(target.texture, {8, 8}, WHITE);
    EXPECT_EQ(PixelAt(20, 16), kQuadBlue) << "a new render texture is transparent";

    BeginTextureMode(target);
    DrawRectangle(4, 2, 8, 8, RED);
    EndTextureMode();
    DrawTextureUnscaled(target.texture, {8, 8}, WHITE);
    EXPECT_EQ(PixelAt(15, 13), RED) << "texture pixel (7, 5) lands at (15, 13)";
    EXPECT_EQ(PixelAt(30, 20), kQuadBlue) << "undrawn pixels stay clear";
    EXPECT_EQ(PixelAt(5, 5), kQuadBlue) << "the frame itself was not drawn on";
    UnloadRenderTexture(target);
    EXPECT_FALSE(IsRenderTextureReady(target));
}

TEST_F(RenderTextures, TextureModeCullsAgainstTheTextureAndGivesTheCameraBack)
{
    const RenderTexture2D wide = LoadRenderTexture(128, 8);
    ASSERT_TRUE(IsRenderTextureReady(wide));
    const Camera2D zoom{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 2.0f};
    BeginMode2D(zoom);
    BeginTextureMode(wide);
    DrawRectangle(100, 0, 8, 8, RED); // beyond the 64-pixel frame, inside the texture; no camera in the texture
    EndTextureMode();
    DrawRectangle(2, 2, 2, 2, kQuadGreen); // the camera is back: (4, 4) to (8, 8) on screen
    EndMode2D();
    EXPECT_EQ(PixelAt(6, 6), kQuadGreen);
    ClearBackground(BLACK);
    DrawTexturePro(wide.texture, {96, 0, 16, 8}, {0, 0, 16, 8}, {}, 0.0f, WHITE);
    EXPECT_EQ(PixelAt(6, 4), RED) << "drawing past the frame's size still lands in a larger texture";
    UnloadRenderTexture(wide);
}

// A render texture copied over the frame unscaled gives the pixels the same drawing gives on the frame, also where
// its drawing blends: the copy of an opaque area may skip blending, a clear one must leave the frame as it was.
TEST_F(RenderTextures, CopiedBackTheyGiveTheFramesOwnPixels)
{
    const Texture2D quadrants = QuadrantTexture(4);
    const auto draw = [&quadrants] {
        DrawTexturePro(quadrants, {0, 0, 8, 8}, {4, 4, 24, 24}, {}, 0.0f, WHITE);
        DrawTexturePro(quadrants, {0, 0, -8, 8}, {30, 4, 16, 16}, {}, 0.0f, WHITE);
        DrawTexturePro(quadrants, {4, 0, 4, 8}, {10, 30, 12, 24}, {}, 0.0f, Color{255, 255, 255, 128});
    };
    ClearBackground(DARKGRAY);
    draw();
    const std::vector<Color> direct = Screen();

    const RenderTexture2D target = LoadRenderTexture(kWidth, kHeight);
    BeginTextureMode(target);
    draw();
    EndTextureMode();
    ClearBackground(DARKGRAY);
    DrawTextureUnscaled(target.texture, {0, 0}, WHITE);
    const std::vector<Color> copied = Screen();
    int differing = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) differing += direct[i] != copied[i] ? 1 : 0;
    // The translucent quad blends with the clear texture, not the grey frame: only it may differ.
    EXPECT_LE(differing, 12 * 24);
    for (const auto& [x, y] : {std::pair{10, 10}, {40, 8}, {33, 16}, {50, 50}})
        EXPECT_EQ(copied[std::size_t(y * kWidth + x)], direct[std::size_t(y * kWidth + x)]) << x << ", " << y;
    UnloadRenderTexture(target);
}

// Render textures that come into view together are measured one a frame; one drawn into again since its last measure,
// and not measured anew this frame, is copied as it is now, not as its old measure says.
TEST_F(RenderTextures, OneDrawnIntoAgainAndNotYetMeasuredIsCopiedAsItIsNow)
{
    const RenderTexture2D green = LoadRenderTexture(128, 128); // large enough to be copied by blocks
    const RenderTexture2D red = LoadRenderTexture(128, 128);
    BeginTextureMode(red);
    ClearBackground(BLANK);
    EndTextureMode();
    DrawTextureUnscaled(red.texture, {0, 0}, WHITE); // measured wholly clear
    EndDrawing();

    BeginDrawing();
    ClearBackground(kQuadBlue);
    for (const auto& [target, color] : {std::pair{green, GREEN}, {red, RED}})
    {
        BeginTextureMode(target);
        DrawRectangle(0, 0, 128, 128, color);
        EndTextureMode();
    }
    DrawTextureUnscaled(green.texture, {0, 0}, WHITE); // the frame's one measure
    DrawTextureUnscaled(red.texture, {32, 32}, WHITE);
    EXPECT_EQ(PixelAt(40, 40), RED) << "copied by its old measure, the red texture would leave out every block";
    EXPECT_EQ(PixelAt(8, 8), GREEN);
    UnloadRenderTexture(green);
    UnloadRenderTexture(red);
}

TEST_F(RenderTextures, AbsurdSizesGiveNoTexture)
{
    for (const auto& [width, height] : {std::pair{0, 8}, {8, -1}, {100000, 8}})
        EXPECT_FALSE(IsRenderTextureReady(LoadRenderTexture(width, height))) << width << " x " << height;
}

TEST(RenderTextureHandles, FromAClosedWindowFindNothingInTheNextOne)
{
    SetHeadlessMode(true);
    InitWindow(16, 16, "first");
    const RenderTexture2D old = LoadRenderTexture(8, 8);
    ASSERT_TRUE(IsRenderTextureReady(old));
    CloseWindow();
    InitWindow(16, 16, "second");
    const Image red = GenImageColor(2, 2, RED);
    const Texture2D fresh = LoadTextureFromImage(red);
    UnloadImage(red);
    ASSERT_TRUE(IsTextureReady(fresh));
    EXPECT_FALSE(IsRenderTextureReady(old));
    UnloadRenderTexture(old); // must not free the new window's texture that may share the number
    EXPECT_TRUE(IsTextureReady(fresh));
    CloseWindow();
}
