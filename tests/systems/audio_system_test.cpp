// audio_system_test.cpp: AudioSystem on OpenAL's null output: the device gate, the music request, the dash sound on
// the rising edge, the footstep cadence and the lazy loads that never cache a missing file.
#include "ecs/components.h"
#include "support/audio_fixture.h"
#include "support/wave_output.h"
#include "systems/audio_system.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Fixture whose helpers each build one entity carrying a single kind of audio component, so every
// test drives exactly the branch it names through one shared registry.
class AudioSystemTest : public AudioFixture
{
  protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // Every id the helpers and tests load is handed to ReleaseAfterTest here; the one
        // exception is the "disabled" track, which its own test registers.
        ReleaseAfterTest("song");
        ReleaseAfterTest("other");
        ReleaseAfterTest("whoosh");
        ReleaseAfterTest("step");
    }

    // Runs one frame and tells whether it started the sound: the sound is silenced before the frame, so it plays
    // afterwards only if the frame played it.
    bool FramePlays(const std::string& soundId, float dt = 1.0f / 60.0f)
    {
        // On the first frame the sound is not loaded yet, so there is nothing to stop; afterwards
        // stopping it means a sound still audible from an earlier frame cannot count as a new
        // play.
        if (const Sound* sound = resources().GetSound(soundId)) StopSound(*sound);
        AudioSystem(registry, dt);
        // Looked up again because the frame may have loaded the sound lazily just now.
        const Sound* sound = resources().GetSound(soundId);
        // A null sound means the file could not be loaded, which counts as not played.
        return sound != nullptr && IsSoundPlaying(*sound);
    }

    // Only the id, the path and the enabled flag are set; volume, loop and restartRequested keep
    // the component's defaults until a test changes them.
    ecs::Entity AddMusic(const std::string& id, const std::string& path, bool enabled = true)
    {
        const ecs::Entity entity = registry.create();
        auto& music = registry.emplace<AudioMusicComponent>(entity);
        music.trackId = id;
        music.path = path;
        music.enabled = enabled;
        return entity;
    }

    // Volume 0.8 and pitch 1.25 are the values the dash test later reads back from the loaded
    // sound; timeRemaining stays at its default, so no dash is under way yet.
    ecs::Entity AddDasher(const std::string& path)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<DashComponent>(entity);
        auto& sfx = registry.emplace<AudioDashSfxComponent>(entity);
        sfx.soundId = "whoosh";
        sfx.path = path;
        sfx.volume = 0.8f;
        sfx.pitch = 1.25f;
        return entity;
    }

    // The state starts at Walk so a step is due on the first frame; the timer keeps its default.
    ecs::Entity AddWalker(const std::string& path, float interval)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<CharacterStateComponent>(entity).state = CharacterState::Walk;
        auto& steps = registry.emplace<AudioFootstepSfxComponent>(entity);
        steps.soundId = "step";
        steps.path = path;
        steps.interval = interval;
        return entity;
    }

    ecs::Registry registry;
};
} // namespace

TEST_F(AudioSystemTest, DoesNothingWithoutAnOpenDevice)
{
    const auto path = WriteTone("song.wav", 1.0f);
    AddMusic("song", path);
    const ecs::Entity walker = AddWalker(WriteTone("step.wav", 0.1f), 0.3f);
    registry.get<AudioFootstepSfxComponent>(walker).timer = 0.2f;
    const ecs::Entity dasher = AddDasher(WriteTone("whoosh.wav", 0.1f));
    registry.get<DashComponent>(dasher).timeRemaining = 0.1f;

    // The device is closed for exactly one frame, and Init reopens it so the rest of the test runs
    // with a device again.
    audio.Shutdown();
    AudioSystem(registry, 1.0f / 60.0f);
    audio.Init();

    // Although every component had a pending request (music enabled, footstep timer running, dash
    // active), the frame touched none of them: nothing is loaded, the timer still reads 0.2 and
    // wasDashing stays false.
    EXPECT_FALSE(resources().HasMusic("song"));
    EXPECT_FALSE(resources().HasSound("step"));
    EXPECT_FLOAT_EQ(registry.get<AudioFootstepSfxComponent>(walker).timer, 0.2f);
    EXPECT_FALSE(registry.get<AudioDashSfxComponent>(dasher).wasDashing);
}

