// frame_profile.cpp: records stage timings and reduces a run to its median, 95th percentile and maximum.
#include "app/frame_profile.h"

#include "platform/core.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace
{

// Each stage's key in the --profile file and its label in the graph's legend, in the order of FrameStage.
struct StageNames
{
    const char* key;
    const char* label;
};
// Rows are looked up by the FrameStage value as an index, so they must follow the enum's order; a
// new stage needs a row here and a larger kFrameStageCount.
constexpr std::array<StageNames, kFrameStageCount> kStageNames{{
    {"inputAndSystems", "input + systems"},
    {"physics", "physics"},
    {"drawing", "drawing"},
    {"presenting", "presenting"},
}};

const char* StageKey(FrameStage stage)
{
    return kStageNames[static_cast<std::size_t>(stage)].key;
}

// Nearest rank: the smallest value that at least `fraction` of the sorted values do not exceed.
float NearestRank(const std::vector<float>& sorted, double fraction)
{
    // With 10 values, 0.95 × 10 = 9.5 rounds up to rank 10, so the 95th percentile of ten frames
    // is their maximum. The clamp turns a rank of 0 into 1, so at least one value is needed, which
    // Summarize ensures.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

float Median(const std::vector<float>& sorted)
{
    // Four values give middle 2 and the mean of indices 1 and 2; five give index 2 alone. Empty
    // input would read out of range, so both callers return early for it.
    const std::size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[middle];
    return 0.5f * (sorted[middle - 1] + sorted[middle]);
}

std::size_t RecentSlot(const FrameProfile& profile, int index)
{
    // The oldest kept frame sits recentCount slots behind `next`; adding the length first keeps
    // the left side of % from going negative. With next 5 and a full ring the oldest is (5 - 240 +
    // 240) % 240 = 5, the slot the next frame overwrites; with next 5 and five frames it is slot
    // 0.
    const int oldest = (profile.next - profile.recentCount + kFrameHistoryLength) % kFrameHistoryLength;
    return static_cast<std::size_t>((oldest + index) % kFrameHistoryLength);
}

StageStatistics Summarize(std::vector<float> values)
{
    // An empty run reports zero for all three figures.
    if (values.empty()) return {};
    // Median and NearestRank both read the values as ascending, and back() is the maximum only
    // after this sort.
    std::sort(values.begin(), values.end());
    return {Median(values), NearestRank(values, 0.95), values.back()};
}

float MedianCount(const std::vector<int>& counts)
{
    if (counts.empty()) return 0.0f;
    // Counts become floats so Median can be shared; an even number of frames can give a half, e.g.
    // 3 and 4 draw calls give 3.5.
    std::vector<float> sorted(counts.begin(), counts.end());
    std::sort(sorted.begin(), sorted.end());
    return Median(sorted);
}

nlohmann::ordered_json StatisticsJson(const StageStatistics& statistics)
{
    return {{"medianMs", statistics.medianMs}, {"p95Ms", statistics.p95Ms}, {"maxMs", statistics.maxMs}};
}

} // namespace

// The first Lap measures from construction.
StageClock::StageClock() : last(GetTime())
{
}

float StageClock::Lap()
{
    const double now = GetTime();
    const double elapsed = now - last;
    // Moving the start to now makes consecutive laps split the time between them, nothing counted
    // twice or lost.
    last = now;
    // GetTime is in seconds; the graph and the JSON work in milliseconds.
    return static_cast<float>(elapsed * 1000.0);
}

void RecordFrame(FrameProfile& profile, const StageTimes& times, int drawCalls)
{
    profile.recent[static_cast<std::size_t>(profile.next)] = times;
    profile.recentDrawCalls[static_cast<std::size_t>(profile.next)] = drawCalls;
    profile.next = (profile.next + 1) % kFrameHistoryLength;
    // The count stops at 240, after which each new frame overwrites the oldest.
    profile.recentCount = std::min(profile.recentCount + 1, kFrameHistoryLength);
    // The run grows by one entry a frame without limit, so only --profile turns it on.
    if (!profile.keepRun) return;
    profile.run.push_back(times);
    profile.runDrawCalls.push_back(drawCalls);
}

int RecentFrameCount(const FrameProfile& profile)
{
    return profile.recentCount;
}

const StageTimes& RecentFrame(const FrameProfile& profile, int index)
{
    return profile.recent[RecentSlot(profile, index)];
}

int RecentDrawCalls(const FrameProfile& profile, int index)
{
    return profile.recentDrawCalls[RecentSlot(profile, index)];
}

StageStatistics SummarizeStage(const std::vector<StageTimes>& frames, FrameStage stage)
{
    std::vector<float> values;
    values.reserve(frames.size());
    for (const StageTimes& times : frames) values.push_back(times[static_cast<std::size_t>(stage)]);
    return Summarize(std::move(values));
}

StageStatistics SummarizeFrames(const std::vector<StageTimes>& frames)
{
    std::vector<float> values;
    values.reserve(frames.size());
    // Sums in float, from a float start.
    for (const StageTimes& times : frames) values.push_back(std::accumulate(times.begin(), times.end(), 0.0f));
    return Summarize(std::move(values));
}

nlohmann::ordered_json BuildProfileJson(const FrameProfile& profile)
{
    nlohmann::ordered_json json;
    json["frames"] = profile.run.size();
    json["drawCalls"] = MedianCount(profile.runDrawCalls);
    json["chunks"] = profile.chunks;
    json["chunkBytes"] = profile.chunkBytes;
    json["chunkBuilds"] = profile.chunkBuilds;
    // The first frame is left out of the whole-frame figures; for an empty run the offset is 0 so
    // begin() is never moved past end().
    const std::vector<StageTimes> afterFirst(profile.run.begin() + (profile.run.empty() ? 0 : 1), profile.run.end());
    // One frame's statistics all equal its stage total, so maxMs is simply that frame's time.
    json["firstFrameMs"] = profile.run.empty() ? 0.0f : SummarizeFrames({profile.run.front()}).maxMs;
    json["frame"] = StatisticsJson(SummarizeFrames(afterFirst));
    nlohmann::ordered_json stages = nlohmann::ordered_json::object();
    for (int index = 0; index < kFrameStageCount; ++index)
    {
        const auto stage = static_cast<FrameStage>(index);
        // Unlike "frame", the per-stage figures cover the whole run, first frame included.
        stages[StageKey(stage)] = StatisticsJson(SummarizeStage(profile.run, stage));
    }
    json["stages"] = std::move(stages);
    return json;
}

const char* StageLabel(FrameStage stage)
{
    return kStageNames[static_cast<std::size_t>(stage)].label;
}
