// Clip playback: frame timing with carried-over time, looping and stopping, restarts, strips and clamping.
#include "systems/animation_system.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Three adjacent 10 by 12 cells in a sheet's top row; distinct rectangles let a test tell from
// Sprite().sourceRect which frame is shown.
constexpr Rectangle kFrameA{0, 0, 10, 12};
constexpr Rectangle kFrameB{10, 0, 10, 12};
constexpr Rectangle kFrameC{20, 0, 10, 12};

// Explicit frames of 0.1 s each, so one full pass takes 0.3 s; the clip loops unless told
// otherwise.
AnimationClip ThreeFrames(const std::string& name, bool loop = true)
{
    AnimationClip clip;
    clip.name = name;
    clip.frames = {kFrameA, kFrameB, kFrameC};
    clip.frameDurations = {0.1f, 0.1f, 0.1f};
    clip.frameCount = 3;
    clip.loop = loop;
    return clip;
}

// A clip described by a first frame and a step instead of a frame list; it sets no frameDurations,
// so its timing comes from framesPerSecond.
AnimationClip Strip(const std::string& name, Rectangle first, Vector2 step, int count)
{
    AnimationClip clip;
    clip.name = name;
    clip.firstFrame = first;
    clip.frameStep = step;
    clip.frameCount = count;
    return clip;
}

class AnimationSystemTest : public testing::Test
{
  protected:
    // Each test gets one entity that carries both components the system reads and writes.
    AnimationSystemTest()
    {
        entity = registry.create();
        registry.emplace<SpriteComponent>(entity);
        registry.emplace<AnimationComponent>(entity);
    }

    AnimationComponent& Animation()
    {
        return registry.get<AnimationComponent>(entity);
    }
    SpriteComponent& Sprite()
    {
        return registry.get<SpriteComponent>(entity);
    }

    // Replaces only the clip list and the request; activeClip, frameIndex and the timer keep their
    // values, which is why several loops below clear them between cases.
    void Play(std::vector<AnimationClip> clips, const std::string& requested)
    {
        Animation().clips = std::move(clips);
        Animation().requestedClip = requested;
    }

    ecs::Registry registry;
    ecs::Entity entity;
};
} // namespace

TEST_F(AnimationSystemTest, LoopingClipCarriesTheRemainderOver)
{
    Play({ThreeFrames("Walk")}, "Walk");
    // 0.25 s passes frames 0 and 1 at 0.1 s each and leaves 0.05 s on frame 2.
    AnimationSystem(registry, 0.25f);
    EXPECT_EQ(Animation().frameIndex, 2);
    EXPECT_NEAR(Animation().frameTimer, 0.05f, 1e-5f);
    EXPECT_EQ(Sprite().sourceRect, kFrameC);
    EXPECT_EQ(Animation().activeClip, "Walk");

    // The carried 0.05 s plus 0.05 s completes frame 2 and wraps to frame 0.
    AnimationSystem(registry, 0.05f);
    EXPECT_EQ(Animation().frameIndex, 0);
    EXPECT_TRUE(Animation().playing);
    EXPECT_EQ(Sprite().sourceRect, kFrameA);
}

TEST_F(AnimationSystemTest, NonLoopingClipStopsOnItsLastFrame)
{
    Play({ThreeFrames("Die", false)}, "Die");
    // 0.35 s overshoots the 0.3 s pass; a non-looping clip drops the excess, holds index 2 and
    // clears playing.
    AnimationSystem(registry, 0.35f);
    EXPECT_EQ(Animation().frameIndex, 2);
    EXPECT_EQ(Animation().frameTimer, 0.0f);
    EXPECT_FALSE(Animation().playing);
    EXPECT_EQ(Sprite().sourceRect, kFrameC);

    AnimationSystem(registry, 1.0f);
    EXPECT_EQ(Animation().frameIndex, 2) << "a stopped clip stays on its last frame";
}

