// frame_time_graph_bench.cpp: what the F3 frame-time graph adds to a headless 1200 x 800 frame. The graph's cost
// is the difference between the two figures (the frame alone, the frame with the graph), since drawing is only
// finished when the frame is presented.
#include "app/frame_profile.h"
#include "app/frame_time_graph.h"
#include "platform/core.h"

#include <benchmark/benchmark.h>

namespace
{

void OpenHeadlessWindow()
{
    if (IsWindowReady()) return;
    SetHeadlessMode(true);
    InitWindow(1200, 800, "frame time graph bench");
}

// 240 frames that vary like a real run, some of them over the budget.
FrameProfile BusyProfile()
{
    FrameProfile profile;
    for (int frame = 0; frame < kFrameHistoryLength; ++frame)
    {
        const float wobble = static_cast<float>(frame % 17) * 0.3f;
        RecordFrame(profile,
                    {1.0f + wobble, 2.0f + 0.5f * wobble, 6.0f + wobble, 3.0f + (frame % 40 == 0 ? 20.0f : 0.0f)});
    }
    return profile;
}

void BM_FrameWithoutGraph(benchmark::State& state)
{
    OpenHeadlessWindow();
    for (auto _ : state)
    {
        BeginDrawing();
        ClearBackground(RAYWHITE);
        EndDrawing();
    }
}
BENCHMARK(BM_FrameWithoutGraph)->Unit(benchmark::kMillisecond);

void BM_FrameWithGraph(benchmark::State& state)
{
    OpenHeadlessWindow();
    const FrameProfile profile = BusyProfile();
    for (auto _ : state)
    {
        BeginDrawing();
        ClearBackground(RAYWHITE);
        DrawFrameTimeGraph(profile, {938.0f, 50.0f});
        EndDrawing();
    }
}
BENCHMARK(BM_FrameWithGraph)->Unit(benchmark::kMillisecond);

} // namespace
