// Headless pixel tests of textured quads, shapes and the 2D camera. Probes sit inside drawn areas, never on edges.
#include "headless_window.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct Probe
{
    int x = 0;
    int y = 0;
};

// Screen centres of the four 16x16 quarters of the square (16, 16)-(48, 48): top-left, top-right, bottom-left,
// bottom-right.
constexpr std::array<Probe, 4> kQuarterCentres{{{24, 24}, {40, 24}, {24, 40}, {40, 40}}};

// One DrawTexturePro call and the colours expected at kQuarterCentres. A null camera means the
// call is made outside Mode2D.
struct QuadCase
{
    const char* name;
    Rectangle source;
    Rectangle dest;
    Vector2 origin;
    float rotation;
    const Camera2D* camera;
    std::array<Color, 4> expected; // top-left, top-right, bottom-left, bottom-right quarter
};

constexpr Color R = RED;
constexpr Color G = kQuadGreen;
constexpr Color B = kQuadBlue;
constexpr Color W = WHITE;

// World (0, 0)-(8, 8) fills the screen square (16, 16)-(48, 48).
constexpr Camera2D kZoomCamera{{32.0f, 32.0f}, {4.0f, 4.0f}, 0.0f, 4.0f};
// The same mapping turned a quarter turn clockwise about the target, so the covered square stays
// (16, 16)-(48, 48) while its contents rotate.
constexpr Camera2D kTurnedCamera{{32.0f, 32.0f}, {4.0f, 4.0f}, 90.0f, 4.0f};

} // namespace

using DrawTexturePro_ = HeadlessWindow;

// The cases show the texture's layout. A full 4x4 source draws red, green, blue and white quarters
// in reading order, and the sub-rectangle from (2, 0) reads all green.
TEST_F(DrawTexturePro_, PlacesMirrorsRotatesAndFollowsTheCamera)
{
    const Texture2D texture = QuadrantTexture(2);
    ASSERT_NE(texture.id, 0u);
    // With origin (16, 16), the quad placed at (32, 32) is moved back by the origin, so it still
    // covers (16, 16)-(48, 48) and turns about its centre. A quarter turn clockwise carries red
    // from the top-left to the top-right, giving {B, R, W, G}. In the last camera case, 90 degrees
    // of camera plus 90 of quad give the half-turn colours.
    const std::vector<QuadCase> cases{
        {"plain", {0, 0, 4, 4}, {16, 16, 32, 32}, {}, 0.0f, nullptr, {R, G, B, W}},
        {"origin is the pivot", {0, 0, 4, 4}, {32, 32, 32, 32}, {16, 16}, 0.0f, nullptr, {R, G, B, W}},
        {"quarter turn clockwise", {0, 0, 4, 4}, {32, 32, 32, 32}, {16, 16}, 90.0f, nullptr, {B, R, W, G}},
        {"half turn", {0, 0, 4, 4}, {32, 32, 32, 32}, {16, 16}, 180.0f, nullptr, {W, B, G, R}},
        {"negative source width mirrors", {0, 0, -4, 4}, {16, 16, 32, 32}, {}, 0.0f, nullptr, {G, R, W, B}},
        {"negative source height mirrors", {0, 0, 4, -4}, {16, 16, 32, 32}, {}, 0.0f, nullptr, {B, W, R, G}},
        {"both mirrors", {0, 0, -4, -4}, {16, 16, 32, 32}, {}, 0.0f, nullptr, {W, B, G, R}},
        {"camera zoom", {0, 0, 4, 4}, {0, 0, 8, 8}, {}, 0.0f, &kZoomCamera, {R, G, B, W}},
        {"camera rotation", {0, 0, 4, 4}, {0, 0, 8, 8}, {}, 0.0f, &kTurnedCamera, {B, R, W, G}},
        {"camera and quad rotation add", {0, 0, 4, 4}, {4, 4, 8, 8}, {4, 4}, 90.0f, &kTurnedCamera, {W, B, G, R}},
        {"source sub-rectangle", {2, 0, 2, 2}, {16, 16, 32, 32}, {}, 0.0f, nullptr, {G, G, G, G}},
    };
    for (const QuadCase& c : cases)
    {
        ClearBackground(BLACK);
        if (c.camera != nullptr) BeginMode2D(*c.camera);
        DrawTexturePro(texture, c.source, c.dest, c.origin, c.rotation, WHITE);
        if (c.camera != nullptr) EndMode2D();
        for (std::size_t i = 0; i < kQuarterCentres.size(); ++i)
            EXPECT_EQ(PixelAt(kQuarterCentres[i].x, kQuarterCentres[i].y), c.expected[i])
                << c.name << ", quarter " << i;
        // (8, 8) lies outside the square every case should cover, so a misplaced quad shows here.
        EXPECT_EQ(PixelAt(8, 8), BLACK) << c.name << ": drew outside its square";
    }
}

