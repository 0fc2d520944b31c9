// draw_batch_test.cpp: quads of one texture and fills of one colour drawn in a row reach the renderer as one draw,
// without changing the order of drawing or the pixels.
#include "headless_window.h"
#include "platform/sdl_context.h"

#include <functional>
#include <vector>

namespace
{

// The draw calls of one frame that draws `draw`.
int DrawCallsOf(const std::function<void()>& draw)
{
    // Ending the open frame first keeps earlier draws out of the count, so the new frame holds
    // only what `draw` does.
    EndDrawing();
    BeginDrawing();
    draw();
    EndDrawing();
    const int calls = GetLastFrameDrawCalls();
    // Reopens a frame so the caller is left inside one, as it was on entry.
    BeginDrawing();
    return calls;
}

} // namespace

using DrawBatch = HeadlessWindow;

TEST_F(DrawBatch, CountsOneDrawPerRunOfQuadsOfOneTexture)
{
    const Texture2D first = QuadrantTexture(2);
    const Texture2D second = QuadrantTexture(2);
    const auto quad = [](Texture2D texture, float x) {
        DrawTexturePro(texture, {0, 0, 4, 4}, {x, 8, 8, 8}, {}, 0, WHITE);
    };
    // Each case names a draw and the number of renderer draws its frame should take.
    const struct
    {
        const char* name;
        std::function<void()> draw;
        int calls;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"three of one texture, mirrored and tinted ones too",
         [&] {
             quad(first, 0);
             // Mirroring alone does not start a new run.
             DrawTexturePro(first, {0, 0, -4, 4}, {10, 8, 8, 8}, {}, 0, WHITE);
             DrawTexturePro(first, {0, 0, 4, 4}, {20, 8, 8, 8}, {}, 0, Color{255, 0, 0, 128});
         },
         2}, // the translucent tint blends, the others skip blending: two runs
        {"alternating textures", [&] { quad(first, 0), quad(second, 10), quad(first, 20); }, 3},
        {"a fill between", [&] { quad(first, 0), DrawRectangle(0, 0, 2, 2, RED), quad(first, 20); }, 3},
        {"fills and level lines of one colour",
         [] {
             // Expecting one draw means the level line reaches the renderer as a fill and joins
             // the fills of the same colour on either side of it.
             DrawRectangle(0, 0, 2, 2, RED), DrawLineV({0, 9}, {20, 9}, RED), DrawRectangle(5, 5, 2, 2, RED);
         },
         1},
        {"fills of two colours", [] { DrawRectangle(0, 0, 2, 2, RED), DrawRectangle(5, 5, 2, 2, kQuadBlue); }, 2},
        {"a slanted line between",
         [] {
             // The slanted middle line breaks the run, so the two level lines around it take a
             // draw each, three in all.
             DrawLineV({0, 9}, {20, 9}, RED), DrawLineV({0, 0}, {9, 20}, RED), DrawLineV({0, 19}, {20, 19}, RED);
         },
         3},
        {"a turned quad between",
         [&] {
             quad(first, 0);
             // Turned by 30 degrees about its centre, this quad does not join the runs of the same
             // texture on either side.
             DrawTexturePro(first, {0, 0, 4, 4}, {40, 40, 8, 8}, {4, 4}, 30.0f, WHITE);
             quad(first, 20);
         },
         3},
    };
    // DrawCallsOf gives each case its own frame, so no batch carries over from one case to the
    // next.
    for (const auto& [name, draw, calls] : cases) EXPECT_EQ(DrawCallsOf(draw), calls) << name;
}

// The second quad uses the first quad's texture, so a batch that gathered both ahead of the fill
// would leave (20, 20) green. Red there shows the fill stayed between them.
TEST_F(DrawBatch, KeepsTheOrderOfDrawing)
{
    const Texture2D texture = QuadrantTexture(2);
    DrawTexturePro(texture, {0, 0, 4, 4}, {8, 8, 32, 32}, {}, 0, WHITE);
    DrawRectangle(8, 8, 32, 32, kQuadGreen);
    // Source (0, 0)-(2, 2) is the texture's top-left quarter, red as the plain case in draw_test
    // shows, drawn at (16, 16)-(24, 24).
    DrawTexturePro(texture, {0, 0, 2, 2}, {16, 16, 8, 8}, {}, 0, WHITE);
    EXPECT_EQ(PixelAt(12, 12), kQuadGreen) << "the fill covers the first quad";
    EXPECT_EQ(PixelAt(20, 20), RED) << "the second quad covers the fill";
}

// Level and upright lines go to the renderer as fills; they must cover the pixels the renderer's own line would.
TEST_F(DrawBatch, LevelAndUprightLinesCoverTheRenderersOwnLinePixels)
{
    // The lines run both ways, start off screen and sit on fractional coordinates, and one of them
    // has zero length.
    const struct
    {
        Vector2 start;
        Vector2 end;
    } lines[] = {{{3.7f, 5.2f}, {40.9f, 5.2f}},    {{40.9f, 9.5f}, {3.7f, 9.5f}},    {{7.5f, 12.0f}, {7.5f, 60.8f}},
                 {{-6.4f, 20.3f}, {12.6f, 20.3f}}, {{30.2f, -4.0f}, {30.2f, 70.0f}}, {{50.5f, 50.5f}, {50.5f, 50.5f}}};
    // The renderer is taken from the platform context so the reference line is drawn by SDL
    // directly, past the batch.
    SDL_Renderer* renderer = platform_detail::GetContext().renderer;
    for (const auto& [start, end] : lines)
    {
        ClearBackground(BLACK);
        DrawLineV(start, end, RED);
        const std::vector<Color> batched = Screen();
        ClearBackground(BLACK);
        SDL_SetRenderDrawColor(renderer, RED.r, RED.g, RED.b, RED.a);
        SDL_RenderDrawLineF(renderer, start.x, start.y, end.x, end.y);
        // The whole screen is compared, so a single pixel more or fewer fails the case.
        EXPECT_TRUE(batched == Screen()) << "(" << start.x << ", " << start.y << ") to (" << end.x << ", " << end.y
                                         << ")";
    }
}