TEST_F(AnimationSystemTest, OneLongUpdateWrapsSeveralTimes)
{
    Play({ThreeFrames("Walk")}, "Walk");
    // 0.75 = 0.3 + 0.3 + 0.15: two wraps, then 0.1 s finishes frame 0 and 0.05 s is carried into
    // frame 1.
    AnimationSystem(registry, 0.75f); // two and a half passes
    EXPECT_EQ(Animation().frameIndex, 1);
    EXPECT_NEAR(Animation().frameTimer, 0.05f, 1e-4f);
}

TEST_F(AnimationSystemTest, AStallOfAnyLengthEndsWithinOnePass)
{
    AnimationClip clip = ThreeFrames("Blink");
    clip.frameDurations = {0.001f, 0.001f, 0.001f};
    Play({clip}, "Blink");
    // At this size one frame's duration vanishes when subtracted from the timer; stepping frame by frame would
    // never end.
    AnimationSystem(registry, 1.0e6f);
    EXPECT_GE(Animation().frameTimer, 0.0f);
    EXPECT_LT(Animation().frameTimer, 0.001f);
    EXPECT_TRUE(Animation().playing);
}

TEST_F(AnimationSystemTest, AFrameAdvancesWhenTheTimerReachesItsDurationExactly)
{
    AnimationClip clip = ThreeFrames("Walk");
    clip.frameDurations = {0.25f, 0.5f, 0.25f};
    Play({clip}, "Walk");
    // Reaching the duration exactly ends the frame, leaving a remainder of zero.
    AnimationSystem(registry, 0.25f);
    EXPECT_EQ(Animation().frameIndex, 1);
    EXPECT_EQ(Animation().frameTimer, 0.0f);
    AnimationSystem(registry, 0.25f);
    EXPECT_EQ(Animation().frameIndex, 1) << "frame 1 lasts twice as long";
    AnimationSystem(registry, 0.25f);
    EXPECT_EQ(Animation().frameIndex, 2);
}

TEST_F(AnimationSystemTest, PlaybackSpeedScalesTime)
{
    // Scaled time is dt times speed: at speed 2, 0.05 s counts as 0.1 s (one frame) and 0.1 s as
    // 0.2 s (two frames); zero or negative speed, or negative dt, stays on frame 0.
    const struct
    {
        const char* label;
        float speed;
        float dt;
        int frame;
    } cases[] = {
        {"speed 1", 1.0f, 0.05f, 0},
        {"speed 2 halves each frame's time", 2.0f, 0.05f, 1},
        {"speed 2 over two frames", 2.0f, 0.1f, 2},
        {"speed 0 freezes", 0.0f, 1.0f, 0},
        {"negative speed freezes", -1.0f, 1.0f, 0},
        {"negative dt changes nothing", 1.0f, -1.0f, 0},
    };
    for (const auto& c : cases)
    {
        // Clearing activeClip turns the request into a change, so each case restarts Walk at frame
        // 0; the placeholder rect proves the sprite is rewritten.
        Play({ThreeFrames("Walk")}, "Walk");
        Animation().activeClip.clear();
        Animation().playbackSpeed = c.speed;
        Sprite().sourceRect = {99, 99, 99, 99};
        AnimationSystem(registry, c.dt);
        EXPECT_EQ(Animation().frameIndex, c.frame) << c.label;
        // Frozen or not, the sprite shows the current frame.
        EXPECT_EQ(Sprite().sourceRect, ThreeFrames("Walk").frames[static_cast<std::size_t>(c.frame)]) << c.label;
    }
}