TEST_F(DrawTexturePro_, MultipliesTheTintAndBlendsItsAlpha)
{
    const Texture2D texture = QuadrantTexture(2);
    const Rectangle whiteQuarter{2, 2, 2, 2};
    // The white quarter multiplied by the tint gives the tint itself, which makes the plain,
    // mirrored and rotated draws easy to check.
    const Color tint{200, 100, 50, 255};
    DrawTexturePro(texture, whiteQuarter, {0, 0, 32, 32}, {}, 0.0f, tint);
    EXPECT_EQ(PixelAt(16, 16), tint);
    DrawTexturePro(texture, {2, 2, -2, 2}, {32, 0, 32, 32}, {}, 0.0f, tint);
    EXPECT_EQ(PixelAt(48, 16), tint) << "mirrored";
    DrawTexturePro(texture, whiteQuarter, {48, 48, 16, 16}, {8, 8}, 45.0f, tint);
    EXPECT_EQ(PixelAt(48, 48), tint) << "rotated";

    ClearBackground(Color{0, 0, 200, 255});
    // Worked blend: alpha 128 (about one half) over the background (0, 0, 200) gives 255 × 0.5 + 0
    // ≈ 128 for red and green, and 255 × 0.5 + 200 × 0.5 ≈ 227 for blue. The ±2 allows for
    // rounding.
    DrawTexturePro(texture, whiteQuarter, {0, 0, 32, 32}, {}, 0.0f, Color{255, 255, 255, 128});
    const Color blended = PixelAt(16, 16);
    EXPECT_NEAR(blended.r, 128, 2);
    EXPECT_NEAR(blended.g, 128, 2);
    EXPECT_NEAR(blended.b, 227, 2);
}

TEST_F(DrawTexturePro_, DrawsTheVisiblePartOfAQuadThatLeavesTheScreen)
{
    const Texture2D texture = QuadrantTexture(2);
    // Destination x runs from -16 to 16, so only the texture's right half shows at screen x 0 to
    // 16: green in the top half (y 40 to 56) and white below it.
    DrawTexturePro(texture, {0, 0, 4, 4}, {-16, 40, 32, 32}, {}, 0.0f, WHITE);
    EXPECT_EQ(PixelAt(8, 48), G);
    EXPECT_EQ(PixelAt(8, 60), W);
}

TEST_F(DrawTexturePro_, DrawsNothingForAnUnloadedTexture)
{
    // A default Texture2D and one whose id no load produced must both leave the screen black.
    DrawTexturePro(Texture2D{}, {0, 0, 4, 4}, {0, 0, 64, 64}, {}, 0.0f, WHITE);
    DrawTexturePro(Texture2D{12345, 4, 4, 1, 7}, {0, 0, 4, 4}, {0, 0, 64, 64}, {}, 0.0f, WHITE);
    EXPECT_EQ(PixelAt(32, 32), BLACK);
}

