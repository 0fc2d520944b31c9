// The fixed step's clock: how many steps each frame runs, whatever the frame time and however it was rounded.
#include "app/fixed_step.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace
{

struct Steps
{
    int steps = 0;
    int mostInOneFrame = 0;
};

Steps RunFrames(float frameTime, int frames)
{
    FixedStepClock clock;
    Steps run;
    for (int frame = 0; frame < frames; ++frame)
    {
        const int steps = TakeFixedSteps(clock, frameTime);
        run.steps += steps;
        run.mostInOneFrame = std::max(run.mostInOneFrame, steps);
    }
    return run;
}

} // namespace

// A minute of frames gives a minute of steps at any frame time; 60 frames a second, however --fixed-dt rounds 1/60,
// run exactly one step each, so the game at 60 frames a second moves as it always did.
TEST(FixedStep, AMinuteOfFramesIsAMinuteOfStepsAtAnyFrameTime)
{
    const struct
    {
        const char* name;
        float frameTime;
        int frames;
        int mostInOneFrame;
    } cases[] = {
        {"1/60", 1.0f / 60.0f, 3600, 1},
        {"0.0166667", 0.0166667f, 3600, 1},
        {"0.0166666", 0.0166666f, 3600, 1},
        {"1/120", 1.0f / 120.0f, 7200, 1},
        {"1/15", 1.0f / 15.0f, 900, 4},
        {"1/7", 1.0f / 7.0f, 420, 9},
        {"0.5", 0.5f, 120, 30},
    };
    for (const auto& c : cases)
    {
        const Steps run = RunFrames(c.frameTime, c.frames);
        EXPECT_NEAR(run.steps, 3600, 1) << c.name;
        EXPECT_EQ(run.mostInOneFrame, c.mostInOneFrame) << c.name;
    }
}

TEST(FixedStep, AFrameLongerThanASecondCountsAsOne)
{
    FixedStepClock clock;
    EXPECT_EQ(TakeFixedSteps(clock, 3600.0f), 60);
    EXPECT_EQ(TakeFixedSteps(clock, std::numeric_limits<float>::infinity()), 60);
    EXPECT_EQ(TakeFixedSteps(clock, 1.0f / 60.0f), 1) << "nothing of the long frames is carried";
}

TEST(FixedStep, NoStepsForAnEmptyOrBrokenFrameTime)
{
    for (const float frameTime : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        FixedStepClock clock;
        EXPECT_EQ(TakeFixedSteps(clock, frameTime), 0) << frameTime;
        EXPECT_EQ(TakeFixedSteps(clock, 1.0f / 60.0f), 1) << "after " << frameTime;
    }
}