TEST_F(AnimationSystemTest, ChangingTheRequestRestartsAtFrameZero)
{
    Play({ThreeFrames("Walk"), ThreeFrames("Run")}, "Walk");
    // 0.15 s lands on frame 1 with 0.05 s carried, a state that a restart would visibly undo.
    AnimationSystem(registry, 0.15f);
    ASSERT_EQ(Animation().frameIndex, 1);

    Animation().requestedClip = "Run";
    // A zero dt isolates the switch, so frame 0 and a zero timer come from the restart alone.
    AnimationSystem(registry, 0.0f);
    EXPECT_EQ(Animation().activeClip, "Run");
    EXPECT_EQ(Animation().frameIndex, 0);
    EXPECT_EQ(Animation().frameTimer, 0.0f);

    AnimationSystem(registry, 0.15f);
    Animation().requestedClip = "Run"; // the active clip again: nothing restarts
    AnimationSystem(registry, 0.0f);
    EXPECT_EQ(Animation().frameIndex, 1);
    EXPECT_NEAR(Animation().frameTimer, 0.05f, 1e-5f);
}

TEST_F(AnimationSystemTest, RestartRequestIsConsumed)
{
    Play({ThreeFrames("Walk")}, "Walk");
    AnimationSystem(registry, 0.15f);
    Animation().restartRequested = true;
    // The restart happens before the 0.05 s is applied, so that time counts on frame 0 rather than
    // being lost.
    AnimationSystem(registry, 0.05f);
    EXPECT_EQ(Animation().frameIndex, 0);
    EXPECT_NEAR(Animation().frameTimer, 0.05f, 1e-6f);
    EXPECT_FALSE(Animation().restartRequested);
}

TEST_F(AnimationSystemTest, RestartKeepsAStoppedClipStopped)
{
    Play({ThreeFrames("Die", false)}, "Die");
    AnimationSystem(registry, 0.35f);
    Animation().restartRequested = true;
    // The stopped Die clip returns to frame 0 but stays stopped, so the 0.2 s that would reach
    // frame 2 is not applied.
    AnimationSystem(registry, 0.2f);
    EXPECT_EQ(Animation().frameIndex, 0);
    EXPECT_FALSE(Animation().playing);
}

TEST_F(AnimationSystemTest, EmptyOrUnknownRequestPlaysTheFirstClipWithoutRestarting)
{
    for (const char* requested : {"", "Nope"})
    {
        Play({ThreeFrames("First"), ThreeFrames("Second")}, requested);
        Animation().activeClip.clear();
        Animation().frameIndex = 0;
        Animation().frameTimer = 0.0f;
        // The two 0.06 s updates sum to 0.12 s, past frame 0's 0.1 s; reaching frame 1 shows that
        // falling back to the first clip does not restart it on every update.
        AnimationSystem(registry, 0.06f);
        AnimationSystem(registry, 0.06f);
        EXPECT_EQ(Animation().activeClip, "First") << requested;
        EXPECT_EQ(Animation().frameIndex, 1) << "time accumulates across updates: " << requested;
    }
}

TEST_F(AnimationSystemTest, FrameIndexSetFromOutsideIsClampedBeforeAdvancing)
{
    Play({ThreeFrames("Walk", false)}, "Walk");
    Animation().activeClip = "Walk";
    // Index 10 on a three-frame clip is clamped to 2 first, and 0.05 s is too little for the
    // non-looping clip to finish that frame.
    Animation().frameIndex = 10;
    AnimationSystem(registry, 0.05f);
    EXPECT_EQ(Animation().frameIndex, 2);
    EXPECT_EQ(Sprite().sourceRect, kFrameC);

    // A negative index clamps to 0.
    Animation().frameIndex = -4;
    AnimationSystem(registry, 0.0f);
    EXPECT_EQ(Animation().frameIndex, 0);
}

TEST_F(AnimationSystemTest, StripFramesStepFromTheFirstFrame)
{
    // Frame 3 sits at first plus three steps; a zero step falls back to the frame's width along x,
    // giving 3 × 16 = 48, and the diagonal step gives (60, 54).
    const struct
    {
        const char* label;
        Vector2 step;
        Rectangle expected;
    } cases[] = {
        {"default step goes right", {0, 0}, {48, 0, 16, 16}},
        {"vertical step", {0, 16}, {0, 48, 16, 16}},
        {"diagonal step", {20, 18}, {60, 54, 16, 16}},
    };
    for (const auto& c : cases)
    {
        Play({Strip("Strip", {0, 0, 16, 16}, c.step, 4)}, "Strip");
        Animation().activeClip = "Strip";
        Animation().frameIndex = 3;
        AnimationSystem(registry, 0.0f);
        EXPECT_EQ(Sprite().sourceRect, c.expected) << c.label;
    }
}