// Neighbouring tiles must meet without a gap at any fractional camera position and zoom, upright or turned by
// quarter turns around their centres (as transposed map cells are).
TEST_F(DrawTexturePro_, LeavesNoSeamBetweenNeighbouringTilesUprightOrQuarterTurned)
{
    const Texture2D texture = QuadrantTexture(2);
    // Fractional targets and offsets, zooms below and above one, and an offset near half a pixel
    // put the tile edges at many fractional screen positions.
    const std::array<Camera2D, 4> cameras{{{{10.5f, 10.5f}, {0.37f, 0.21f}, 0.0f, 1.37f},
                                           {{3.25f, 7.75f}, {0.5f, 0.5f}, 0.0f, 0.5f},
                                           {{0.0f, 0.0f}, {-0.49f, -0.51f}, 0.0f, 1.0f},
                                           {{1.1f, 2.2f}, {0.3f, 0.7f}, 0.0f, 2.3f}}};
    for (const Camera2D& camera : cameras)
    {
        ClearBackground(BLACK);
        BeginMode2D(camera);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // With the 3.5 origin, each 7-unit tile centred at 3.5 + 7k covers world 7k to 7k
                // + 7. The 3x3 grid therefore spans 0 to 21, with neighbours sharing exact edges.
                const Rectangle tile{column * 7.0f + 3.5f, row * 7.0f + 3.5f, 7.0f, 7.0f};
                // The rotation cycles through the four quarter turns by tile index, so
                // neighbouring tiles differ in rotation.
                const float turns = static_cast<float>((row * 3 + column) % 4);
                // Source (2, 2, 2, 2) is the white quarter, so any pixel inside the grid that is
                // not white is a gap.
                DrawTexturePro(texture, {2, 2, 2, 2}, tile, {3.5f, 3.5f}, 90.0f * turns, WHITE);
            }
        }
        EndMode2D();
        // The probed span runs from world 1 to 20, one unit inside the grid's outer edge, so only
        // the edges between tiles are tested.
        const Vector2 first = GetWorldToScreen2D({1.0f, 1.0f}, camera);
        const Vector2 last = GetWorldToScreen2D({20.0f, 20.0f}, camera);
        // The ASSERT below ends the test at the first seam, which keeps one gap from flooding the
        // output with failures.
        for (int y = static_cast<int>(first.y); y <= static_cast<int>(last.y); ++y)
        {
            for (int x = static_cast<int>(first.x); x <= static_cast<int>(last.x); ++x)
                ASSERT_EQ(PixelAt(x, y), W) << "seam at " << x << ", " << y << " with zoom " << camera.zoom;
        }
    }
}

using Shapes = HeadlessWindow;

TEST_F(Shapes, FillTheirAreaAndNothingElse)
{
    // After the draw, each probe in `inside` must read white and each in `outside` must read
    // black.
    struct ShapeCase
    {
        const char* name;
        std::function<void()> draw;
        std::vector<Probe> inside;
        std::vector<Probe> outside;
    };
    const std::vector<ShapeCase> cases{
        {"rectangle",
         [] {
             DrawRectangleRec({10, 12, 20, 8}, W);
         },
         {{11, 13}, {28, 18}},
         {{8, 15}, {32, 15}, {20, 22}}},
        {"rectangle with both sides negative",
         [] {
             // With both sides negative, the rectangle reaches back from (30, 20) to (10, 12), the
             // same area as the first case.
             DrawRectangleRec({30, 20, -20, -8}, W);
         },
         {{20, 16}},
         {{20, 22}}},
        {"rectangle with one side negative is culled",
         [] {
             DrawRectangleRec({30, 12, -20, 8}, W);
         },
         {},
         {{20, 16}}},
        {"integer rectangle", [] { DrawRectangle(4, 4, 10, 10, W); }, {{5, 5}, {12, 12}}, {{15, 15}}},
        {"rectangle under a zoomed camera",
         [] {
             // Through the zoom camera, world (1, 1)-(3, 3) becomes screen (20, 20)-(28, 28): (1 -
             // 4) × 4 + 32 = 20 and (3 - 4) × 4 + 32 = 28.
             BeginMode2D(kZoomCamera);
             DrawRectangleRec({1, 1, 2, 2}, W);
             EndMode2D();
         },
         {{21, 21}, {26, 26}},
         {{18, 18}, {30, 30}}},
        {"rectangle under a turned camera",
         [] {
             BeginMode2D(kTurnedCamera);
             DrawRectangleRec({0, 0, 4, 4}, W); // the world's top-left quarter turns to the screen's top-right
             EndMode2D();
         },
         {{40, 24}},
         {{24, 24}, {40, 40}}},
        {"outline stays inside its rectangle",
         [] {
             // The 4-pixel border lies inside the rectangle. x 10 to 14 and 46 to 50 are drawn,
             // while the centre and x 8 and 52 stay black.
             DrawRectangleLinesEx({10, 10, 40, 40}, 4, W);
         },
         {{12, 30}, {47, 30}, {30, 12}, {30, 47}},
         {{30, 30}, {8, 30}, {52, 30}}},
        {"circle",
         [] {
             // (32, 45) is 13 pixels from the centre and (22, 22) about 14, both past the radius
             // of 10.
             DrawCircleV({32, 32}, 10, W);
         },
         {{32, 32}, {38, 32}, {32, 26}},
         {{32, 45}, {22, 22}}},
        {"circle under a zoomed camera",
         [] {
             BeginMode2D(kZoomCamera);
             // The centre (4, 4) maps to (32, 32) and the radius 3 to 12 pixels. (32, 42) is 10
             // away, inside, and (32, 46) is 14 away, outside.
             DrawCircleV({4, 4}, 3, W);
             EndMode2D();
         },
         {{32, 32}, {32, 42}},
         {{32, 46}, {20, 20}}},
        {"thick line",
         [] {
             // Six pixels thick about y 32, the line covers roughly rows 29 to 35. It must not
             // reach row 37, nor extend beyond its ends at x 8 and 56.
             DrawLineEx({8, 32}, {56, 32}, 6, W);
         },
         {{10, 31}, {54, 33}},
         {{32, 37}, {4, 32}, {60, 32}}},
        {"thin line",
         [] {
             // At y 20.5 the one-pixel line fills row 20, and rows three away on either side stay
             // black.
             DrawLineV({8, 20.5f}, {56, 20.5f}, W);
         },
         {{30, 20}},
         {{30, 23}, {30, 17}}},
        {"ellipse outline", [] { DrawEllipseLines(32, 32, 20, 10, W); }, {{52, 32}, {12, 32}}, {{32, 32}, {32, 18}}},
    };
    for (const ShapeCase& c : cases)
    {
        ClearBackground(BLACK);
        c.draw();
        for (const Probe& probe : c.inside)
            EXPECT_EQ(PixelAt(probe.x, probe.y), W) << c.name << " at " << probe.x << ", " << probe.y;
        for (const Probe& probe : c.outside)
            EXPECT_EQ(PixelAt(probe.x, probe.y), BLACK) << c.name << " at " << probe.x << ", " << probe.y;
    }
}