TEST_F(AudioSystemTest, ServesOnlyTheFirstEnabledMusicComponent)
{
    const auto path = WriteTone("song.wav", 2.0f);
    AddMusic("song", path);
    AddMusic("other", path);
    // The enabled flags passed here are overwritten below in view order, so the values given at
    // creation do not matter.
    AddMusic("disabled", path, false);
    // The view decides which component comes first; read its order rather than assume one.
    const auto order = registry.view<AudioMusicComponent>().entities();
    // After this the first component the view yields is disabled and the next two are enabled, so
    // the second one is the first enabled component.
    registry.get<AudioMusicComponent>(order[0]).enabled = false;
    registry.get<AudioMusicComponent>(order[1]).enabled = true;
    registry.get<AudioMusicComponent>(order[2]).enabled = true;
    const std::string expected = registry.get<AudioMusicComponent>(order[1]).trackId;
    const std::string skipped = registry.get<AudioMusicComponent>(order[2]).trackId;
    // The track that ends up expected may be the "disabled" one, so it must be released too.
    ReleaseAfterTest("disabled");

    AudioSystem(registry, 1.0f / 60.0f);
    EXPECT_EQ(audio.CurrentTrackId(), expected);
    ASSERT_NE(resources().GetMusic(expected), nullptr);
    EXPECT_TRUE(IsMusicStreamPlaying(*resources().GetMusic(expected)));
    // The third component is enabled as well, yet its track was never loaded, which shows only one
    // music component is served.
    EXPECT_FALSE(resources().HasMusic(skipped));
}

TEST_F(AudioSystemTest, AMissingTrackIsNotReplacedNotCachedAndTriedAgainEachFrame)
{
    // The path lies inside scratch, but no file is written there until later in the test.
    const auto late = (scratch / "late.wav").string();
    AddMusic("song", late);
    AddMusic("other", WriteTone("other.wav", 1.0f));
    // Whatever the view order, these lines leave the missing file on the first component; the
    // second takes over the first's old path, which is the existing tone when "other" came first
    // and the missing file otherwise.
    const auto order = registry.view<AudioMusicComponent>().entities();
    auto& first = registry.get<AudioMusicComponent>(order[0]);
    registry.get<AudioMusicComponent>(order[1]).path = first.path;
    first.path = late;

    // Two frames show the failure repeats rather than being remembered as settled.
    AudioSystem(registry, 1.0f / 60.0f);
    AudioSystem(registry, 1.0f / 60.0f);
    // No track becomes current: the second enabled component is not used in place of the missing
    // one.
    EXPECT_EQ(audio.CurrentTrackId(), "");
    EXPECT_FALSE(resources().HasMusic(first.trackId)) << "a missing file is never cached";
    EXPECT_FALSE(resources().HasMusic(registry.get<AudioMusicComponent>(order[1]).trackId));

    // Once the file exists, the next frame loads it, which proves the earlier failures were not
    // cached.
    WriteTone("late.wav", 1.0f);
    AudioSystem(registry, 1.0f / 60.0f);
    EXPECT_EQ(audio.CurrentTrackId(), first.trackId);
    EXPECT_TRUE(IsMusicStreamPlaying(*resources().GetMusic(first.trackId)));
}

