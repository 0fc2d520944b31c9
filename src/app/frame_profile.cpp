// frame_profile.cpp: records stage timings and reduces a run to its median, 95th percentile and maximum.
#include "app/frame_profile.h"

#include "platform/core.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// Each stage's key in the --profile file and its label in the graph's legend, in the order of FrameStage.
struct StageNames
{
    const char* key;
    const char* label;
};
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
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

float Median(const std::vector<float>& sorted)
{
    const std::size_t middle = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[middle];
    return 0.5f * (sorted[middle - 1] + sorted[middle]);
}

} // namespace

StageClock::StageClock() : last(GetTime())
{
}

float StageClock::Lap()
{
    const double now = GetTime();
    const double elapsed = now - last;
    last = now;
    return static_cast<float>(elapsed * 1000.0);
}

void RecordFrame(FrameProfile& profile, const StageTimes& times)
{
    profile.recent[static_cast<std::size_t>(profile.next)] = times;
    profile.next = (profile.next + 1) % kFrameHistoryLength;
    profile.recentCount = std::min(profile.recentCount + 1, kFrameHistoryLength);
    if (profile.keepRun) profile.run.push_back(times);
}

int RecentFrameCount(const FrameProfile& profile)
{
    return profile.recentCount;
}

const StageTimes& RecentFrame(const FrameProfile& profile, int index)
{
    const int oldest = (profile.next - profile.recentCount + kFrameHistoryLength) % kFrameHistoryLength;
    return profile.recent[static_cast<std::size_t>((oldest + index) % kFrameHistoryLength)];
}

StageStatistics SummarizeStage(const std::vector<StageTimes>& frames, FrameStage stage)
{
    if (frames.empty()) return {};
    std::vector<float> values;
    values.reserve(frames.size());
    for (const StageTimes& times : frames) values.push_back(times[static_cast<std::size_t>(stage)]);
    std::sort(values.begin(), values.end());
    return {Median(values), NearestRank(values, 0.95), values.back()};
}

nlohmann::ordered_json BuildProfileJson(const FrameProfile& profile)
{
    nlohmann::ordered_json json;
    json["frames"] = profile.run.size();
    nlohmann::ordered_json stages = nlohmann::ordered_json::object();
    for (int index = 0; index < kFrameStageCount; ++index)
    {
        const auto stage = static_cast<FrameStage>(index);
        const StageStatistics statistics = SummarizeStage(profile.run, stage);
        stages[StageKey(stage)] = {
            {"medianMs", statistics.medianMs}, {"p95Ms", statistics.p95Ms}, {"maxMs", statistics.maxMs}};
    }
    json["stages"] = std::move(stages);
    return json;
}

const char* StageLabel(FrameStage stage)
{
    return kStageNames[static_cast<std::size_t>(stage)].label;
}
