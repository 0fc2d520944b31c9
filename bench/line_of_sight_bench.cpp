// line_of_sight_bench.cpp: the frame's drawing on the shipped map (assets/maps/map.tmx, whose walls block vision)
// with its line_of_sight turned on against the same map without, at the game's view (1200 x 800 at zoom 0.5) around
// the player's start; and the visibility polygon alone. The drawing cost added by line of sight should stay under
// 2 ms a frame.
#include "bench_maps.h"
#include "ecs/components.h"
#include "ecs/registry.h"
#include "render/line_of_sight.h"
#include "render/renderer_system.h"
#include "render/view_bounds.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr Vector2 kPlayerStart{7.5f, 7.0f}; // world units: where the game puts its player

struct ShippedMap
{
    ecs::Registry registry;
    Camera2D camera{};
};

std::unique_ptr<ShippedMap> LoadShippedMap(bool lineOfSight)
{
    bench_maps::OpenHeadlessWindow(kScreenWidth, kScreenHeight);
    auto loaded = std::make_unique<ShippedMap>();
    auto map = tiled::Importer(ResourceManager::Instance())
                   .LoadFromFile(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/maps/map.tmx");
    std::vector<tiled::Property> properties = map->Properties().All();
    properties.push_back({"line_of_sight", "", tiled::PropertyType::Boolean, tiled::PropertyValue(lineOfSight)});
    map->Properties().SetProperties(std::move(properties));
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

void DrawShippedMap(benchmark::State& state, bool lineOfSight)
{
    const std::unique_ptr<ShippedMap> loaded = LoadShippedMap(lineOfSight);
    for (auto _ : state)
    {
        BeginDrawing();
        RendererSystem(loaded->registry, loaded->camera, false);
        EndDrawing();
    }
}

void BM_ShippedMapFrame(benchmark::State& state)
{
    DrawShippedMap(state, false);
}
BENCHMARK(BM_ShippedMapFrame)->Unit(benchmark::kMillisecond);

void BM_ShippedMapFrameWithLineOfSight(benchmark::State& state)
{
    DrawShippedMap(state, true);
}
BENCHMARK(BM_ShippedMapFrameWithLineOfSight)->Unit(benchmark::kMillisecond);

void BM_ShippedMapVisibilityPolygon(benchmark::State& state)
{
    const std::unique_ptr<ShippedMap> loaded = LoadShippedMap(true);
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
BENCHMARK(BM_ShippedMapVisibilityPolygon)->Unit(benchmark::kMillisecond);

} // namespace