TEST_F(AudioSystemTest, RestartRequestIsServedOnceAndSettingsFollowTheComponent)
{
    const ecs::Entity entity = AddMusic("song", WriteTone("song.wav", 3.0f));
    AudioSystem(registry, 1.0f / 60.0f);
    const Music& music = *resources().GetMusic("song");
    // Frames of 0.005 s are run until more than 0.3 s of the 3 s tone has played, giving a restart
    // something measurable to rewind.
    ASSERT_TRUE(WaitFor([&] { return GetMusicTimePlayed(music) > 0.3f; }, [&] { AudioSystem(registry, 0.005f); }));

    auto& component = registry.get<AudioMusicComponent>(entity);
    component.volume = 0.3f;
    component.loop = false;
    component.restartRequested = true;
    // A single frame has to apply the new volume and loop setting, serve the restart and clear the
    // request.
    AudioSystem(registry, 1.0f / 60.0f);
    EXPECT_FALSE(component.restartRequested);
    // Play time dropping back under 0.3 s shows the stream started over from the beginning.
    EXPECT_LT(GetMusicTimePlayed(music), 0.3f);
    EXPECT_FLOAT_EQ(GetMusicVolume(music), 0.3f);
    EXPECT_FALSE(music.looping);
}

TEST_F(AudioSystemTest, ATrackThatEndsStartsOverOnTheNextFrame)
{
    // The tone lasts only 0.25 s and does not loop, so the stream ends within a short wait.
    const ecs::Entity entity = AddMusic("song", WriteTone("song.wav", 0.25f));
    registry.get<AudioMusicComponent>(entity).loop = false;
    AudioSystem(registry, 1.0f / 60.0f);
    const Music& music = *resources().GetMusic("song");
    ASSERT_TRUE(IsMusicStreamPlaying(music));

    const bool ended = WaitFor([&] { return !IsMusicStreamPlaying(music); }, [&] { AudioSystem(registry, 0.005f); });
    ASSERT_TRUE(ended) << "the stream update stops a track that does not loop";
    // Since the component is still enabled, the frame after the stream stopped plays it again.
    AudioSystem(registry, 1.0f / 60.0f);
    EXPECT_TRUE(IsMusicStreamPlaying(music)) << "the enabled component requests it again";
}

TEST_F(AudioSystemTest, DashSoundPlaysOnceAtTheStartOfEachDash)
{
    const ecs::Entity dasher = AddDasher(WriteTone("whoosh.wav", 1.0f));
    auto& dash = registry.get<DashComponent>(dasher);
    // Shift held throughout: a dash, its cooldown, the next dash, a third one straight after the cooldown.
    const float timeRemaining[] = {0.0f, 0.14f, 0.12f, 0.05f, 0.0f, 0.0f, 0.14f, 0.02f, 0.0f, 0.14f, 0.1f};
    std::vector<int> played;
    for (int frame = 0; frame < static_cast<int>(std::size(timeRemaining)); ++frame)
    {
        dash.timeRemaining = timeRemaining[frame];
        // The tone lasts 1 s, so it is only because FramePlays stops it first that a continuing
        // dash frame reads as silent.
        if (FramePlays("whoosh")) played.push_back(frame);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 6, 9}));
    const Sound& sound = *resources().GetSound("whoosh");
    EXPECT_FLOAT_EQ(GetSoundVolume(sound), 0.8f);
    EXPECT_FLOAT_EQ(GetSoundPitch(sound), 1.25f);
}

TEST_F(AudioSystemTest, EnablingTheDashSoundMidDashWaitsForTheNextDash)
{
    const ecs::Entity dasher = AddDasher(WriteTone("whoosh.wav", 1.0f));
    auto& dash = registry.get<DashComponent>(dasher);
    auto& sfx = registry.get<AudioDashSfxComponent>(dasher);
    sfx.enabled = false;
    // The frame with the sound disabled still marks the dash as begun, so re-enabling it at 0.1 s
    // is not a rising edge.
    dash.timeRemaining = 0.14f;
    EXPECT_FALSE(FramePlays("whoosh"));
    sfx.enabled = true;
    dash.timeRemaining = 0.1f;
    EXPECT_FALSE(FramePlays("whoosh"));
    // A frame with no time left ends the dash, and only the fresh 0.14 s after it plays.
    dash.timeRemaining = 0.0f;
    EXPECT_FALSE(FramePlays("whoosh"));
    dash.timeRemaining = 0.14f;
    EXPECT_TRUE(FramePlays("whoosh"));
}

