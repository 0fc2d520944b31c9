// audio_manager_test.cpp: the AudioManager's device lifetime, its volume and pitch clamps and the single current
// music track, on OpenAL's null output.
#include "resources/audio_manager.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

using AudioManagerTest = AudioFixture;

TEST_F(AudioManagerTest, IgnoresEveryCallWhileShutDownAndOpensTheDeviceAgainOnInit)
{
    const Sound sound = CacheSound("beep", WriteTone("beep.wav", 1.0f));  // a copy outlives the cache entry
    CacheMusic("song", WriteTone("song.wav", 1.0f));
    audio.PlayMusicTrackById("song", true, 1.0f, false);
    ASSERT_EQ(audio.CurrentTrackId(), "song");
    resources().UnloadSoundById("beep");
    resources().UnloadMusicById("song");

    // Shutdown is called twice to check that a second call on an already closed device does
    // nothing harmful.
    audio.Shutdown();
    audio.Shutdown();
    EXPECT_FALSE(audio.IsInitialized());
    EXPECT_FALSE(IsAudioDeviceReady());
    EXPECT_EQ(audio.CurrentTrackId(), "");
    // Every call from here to StopMusic runs while shut down; the checks that follow expect none
    // of them to reopen the device, set a current track or start the copied sound.
    audio.SetMasterVolume(0.5f);
    audio.PlaySoundById("beep", 1.0f, 1.0f);
    audio.PlayMusicTrackById("song", true, 1.0f, true);
    audio.StopMusic();
    EXPECT_EQ(audio.CurrentTrackId(), "");
    EXPECT_FALSE(IsSoundPlaying(sound));

    // Init after Shutdown must open the device again, not just set the flag, so both the manager
    // and the device report ready.
    audio.Init();
    EXPECT_TRUE(audio.IsInitialized());
    EXPECT_TRUE(IsAudioDeviceReady());
}

TEST_F(AudioManagerTest, AdoptsADeviceOpenedElsewhereAndClosesItOnShutdown)
{
    // Closing the manager's own device first lets InitAudioDevice open one the manager did not
    // create, which Init must then accept as its own.
    audio.Shutdown();
    InitAudioDevice();
    audio.Init();
    EXPECT_TRUE(audio.IsInitialized());
    audio.Shutdown();
    EXPECT_FALSE(IsAudioDeviceReady());
    // Re-initializing leaves the manager ready, as it was when the test began.
    audio.Init();
}

TEST_F(AudioManagerTest, ClampsSoundVolumeAndPitchBeforePlaying)
{
    const Sound& sound = CacheSound("beep", WriteTone("beep.wav", 1.0f));
    struct Case
    {
        const char* label;
        float volume, pitch, heardVolume, heardPitch;
    };
    // Volume is expected to be clamped to 0..1 and pitch to 0.1..3, so 5.0 becomes 1.0, pitch 0.0
    // becomes 0.1, -1.0 becomes 0.0 and 10.0 becomes 3.0; the bounds case checks that the limits
    // themselves pass through unchanged.
    const Case cases[] = {{"in range", 0.3f, 1.5f, 0.3f, 1.5f},
                          {"too loud, pitch zero", 5.0f, 0.0f, 1.0f, 0.1f},
                          {"negative volume, pitch too high", -1.0f, 10.0f, 0.0f, 3.0f},
                          {"bounds", 1.0f, 0.1f, 1.0f, 0.1f}};
    for (const auto& c : cases)
    {
        // Stopping first means IsSoundPlaying can only be true if this case's call started the
        // sound.
        StopSound(sound);
        audio.PlaySoundById("beep", c.volume, c.pitch);
        EXPECT_TRUE(IsSoundPlaying(sound)) << c.label;
        EXPECT_FLOAT_EQ(GetSoundVolume(sound), c.heardVolume) << c.label;
        EXPECT_FLOAT_EQ(GetSoundPitch(sound), c.heardPitch) << c.label;
    }
    // An unknown id must be ignored rather than loaded, so the cache still lacks it afterwards.
    audio.PlaySoundById("not cached", 1.0f, 1.0f);
    EXPECT_FALSE(resources().HasSound("not cached"));
}

TEST_F(AudioManagerTest, RepeatedRequestUpdatesVolumeAndLoopingWithoutRewinding)
{
    Music& music = CacheMusic("song", WriteTone("song.wav", 4.0f));
    // The requested volume 5.0 is expected to be clamped to 1.0, the same upper limit that sounds
    // use.
    audio.PlayMusicTrackById("song", true, 5.0f, false);
    EXPECT_FLOAT_EQ(GetMusicVolume(music), 1.0f);
    // The stream is pumped until more than 0.3 s has played, giving the later checks a known
    // position to compare against.
    ASSERT_TRUE(WaitFor([&] { return GetMusicTimePlayed(music) > 0.3f; }, [&] { UpdateMusicStream(music); }));

    // The same id with restart false only changes volume and looping on the playing stream.
    audio.PlayMusicTrackById("song", false, 0.25f, false);
    EXPECT_FLOAT_EQ(GetMusicVolume(music), 0.25f);
    EXPECT_FALSE(music.looping) << "the flag is written into the cached handle";
    EXPECT_GT(GetMusicTimePlayed(music), 0.3f) << "the track must not jump back";

    // Restart true rewinds even though the track is already current.
    audio.PlayMusicTrackById("song", true, 0.25f, true);
    EXPECT_TRUE(IsMusicStreamPlaying(music));
    EXPECT_LT(GetMusicTimePlayed(music), 0.3f) << "restart starts the track from its beginning";
}

