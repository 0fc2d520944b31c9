// line_of_sight_bench.cpp: the frame's drawing on the shipped map (assets/maps/map.tmx, whose walls block vision)
// with its line_of_sight turned on against the same map without, at the game's view (1200 x 800 at zoom 0.5) around
// the player's start; and the visibility polygon alone. Each also with the map's cells cut into the editor's 16 x 16
// chunks of an infinite map. The drawing cost added by line of sight should stay under 2 ms a frame.
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/registry.h"
#include "render/line_of_sight.h"
#include "render/renderer_system.h"
#include "render/view_bounds.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr Vector2 kPlayerStart{7.5f, 7.0f}; // world units: where the game puts its player
constexpr int kChunkCells = 16;             // the editor's chunks

struct ShippedMap
{
    ecs::Registry registry;
    Camera2D camera{};
};

// The tile layers' cells (groups' too) cut into chunks, as the editor saves the map once it is made infinite.
void CutIntoChunks(std::vector<tiled::LayerData>& layers, int width, int height)
{
    for (tiled::LayerData& layer : layers)
    {
        CutIntoChunks(layer.children, width, height);
        std::vector<tiled::TileInstance>& tiles = layer.tileLayer.tiles;
        if (layer.type != tiled::LayerType::Tile || tiles.size() != std::size_t(width) * std::size_t(height)) continue;
        for (int top = 0; top < height; top += kChunkCells)
            for (int left = 0; left < width; left += kChunkCells)
            {
                tiled::ChunkData chunk{{float(left), float(top)}, {float(kChunkCells), float(kChunkCells)}, {}};
                chunk.tiles.resize(std::size_t(kChunkCells) * kChunkCells);
                for (int row = top; row < std::min(top + kChunkCells, height); ++row)
                    for (int column = left; column < std::min(left + kChunkCells, width); ++column)
                        chunk.tiles[std::size_t((row - top) * kChunkCells + column - left)] =
                            tiles[std::size_t(row) * std::size_t(width) + std::size_t(column)];
                layer.tileLayer.chunks.push_back(std::move(chunk));
            }
        tiles.clear();
    }
}

std::unique_ptr<ShippedMap> LoadShippedMap(bool lineOfSight, bool infinite)
{
    bench_maps::OpenHeadlessWindow(kScreenWidth, kScreenHeight);
    auto loaded = std::make_unique<ShippedMap>();
    auto map = tiled::Importer(ResourceManager::Instance())
                   .LoadFromFile(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/maps/map.tmx");
    std::vector<tiled::Property> properties = map->Properties().All();
    properties.push_back({"line_of_sight", "", tiled::PropertyType::Boolean, tiled::PropertyValue(lineOfSight)});
    map->Properties().SetProperties(std::move(properties));
    if (infinite)
    {
        CutIntoChunks(map->Layers(), int(map->Meta().tileCount.x), int(map->Meta().tileCount.y));
        map->Meta().infinite = true;
    }
    ecs::Registry& registry = loaded->registry;
    const ecs::Entity mapEntity = registry.create();
    registry.emplace<TransformComponent>(mapEntity);
    registry.emplace<TilemapComponent>(mapEntity).map = map;
    const ecs::Entity player = registry.create();
    registry.emplace<PlayerTag>(player);
    registry.emplace<TransformComponent>(player).position = kPlayerStart;
    loaded->camera = {{0.5f * kScreenWidth, 0.5f * kScreenHeight}, {750.0f, 700.0f}, 0.0f, 0.5f};
    return loaded;
}

void DrawShippedMap(benchmark::State& state, bool lineOfSight, bool infinite)
{
    const std::unique_ptr<ShippedMap> loaded = LoadShippedMap(lineOfSight, infinite);
    for (auto _ : state)
    {
        BeginDrawing();
        RendererSystem(loaded->registry, loaded->camera, false);
        EndDrawing();
    }
}

void BM_ShippedMapFrame(benchmark::State& state, bool infinite)
{
    DrawShippedMap(state, false, infinite);
}
BENCHMARK_CAPTURE(BM_ShippedMapFrame, Finite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShippedMapFrame, Infinite, true)->Unit(benchmark::kMillisecond);

void BM_ShippedMapFrameWithLineOfSight(benchmark::State& state, bool infinite)
{
    DrawShippedMap(state, true, infinite);
}
BENCHMARK_CAPTURE(BM_ShippedMapFrameWithLineOfSight, Finite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShippedMapFrameWithLineOfSight, Infinite, true)->Unit(benchmark::kMillisecond);

// The polygon's corners are the same on either layout: the chunks hold the same blocking cells.
void BM_ShippedMapVisibilityPolygon(benchmark::State& state, bool infinite)
{
    const std::unique_ptr<ShippedMap> loaded = LoadShippedMap(true, infinite);
    const Rectangle view = ComputeCameraWorldBounds(loaded->camera);
    std::size_t corners = 0;
    for (auto _ : state)
    {
        const Visibility visibility = ComputePlayerVisibility(loaded->registry, view);
        corners = visibility.polygon.size();
        benchmark::DoNotOptimize(corners);
    }
    state.counters["corners"] = double(corners);
}
BENCHMARK_CAPTURE(BM_ShippedMapVisibilityPolygon, Finite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShippedMapVisibilityPolygon, Infinite, true)->Unit(benchmark::kMillisecond);

} // namespace
