// tilemap_render_bench.cpp: one frame of the tile-map passes (headless, software renderer) at one fixed view for a
// 64² map cut from the 2048² benchmark map and for the whole 2048² map, walking only the cells in view or all.
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/registry.h"
#include "render/tilemap_render_system.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

using tilemap_render_system_detail::TileDrawing;

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr int kSmallSide = 64;

// 600 x 400 map pixels around the 64² map's centre: wholly inside both maps, so both draw the same cells.
const Camera2D kView{{kScreenWidth / 2.0f, kScreenHeight / 2.0f}, {512.0f, 512.0f}, 0.0f, 2.0f};

std::shared_ptr<tiled::MapRuntime> LoadHugeMap()
{
    static std::shared_ptr<tiled::MapRuntime> huge;
    if (huge) return huge;
    const std::filesystem::path directory = bench_maps::Directory();
    if (directory.empty()) return nullptr;
    bench_maps::OpenHeadlessWindow(kScreenWidth, kScreenHeight);
    huge = tiled::Importer(ResourceManager::Instance()).LoadFromFile((directory / "ortho_2048_zlib.tmx").string());
    return huge;
}

// The top-left 64 x 64 cells of every layer of the huge map: the same tiles, tilesets and textures.
std::shared_ptr<tiled::MapRuntime> CutSmallMap(const tiled::MapRuntime& huge)
{
    auto small = std::make_shared<tiled::MapRuntime>(huge);
    const auto hugeSide = std::size_t(huge.Meta().tileCount.x);
    small->Meta().tileCount = {float(kSmallSide), float(kSmallSide)};
    for (tiled::LayerData& layer : small->Layers())
    {
        if (layer.type != tiled::LayerType::Tile) continue;
        std::vector<tiled::TileInstance> cells;
        for (std::size_t row = 0; row < kSmallSide; ++row)
            for (std::size_t column = 0; column < kSmallSide; ++column)
                cells.push_back(layer.tileLayer.tiles[row * hugeSide + column]);
        layer.tileLayer.tiles = std::move(cells);
        layer.tileLayer.size = small->Meta().tileCount;
        layer.size = small->Meta().tileCount;
    }
    return small;
}

void RenderFrames(benchmark::State& state, bool small, TileDrawing walk)
{
    auto huge = LoadHugeMap();
    if (!huge)
    {
        state.SkipWithError("no benchmark maps: ../shared/bench/gen_tmx.py is not beside the repository");
        return;
    }
    ecs::Registry registry;
    const ecs::Entity entity = registry.create();
    registry.emplace<TransformComponent>(entity);
    registry.emplace<TilemapComponent>(entity).map = small ? CutSmallMap(*huge) : huge;
    RenderQueue queue;
    std::uint32_t clockMs = 0;
    for (auto _ : state)
    {
        BeginDrawing();
        ClearBackground({255, 255, 255, 255});
        BeginMode2D(kView);
        tilemap_render_system_detail::RenderTilemaps(registry, kView, TilemapRenderPass::Background, queue, walk,
                                                     clockMs);
        tilemap_render_system_detail::RenderTilemaps(registry, kView, TilemapRenderPass::Foreground, queue, walk,
                                                     clockMs);
        EndMode2D();
        EndDrawing();
        queue.clear();
        clockMs += 16;
    }
}

void BM_SmallMapInView(benchmark::State& state)
{
    RenderFrames(state, true, TileDrawing::InView);
}
void BM_HugeMapInView(benchmark::State& state)
{
    RenderFrames(state, false, TileDrawing::InView);
}
void BM_SmallMapAllCells(benchmark::State& state)
{
    RenderFrames(state, true, TileDrawing::AllCells);
}
void BM_HugeMapAllCells(benchmark::State& state)
{
    RenderFrames(state, false, TileDrawing::AllCells);
}

} // namespace

BENCHMARK(BM_SmallMapInView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeMapInView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallMapAllCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeMapAllCells)->Unit(benchmark::kMillisecond);
