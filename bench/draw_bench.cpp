// draw_bench.cpp: headless draw throughput of DrawTexturePro in the game's zoom-0.5 camera, against a floor that
// submits the same visible quads, already transformed, straight to SDL_RenderCopyF.
// Each frame: a grid 150 tiles wide of 16x16 textured quads (most off screen at the larger counts), 200 lines and
// 50 circles, between BeginDrawing and EndDrawing on a 1200x800 software-rendered window.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
// 150 columns of 16 px span 2400 world px, the view's full width, and 100 rows fill its height:
// 15,000 quads. At 45,000 quads there are 300 rows and at 100,000 about 667, so most rows fall
// below the screen.
constexpr int kGridColumns = 150;
constexpr float kTileSize = 16.0f;
// A 64 x 64 px atlas.
constexpr int kAtlasTiles = 4; // the atlas is 4 x 4 tiles
constexpr int kLines = 200;
constexpr int kCircles = 50;
// Screen = (world - target) * 0.5 + offset, so the view covers world x 0 to 2400 and y 0 to 1600;
// world (1200, 800) lands at the screen centre (600, 400).
constexpr Camera2D kCamera{{600.0f, 400.0f}, {1200.0f, 800.0f}, 0.0f, 0.5f};

// Built once and shared by both benchmarks; only the grid vectors change per argument.
struct Scene
{
    Texture2D atlas{};
    std::vector<Rectangle> sources; // per quad
    std::vector<Rectangle> dests;   // per quad, world pixels
    std::vector<std::pair<Vector2, Vector2>> lines;
    std::vector<Vector2> circles;
};

// Two pixel patterns over a dark green fill, the second drawn over the first; the image is freed
// once uploaded as a texture.
Texture2D MakeAtlas()
{
    const int side = kAtlasTiles * static_cast<int>(kTileSize);
    Image image = GenImageColor(side, side, DARKGREEN);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            if ((x * 7 + y * 13) % 5 == 0) ImageDrawPixel(&image, x, y, LIME);
            if ((x / 4 + y / 4) % 3 == 0) ImageDrawPixel(&image, x, y, Color{40, 90, 60, 200});
        }
    }
    const Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

Scene& GetScene()
{
    // The static initialiser opens the headless window on the first call only, so every benchmark
    // in the binary shares one window and atlas.
    static Scene scene = [] {
        SetHeadlessMode(true);
        InitWindow(kScreenWidth, kScreenHeight, "draw bench");
        Scene built;
        built.atlas = MakeAtlas();
        for (int i = 0; i < kLines; ++i)
        {
            const auto t = static_cast<float>(i);
            // Line i runs from (12i, 0) to (2400 - 12i, 1600), crossing the whole view.
            built.lines.push_back({{t * 12.0f, 0.0f}, {2400.0f - t * 12.0f, 1600.0f}});
        }
        // Circles on a 10 x 5 grid, 240 px by 320 px apart from (100, 100); the last sits at
        // (2260, 1380).
        for (int i = 0; i < kCircles; ++i)
            built.circles.push_back(
                {static_cast<float>(i % 10) * 240.0f + 100.0f, static_cast<float>(i / 10) * 320.0f + 100.0f});
        return built;
    }();
    return scene;
}

void BuildGrid(Scene& scene, int count)
{
    // Cleared first, so each argument replaces the previous grid instead of adding to it.
    scene.sources.clear();
    scene.dests.clear();
    for (int i = 0; i < count; ++i)
    {
        // 7 and 16 share no factor, so every 16 quads use all 16 tiles; i = 3 gives tile 5, source
        // (16, 16).
        const int tile = (i * 7) % (kAtlasTiles * kAtlasTiles);
        scene.sources.push_back({static_cast<float>(tile % kAtlasTiles) * kTileSize,
                                 static_cast<float>(tile / kAtlasTiles) * kTileSize, kTileSize, kTileSize});
        // Quads fill rows of 150 left to right; i = 151 lands at (16, 16).
        scene.dests.push_back({static_cast<float>(i % kGridColumns) * kTileSize,
                               static_cast<float>(i / kGridColumns) * kTileSize, kTileSize, kTileSize});
    }
}