TEST_F(AnimationSystemTest, StripWithoutSizeShowsTheWholeTexture)
{
    // A zero-width first frame makes the system write an all-zero source rect on every update,
    // replacing whatever was there.
    Play({Strip("Strip", {5, 5, 0, 16}, {0, 0}, 4)}, "Strip");
    for (int update = 0; update < 2; ++update)
    {
        Sprite().sourceRect = {1, 2, 3, 4};
        AnimationSystem(registry, 0.1f);
        EXPECT_EQ(Sprite().sourceRect, (Rectangle{0, 0, 0, 0})) << "update " << update;
    }
}

TEST_F(AnimationSystemTest, StripWithoutDurationsUsesItsFrameRate)
{
    Play({Strip("Strip", {0, 0, 16, 16}, {0, 0}, 4)}, "Strip"); // 12 frames per second
    // At 12 frames per second a frame lasts about 0.0833 s: 0.08 s falls short, and topping up to
    // just past 1/12 s reaches frame 1, one 16-pixel step to the right.
    AnimationSystem(registry, 0.08f);
    EXPECT_EQ(Animation().frameIndex, 0);
    AnimationSystem(registry, 1.0f / 12.0f - 0.08f + 1e-5f);
    EXPECT_EQ(Animation().frameIndex, 1);
    EXPECT_EQ(Sprite().sourceRect, (Rectangle{16, 0, 16, 16}));
}

TEST_F(AnimationSystemTest, FramesThatCannotElapseHoldWhileTheTimerGrows)
{
    AnimationClip zero = ThreeFrames("Zero");
    zero.frameDurations = {0.0f, 0.1f, 0.1f};
    AnimationClip noRate = Strip("NoRate", {0, 0, 16, 16}, {0, 0}, 4);
    noRate.framesPerSecond = 0.0f;
    // A zero duration, or a strip with no frame rate, gives a frame that never ends: after two 0.5
    // s updates the index stays 0 and the timer has summed to 1.0 s.
    for (const AnimationClip& clip : {zero, noRate})
    {
        Play({clip}, clip.name);
        Animation().activeClip.clear();
        AnimationSystem(registry, 0.5f);
        AnimationSystem(registry, 0.5f);
        EXPECT_EQ(Animation().frameIndex, 0) << clip.name;
        EXPECT_FLOAT_EQ(Animation().frameTimer, 1.0f) << clip.name;
    }
}

TEST_F(AnimationSystemTest, EntityWithoutClipsIsLeftAlone)
{
    // With no clips there is nothing to resolve, so the sprite, activeClip and timer all stay as
    // set.
    Animation().requestedClip = "Walk";
    Sprite().sourceRect = {1, 2, 3, 4};
    AnimationSystem(registry, 0.5f);
    EXPECT_EQ(Sprite().sourceRect, (Rectangle{1, 2, 3, 4}));
    EXPECT_TRUE(Animation().activeClip.empty());
    EXPECT_EQ(Animation().frameTimer, 0.0f);
}

TEST(AnimationSystemDetail, FindClipPrefersTheFirstOfAName)
{
    AnimationComponent animation;
    // An empty clip list gives null; among duplicate names the earlier entry wins, and a name
    // matching nothing falls back to the first clip.
    EXPECT_EQ(animation_system_detail::FindClip(animation, "Walk"), nullptr);
    animation.clips = {ThreeFrames("Idle"), ThreeFrames("Walk"), ThreeFrames("Walk")};
    EXPECT_EQ(animation_system_detail::FindClip(animation, "Walk"), &animation.clips[1]);
    EXPECT_EQ(animation_system_detail::FindClip(animation, "walk"), &animation.clips[0]) << "names are case-sensitive";
}