TEST_F(AudioSystemTest, FootstepsFollowTheIntervalInWholeFrames)
{
    struct Case
    {
        const char* label;
        float interval, dt;
        std::vector<int> steps;
    };
    // At 60 fps, 0.3 s is 18 frames, so the steps fall at 0, 18, 36 and 54. An interval of 0 is
    // raised to 0.05 s, which at 0.02 s per frame is 2.5 frames and rounds up to a step every 3
    // frames. With 0.1 s at 0.04 s the same 2.5 applies, and because the 0.02 s overshoot is not
    // carried into the next step, every gap stays at 3 frames.
    const Case cases[] = {{"0.3 s at 60 fps", 0.3f, 1.0f / 60.0f, {0, 18, 36, 54}},
                          {"interval 0 uses the 0.05 s floor", 0.0f, 0.02f, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}},
                          {"overshoot is dropped", 0.1f, 0.04f, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}}};
    const auto path = WriteTone("step.wav", 1.0f);
    for (const auto& c : cases)
    {
        // Clearing the registry gives each case a fresh walker whose timer starts at its default,
        // so each case steps on frame 0.
        registry.clear();
        AddWalker(path, c.interval);
        std::vector<int> steps;
        // The loop stops once the expected number of steps has been seen, or at 60 frames if they
        // never come.
        for (int frame = 0; frame < 60 && steps.size() < c.steps.size(); ++frame)
            if (FramePlays("step", c.dt)) steps.push_back(frame);
        EXPECT_EQ(steps, c.steps) << c.label;
    }
}

TEST_F(AudioSystemTest, AnyFrameNotWalkingRestartsTheCadence)
{
    const ecs::Entity walker = AddWalker(WriteTone("step.wav", 1.0f), 0.3f);
    auto& state = registry.get<CharacterStateComponent>(walker).state;
    // The first walking frame steps straight away.
    EXPECT_TRUE(FramePlays("step"));
    for (const CharacterState pause : {CharacterState::Idle, CharacterState::Dash})
    {
        // At 0.3 s intervals, the second walking frame is not due yet.
        EXPECT_FALSE(FramePlays("step"));
        state = pause;
        // A single frame spent in Idle, and later in Dash, is enough to reset the cadence.
        EXPECT_FALSE(FramePlays("step")) << static_cast<int>(pause);
        state = CharacterState::Walk;
        EXPECT_TRUE(FramePlays("step")) << "walking on after a pause steps at once";
    }
}

