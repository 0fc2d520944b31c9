// The frame profile: the ring of recent frames the graph reads, and a run's median, 95th percentile and maximum.
#include "app/frame_profile.h"

#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// Later stages default to zero, so a test that cares about one stage passes only the stages up to
// it.
StageTimes Times(float inputAndSystems, float physics = 0.0f, float drawing = 0.0f, float presenting = 0.0f)
{
    return {inputAndSystems, physics, drawing, presenting};
}

} // namespace

TEST(FrameProfile, RecentFramesKeepTheLast240OldestFirst)
{
    FrameProfile profile;
    // Here 250 frames go into a 240-frame history. The first 10 are dropped, so index 0 holds the
    // frame recorded with 10 and index 239 the frame recorded with 249.
    for (int frame = 0; frame < 250; ++frame) RecordFrame(profile, Times(static_cast<float>(frame)));
    ASSERT_EQ(RecentFrameCount(profile), 240);
    EXPECT_EQ(RecentFrame(profile, 0)[0], 10.0f);
    EXPECT_EQ(RecentFrame(profile, 239)[0], 249.0f);
    EXPECT_TRUE(profile.run.empty()) << "a run is kept only when asked";
}

TEST(FrameProfile, FewerFramesThanTheHistoryStartAtTheFirst)
{
    FrameProfile profile;
    // Values start at 1, so an empty slot reading 0 could not pass for the first frame.
    for (int frame = 0; frame < 3; ++frame) RecordFrame(profile, Times(static_cast<float>(frame + 1)));
    ASSERT_EQ(RecentFrameCount(profile), 3);
    EXPECT_EQ(RecentFrame(profile, 0)[0], 1.0f);
    EXPECT_EQ(RecentFrame(profile, 2)[0], 3.0f);
}

TEST(FrameProfile, StatisticsAreMedianNearestRank95thPercentileAndMaximum)
{
    std::vector<StageTimes> hundred;
    // Descending order checks that SummarizeStage sorts. Physics carries the values while input
    // and systems stays zero.
    for (int value = 100; value >= 1; --value) hundred.push_back(Times(0.0f, static_cast<float>(value)));
    // With 100 values, the median averages the 50th and 51st values (50.5), and nearest rank puts
    // the 95th percentile on the 95th value. An odd count takes the middle value, and an empty
    // list gives all zeros.
    const std::tuple<const char*, std::vector<StageTimes>, StageStatistics> cases[] = {
        {"1 to 100, unsorted", hundred, {50.5f, 95.0f, 100.0f}},
        {"odd count", {Times(0, 3), Times(0, 1), Times(0, 2)}, {2.0f, 3.0f, 3.0f}},
        {"no frames", {}, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& [name, frames, expected] : cases)
    {
        const StageStatistics statistics = SummarizeStage(frames, FrameStage::Physics);
        EXPECT_FLOAT_EQ(statistics.medianMs, expected.medianMs) << name;
        EXPECT_FLOAT_EQ(statistics.p95Ms, expected.p95Ms) << name;
        EXPECT_FLOAT_EQ(statistics.maxMs, expected.maxMs) << name;
    }
    // Nineteen 1 ms frames and one 40 ms frame: nearest rank ceil(0.95 * 20) = 19 still lands on a
    // 1 ms frame, while the maximum catches the spike.
    std::vector<StageTimes> spike(19, Times(0, 1));
    spike.push_back(Times(0, 40));
    EXPECT_FLOAT_EQ(SummarizeStage(spike, FrameStage::Physics).p95Ms, 1.0f) << "one spike in 20 is past the 95th";
    EXPECT_FLOAT_EQ(SummarizeStage(spike, FrameStage::Physics).maxMs, 40.0f);
}

TEST(FrameProfile, JsonNamesEveryStageAndCountsTheFrames)
{
    FrameProfile profile;
    // Set before recording, so both frames are kept in the run that BuildProfileJson summarises.
    profile.keepRun = true;
    RecordFrame(profile, Times(1.0f, 2.0f, 3.0f, 4.0f));
    RecordFrame(profile, Times(3.0f, 2.0f, 5.0f, 4.0f));
    const nlohmann::ordered_json json = BuildProfileJson(profile);
    EXPECT_EQ(json["frames"], 2);
    // With two frames a stage's median is their mean; for example, drawing gives (3 + 5) / 2 = 4.
    const std::pair<const char*, float> medians[] = {
        {"inputAndSystems", 2.0f}, {"physics", 2.0f}, {"drawing", 4.0f}, {"presenting", 4.0f}};
    for (const auto& [stage, median] : medians)
    {
        ASSERT_TRUE(json["stages"].contains(stage)) << stage;
        EXPECT_FLOAT_EQ(json["stages"][stage]["medianMs"].get<float>(), median) << stage;
        EXPECT_TRUE(json["stages"][stage].contains("p95Ms")) << stage;
        EXPECT_TRUE(json["stages"][stage].contains("maxMs")) << stage;
    }
    EXPECT_FLOAT_EQ(json["stages"]["drawing"]["maxMs"].get<float>(), 5.0f);
}

TEST(FrameProfile, JsonGivesTheMedianDrawCallsAndWholeFrameTimesAfterTheFirst)
{
    FrameProfile profile;
    profile.keepRun = true;
    // The third argument is the frame's draw call count. Sorted, the counts are 20, 30, 40 and 50,
    // so the median is (30 + 40) / 2 = 35.
    RecordFrame(profile, Times(1.0f, 2.0f, 3.0f, 40.0f), 30);
    RecordFrame(profile, Times(3.0f, 2.0f, 5.0f, 4.0f), 50);
    RecordFrame(profile, Times(1.0f, 1.0f, 1.0f, 1.0f), 40);
    RecordFrame(profile, Times(2.0f, 1.0f, 2.0f, 1.0f), 20);
    const nlohmann::ordered_json json = BuildProfileJson(profile);
    EXPECT_FLOAT_EQ(json["drawCalls"].get<float>(), 35.0f);
    // The first frame's whole time is its stages summed, 1 + 2 + 3 + 40 = 46. That frame is then
    // left out of the frame statistics.
    EXPECT_FLOAT_EQ(json["firstFrameMs"].get<float>(), 46.0f);
    EXPECT_FLOAT_EQ(json["frame"]["medianMs"].get<float>(), 6.0f) << "frames of 14, 4 and 6 ms after the first";
    EXPECT_FLOAT_EQ(json["frame"]["maxMs"].get<float>(), 14.0f);
    // Draw counts are also kept per recent frame, with the oldest at index 0.
    EXPECT_EQ(RecentDrawCalls(profile, 0), 30);
    EXPECT_EQ(RecentDrawCalls(profile, 3), 20);
}