// Shared by both benchmarks, so the shapes cost the same in each and cancel out of the comparison.
void DrawShapes(const Scene& scene)
{
    for (const auto& [from, to] : scene.lines) DrawLineV(from, to, YELLOW);
    for (const Vector2 centre : scene.circles) DrawCircleV(centre, 12.0f, RED);
}

void BM_DrawTexturePro(benchmark::State& state)
{
    Scene& scene = GetScene();
    BuildGrid(scene, static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        BeginDrawing();
        ClearBackground(BLACK);
        BeginMode2D(kCamera);
        // Every quad is submitted, whether it reaches the screen or not.
        for (std::size_t i = 0; i < scene.dests.size(); ++i)
            DrawTexturePro(scene.atlas, scene.sources[i], scene.dests[i], {}, 0.0f, WHITE);
        DrawShapes(scene);
        EndMode2D();
        EndDrawing();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: only the quads that reach the screen, with screen rectangles computed once, outside the timed loop.
struct Prepared
{
    std::vector<SDL_Rect> sources;
    std::vector<SDL_FRect> dests;
};

Prepared PrepareVisible(const Scene& scene)
{
    Prepared prepared;
    for (std::size_t i = 0; i < scene.dests.size(); ++i)
    {
        // Each 16 px tile covers 8 screen px. Rounding both edges and taking the difference keeps
        // neighbours flush: world (1200, 800) gives (600, 400) with w = round(608) - 600 = 8.
        const Vector2 topLeft = GetWorldToScreen2D({scene.dests[i].x, scene.dests[i].y}, kCamera);
        const float x0 = std::round(topLeft.x);
        const float y0 = std::round(topLeft.y);
        const SDL_FRect dest{x0, y0, std::round(topLeft.x + kTileSize * kCamera.zoom) - x0,
                             std::round(topLeft.y + kTileSize * kCamera.zoom) - y0};
        // Rectangles wholly off screen are left out of the floor.
        if (dest.x >= kScreenWidth || dest.y >= kScreenHeight || dest.x + dest.w <= 0 || dest.y + dest.h <= 0) continue;
        const Rectangle& source = scene.sources[i];
        prepared.sources.push_back({static_cast<int>(source.x), static_cast<int>(source.y),
                                    static_cast<int>(source.width), static_cast<int>(source.height)});
        prepared.dests.push_back(dest);
    }
    return prepared;
}

void BM_RenderCopyFloor(benchmark::State& state)
{
    Scene& scene = GetScene();
    BuildGrid(scene, static_cast<int>(state.range(0)));
    const Prepared prepared = PrepareVisible(scene);
    // The renderer and the SDL texture behind the atlas are taken directly, skipping
    // DrawTexturePro's per-quad work.
    SDL_Renderer* renderer = platform_detail::GetContext().renderer;
    SDL_Texture* atlas = platform_detail::FindTexture(scene.atlas.id);
    for (auto _ : state)
    {
        BeginDrawing();
        ClearBackground(BLACK);
        // The quads are already in screen pixels; the camera still applies to the shapes.
        BeginMode2D(kCamera);
        for (std::size_t i = 0; i < prepared.dests.size(); ++i)
            SDL_RenderCopyF(renderer, atlas, &prepared.sources[i], &prepared.dests[i]);
        DrawShapes(scene);
        EndMode2D();
        EndDrawing();
    }
    // Records how many quads the floor really submits, while items still count the whole grid, as
    // in BM_DrawTexturePro.
    state.counters["visible"] = static_cast<double>(prepared.dests.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_DrawTexturePro)->Arg(10000)->Arg(45000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCopyFloor)->Arg(10000)->Arg(45000)->Arg(100000)->Unit(benchmark::kMillisecond);