TEST_F(AudioSystemTest, AMissingFootstepFileKeepsTheCadenceAndIsTriedAtEachDueStep)
{
    const auto late = (scratch / "step.wav").string();
    const ecs::Entity walker = AddWalker(late, 0.3f);
    // The file does not exist yet, yet the timer is still set to the full 0.3 s interval, so a
    // missing file does not speed up the cadence.
    AudioSystem(registry, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(registry.get<AudioFootstepSfxComponent>(walker).timer, 0.3f);
    EXPECT_FALSE(resources().HasSound("step"));

    WriteTone("step.wav", 1.0f);
    // With 1/60 s frames, frames 1 to 17 add up to less than 0.3 s, so even with the file now
    // present nothing is due.
    for (int frame = 1; frame < 18; ++frame) EXPECT_FALSE(FramePlays("step")) << frame;
    EXPECT_TRUE(FramePlays("step")) << "the next due step finds the file";
}

TEST(AudioSystemDetail, EmptyIdsAndPathsAreNeverLoaded)
{
    // This test has no fixture, so it brings up a headless window itself, and only if none is
    // ready yet.
    SetHeadlessMode(true);
    if (!IsWindowReady()) InitWindow(64, 64, "audio tests");
    ResourceManager& resources = ResourceManager::Instance();
    // Pointing at a real asset file means only the empty id or the empty path can be what stops
    // the load.
    const std::string dash = std::string(GLOAMREACH_SOURCE_DIR) + "/assets/audio/dash.wav";
    EXPECT_FALSE(audio_system_detail::EnsureSoundLoaded(resources, "", dash));
    EXPECT_FALSE(resources.HasSound(""));
    EXPECT_FALSE(audio_system_detail::EnsureSoundLoaded(resources, "empty path", ""));
    EXPECT_FALSE(audio_system_detail::EnsureMusicLoaded(resources, "", dash));
    EXPECT_FALSE(resources.HasMusic(""));
    EXPECT_FALSE(audio_system_detail::EnsureMusicLoaded(resources, "empty path", ""));
    EXPECT_FALSE(resources.HasSound("empty path"));
    EXPECT_FALSE(resources.HasMusic("empty path"));
}

// Runs only as the child of the wave-output test below, with OpenAL writing its mix to a file: a stretch of quiet
// frames, then one dash of the game's own whoosh, then the close that completes the file.
TEST_F(AudioSystemTest, DISABLED_MixOneDashIntoTheWaveOutput)
{
    const ecs::Entity dasher = AddDasher(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/audio/dash.wav");
    auto& dash = registry.get<DashComponent>(dasher);
    // Every frame advances 0.01 s, sleeps the same amount so the output device mixes in real time,
    // and counts the dash down as the game would.
    const auto runFrames = [&](int count) {
        for (int frame = 0; frame < count; ++frame)
        {
            AudioSystem(registry, 0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dash.timeRemaining = std::max(0.0f, dash.timeRemaining - 0.01f);
        }
    };
    // 40 quiet frames come to about 0.4 s of silence before the dash.
    runFrames(40);
    // Going from zero to 0.14 s is the rising edge that starts the whoosh.
    dash.timeRemaining = 0.14f;
    runFrames(60);
    audio.Shutdown();
}

TEST(AudioSystemOutput, ADashIsAudibleInTheMixedOutput)
{
    // The process id in the directory name keeps concurrent runs from writing into the same
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("gloamreach_mix_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The disabled test runs in a child process, and its exit status, log and recorded wave come
    // back here.
    const auto child = wave_output::RecordChildTest(dir, "AudioSystemTest.DISABLED_MixOneDashIntoTheWaveOutput");
    ASSERT_EQ(child.exitStatus, 0) << "the child run failed:\n" << child.log;

    const wav_file::Recording& recording = child.recording;
    ASSERT_EQ(recording.channels, 2);
    ASSERT_EQ(recording.sampleRate, 22050);
    // A sample counts as loud above 1000 of a 32767 full scale, which lets low-level noise through
    // as quiet.
    const auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) > 1000; };
    const auto first = std::find_if(recording.samples.begin(), recording.samples.end(), loud);
    ASSERT_NE(first, recording.samples.end()) << "the dash left no sound in the mix";
    // Samples are interleaved stereo, so halving the index gives the frame; for example, index
    // 8820 is frame 4410, or 0.2 s at 22050 Hz.
    const double onset = static_cast<double>(first - recording.samples.begin()) / 2.0 / recording.sampleRate;
    // The 0.2 s threshold leaves margin under the roughly 0.4 s of quiet frames for timing jitter.
    EXPECT_GT(onset, 0.2) << "the quiet frames before the dash must stay silent";
    // The peak is searched only from the first loud sample on, where the dash's sound is.
    const auto peak = std::abs(static_cast<int>(
        *std::max_element(first, recording.samples.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); })));
    // 32767 / 5 is 6553, a fifth of full scale.
    EXPECT_GT(peak, 32767 / 5) << "the whoosh at volume 0.8 is clearly heard";
    std::filesystem::remove_all(dir);
}