TEST_F(Shapes, ClearBackgroundIgnoresTheCamera)
{
    // ClearBackground inside Mode2D still fills the whole target, so both far corners read blue.
    BeginMode2D(kZoomCamera);
    ClearBackground(B);
    EndMode2D();
    EXPECT_EQ(PixelAt(0, 0), B);
    EXPECT_EQ(PixelAt(63, 63), B);
}

TEST(Camera2D, MapsWorldToScreenAndBack)
{
    const Camera2D camera{{100.0f, 50.0f}, {10.0f, 20.0f}, 90.0f, 2.0f};
    // One unit right of the target, zoomed to two pixels, turned a quarter clockwise: two pixels below the offset.
    const Vector2 screen = GetWorldToScreen2D({11.0f, 20.0f}, camera);
    EXPECT_NEAR(screen.x, 100.0f, 1e-4f);
    EXPECT_NEAR(screen.y, 52.0f, 1e-4f);
    EXPECT_NEAR(GetWorldToScreen2D({10.0f, 20.0f}, camera).x, 100.0f, 1e-4f);

    // Each round trip uses the identity camera, the turned camera above, or one with negative
    // rotation and zoom below one. The 1e-2 tolerance leaves room for float error at points as far
    // out as (-300, 1000).
    const std::array<Camera2D, 3> cameras{
        {{{0, 0}, {0, 0}, 0.0f, 1.0f}, camera, {{-3.5f, 7.0f}, {40.0f, -2.0f}, -33.0f, 0.37f}}};
    const std::array<Vector2, 3> points{{{0, 0}, {12.5f, -7.25f}, {-300.0f, 1000.0f}}};
    for (const Camera2D& c : cameras)
    {
        for (const Vector2 point : points)
        {
            const Vector2 back = GetScreenToWorld2D(GetWorldToScreen2D(point, c), c);
            EXPECT_NEAR(back.x, point.x, 1e-2f) << "rotation " << c.rotation;
            EXPECT_NEAR(back.y, point.y, 1e-2f) << "rotation " << c.rotation;
        }
    }
}

using ScreenCapture = HeadlessWindow;

TEST_F(ScreenCapture, ReadsTheFrameJustPresentedAndSavesIt)
{
    DrawRectangle(0, 0, 32, 64, B);
    // EndDrawing presents the frame, and PixelAt still reads it afterwards: the left half blue and
    // the right black.
    EndDrawing();
    EXPECT_EQ(PixelAt(16, 32), B);
    EXPECT_EQ(PixelAt(48, 32), BLACK);

    const std::string path = ::testing::TempDir() + "platform_screenshot.png";
    // Removing any earlier file first keeps a stale screenshot from passing the checks.
    std::remove(path.c_str());
    TakeScreenshot(path.c_str());
    const Image saved = LoadImage(path.c_str());
    ASSERT_NE(saved.data, nullptr);
    EXPECT_EQ(saved.width, kWidth);
    EXPECT_EQ(saved.height, kHeight);
    EXPECT_EQ(GetImageColor(saved, 16, 32), B);
    EXPECT_EQ(GetImageColor(saved, 48, 32), BLACK);
    UnloadImage(saved);
    std::remove(path.c_str());
    BeginDrawing();
}
