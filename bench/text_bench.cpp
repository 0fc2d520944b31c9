// text_bench.cpp: the cost of the default font on a 1200x800 software-rendered headless window: drawing the game's
// overlay text each frame (glyphs cached at each size), the same after the glyph cache was emptied (every glyph
// rasterised from DejaVu Sans again), and building the default Font value, which every InitWindow does.
#include "platform/core.h"
#include "platform/glyph_cache.h"
#include "platform/sdl_context.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;

void OpenWindowOnce()
{
    static const bool opened = [] {
        SetHeadlessMode(true);
        InitWindow(kScreenWidth, kScreenHeight, "text bench");
        return true;
    }();
    benchmark::DoNotOptimize(opened);
}

void DrawOverlay()
{
    DrawText("WASD move", 20, 20, 24, BLACK);
    DrawText("LEFT_SHIFT dash", 20, 50, 24, DARKGRAY);
    DrawText("Audio files: assets/audio/bgm_dog_world.ogg, dash.wav, footstep.wav", 20, 80, 18, GRAY);
    DrawText("RU gui font: loaded", 20, 100, 18, GRAY);
    DrawText("Loaded map: /home/player/gloamreach/assets/maps/map.tmx", 20, 130, 20, LIGHTGRAY);
    DrawText("Map tiles: 40x30 | layers: 7 | tilesets: 3", 20, 160, 20, LIGHTGRAY);
    DrawFPS(kScreenWidth - 120, 20);
}

void BM_DrawOverlayText(benchmark::State& state)
{
    OpenWindowOnce();
    for (auto _ : state)
    {
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawOverlay();
        EndDrawing();
    }
}

void BM_DrawOverlayTextFromAnEmptyCache(benchmark::State& state)
{
    OpenWindowOnce();
    for (auto _ : state)
    {
        platform_detail::ClearGlyphCache();
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawOverlay();
        EndDrawing();
    }
}

void BM_BuildDefaultFontAtlas(benchmark::State& state)
{
    OpenWindowOnce();
    for (auto _ : state)
    {
        platform_detail::UnloadDefaultFont();
        platform_detail::LoadDefaultFont();
        benchmark::DoNotOptimize(GetFontDefault().texture.id);
    }
}

} // namespace

BENCHMARK(BM_DrawOverlayText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOverlayTextFromAnEmptyCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDefaultFontAtlas)->Unit(benchmark::kMillisecond);
