// frame_profile.h: how long each stage of the frame loop took and how many draw calls it made: the last 240 frames
// for the frame-time graph, and every frame of the run for the statistics of --profile. The loop measures; nothing
// here draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

enum class FrameStage
{
    InputAndSystems,
    Physics,
    Drawing,
    Presenting,
};

inline constexpr int kFrameStageCount = 4;
inline constexpr int kFrameHistoryLength = 240;

using StageTimes = std::array<float, kFrameStageCount>; // milliseconds, indexed by FrameStage

struct FrameProfile
{
    std::array<StageTimes, kFrameHistoryLength> recent{}; // a ring: `next` is where the next frame goes
    std::array<int, kFrameHistoryLength> recentDrawCalls{}; // beside `recent`
    int recentCount = 0;
    int next = 0;
    bool keepRun = false; // keep every frame for RunStatistics (only --profile needs them)
    std::vector<StageTimes> run;
    std::vector<int> runDrawCalls; // beside `run`
    // The tile renderer's chunk textures as the run ended: how many, their memory, and how many were drawn whole.
    std::size_t chunks = 0;
    std::size_t chunkBytes = 0;
    std::uint64_t chunkBuilds = 0;
};

// The median, the 95th percentile (nearest rank) and the maximum of one stage over a run, in milliseconds.
struct StageStatistics
{
    float medianMs = 0.0f;
    float p95Ms = 0.0f;
    float maxMs = 0.0f;
};

// Milliseconds between laps, read from the platform's clock.
class StageClock
{
  public:
    StageClock();
    float Lap(); // milliseconds since the clock started or the last lap

  private:
    double last;
};

inline float& StageTime(StageTimes& times, FrameStage stage)
{
    return times[static_cast<std::size_t>(stage)];
}

void RecordFrame(FrameProfile& profile, const StageTimes& times, int drawCalls = 0);
// The recorded frames oldest first: index 0 is the oldest of RecentFrameCount.
int RecentFrameCount(const FrameProfile& profile);
const StageTimes& RecentFrame(const FrameProfile& profile, int index);
int RecentDrawCalls(const FrameProfile& profile, int index);

StageStatistics SummarizeStage(const std::vector<StageTimes>& frames, FrameStage stage);
// The same over whole frames, all stages added up.
StageStatistics SummarizeFrames(const std::vector<StageTimes>& frames);
// {"frames": N, "drawCalls": median per frame, "chunks", "chunkBytes", "chunkBuilds", "firstFrameMs", "frame":
// {"medianMs", "p95Ms", "maxMs"} of the frames after the first, "stages": {"inputAndSystems": {"medianMs", "p95Ms",
// "maxMs"}, "physics", "drawing", "presenting"}}. The first frame stands apart from the others' whole-frame figures:
// it draws the view into the chunk textures, and sets up much else.
nlohmann::ordered_json BuildProfileJson(const FrameProfile& profile);
// The stage as the graph's legend names it.
const char* StageLabel(FrameStage stage);