TEST_F(AudioManagerTest, KeepsOneCurrentTrack)
{
    const Music& first = CacheMusic("first", WriteTone("first.wav", 2.0f));
    const Music& second = CacheMusic("second", WriteTone("second.wav", 2.0f));
    audio.PlayMusicTrackById("first", true, 1.0f, false);
    ASSERT_TRUE(IsMusicStreamPlaying(first));

    // Without a fade duration, switching tracks stops the previous one at once.
    audio.PlayMusicTrackById("second", true, 1.0f, false);
    EXPECT_FALSE(IsMusicStreamPlaying(first));
    EXPECT_TRUE(IsMusicStreamPlaying(second));
    EXPECT_EQ(audio.CurrentTrackId(), "second");

    // An id missing from the cache leaves the current track and its playback untouched.
    audio.PlayMusicTrackById("not cached", true, 1.0f, false);
    EXPECT_EQ(audio.CurrentTrackId(), "second");
    EXPECT_TRUE(IsMusicStreamPlaying(second));
}

TEST_F(AudioManagerTest, ACrossFadeTakesTheOldTrackOutWhileTheNewOneComesIn)
{
    const Music& first = CacheMusic("first", WriteTone("first.wav", 2.0f));
    const Music& second = CacheMusic("second", WriteTone("second.wav", 2.0f));
    audio.PlayMusicTrackById("first", true, 0.8f, false);
    // The fifth argument is a 0.5 s fade: the old track keeps playing as the fading track while
    // the new one starts silent.
    audio.PlayMusicTrackById("second", true, 0.6f, false, 0.5f);
    EXPECT_EQ(audio.CurrentTrackId(), "second");
    EXPECT_EQ(audio.FadingTrackId(), "first");
    EXPECT_TRUE(IsMusicStreamPlaying(first));
    EXPECT_FLOAT_EQ(GetMusicVolume(second), 0.0f);

    // 0.125 of 0.5 s is a quarter of the fade.
    audio.AdvanceMusicFade(0.125f);
    audio.PlayMusicTrackById("second", true, 0.6f, false, 0.5f); // as the audio system asks every frame
    EXPECT_FLOAT_EQ(GetMusicVolume(first), 0.6f);  // 0.8 x 3/4
    EXPECT_FLOAT_EQ(GetMusicVolume(second), 0.15f); // 0.6 x 1/4

    // Advancing past the end (0.625 > 0.5 s) finishes the fade: the old track stops and the new
    // one reaches its full 0.6.
    audio.AdvanceMusicFade(0.5f);
    EXPECT_FALSE(IsMusicStreamPlaying(first));
    EXPECT_EQ(audio.FadingTrackId(), "");
    EXPECT_FLOAT_EQ(GetMusicVolume(second), 0.6f);
    EXPECT_TRUE(IsMusicStreamPlaying(second));
}

TEST_F(AudioManagerTest, StopMusicEndsTheCurrentTrackAndALaterRequestStartsItAgain)
{
    const Music& music = CacheMusic("song", WriteTone("song.wav", 2.0f));
    // StopMusic with no current track is expected to do nothing.
    audio.StopMusic();
    EXPECT_EQ(audio.CurrentTrackId(), "");

    audio.PlayMusicTrackById("song", true, 1.0f, false);
    audio.StopMusic();
    EXPECT_FALSE(IsMusicStreamPlaying(music));
    EXPECT_EQ(audio.CurrentTrackId(), "");

    // After StopMusic a request with restart false starts the track, since it is no longer
    // current.
    audio.PlayMusicTrackById("song", true, 1.0f, false);
    EXPECT_TRUE(IsMusicStreamPlaying(music));
    EXPECT_EQ(audio.CurrentTrackId(), "song");
}

TEST_F(AudioManagerTest, AnUndecodableTrackStillBecomesCurrent)
{
    // The file holds plain text, so it cannot decode as an Ogg Vorbis stream.
    std::ofstream(scratch / "broken.ogg") << "no vorbis here";
    CacheMusic("broken", (scratch / "broken.ogg").string());
    // The id becomes current even though its stream has nothing to play.
    audio.PlayMusicTrackById("broken", true, 1.0f, false);
    EXPECT_EQ(audio.CurrentTrackId(), "broken");
}
