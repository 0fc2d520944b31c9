/*
 * Tests the ResourceManager singleton's texture, sound and music caches, which are keyed by string
 * id. A global environment opens a headless window and audio device once for the whole program,
 * and releases every cached handle before closing them. Each fixture test empties all caches and
 * reloads the fallback texture from a path relative to the working directory. Its images are
 * written into a per-process scratch folder. Error tests compare exact runtime_error messages
 * through MessageOf, and a death test uses a fresh child process to watch the manager's first
 * construction fail when the fallback file cannot be found.
 */
#include "platform/audio.h"
#include "platform/core.h"
#include "resources/resource_manager.h"
#include "support/null_audio_output.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// Textures need a renderer and sounds an audio device; both run headless here (SDL dummy, OpenAL null).
class HeadlessDevices : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "resource tests");
        InitAudioDevice();
    }
    void TearDown() override
    {
        ResourceManager::Instance().UnloadAll(); // before the devices that own the handles close
        CloseAudioDevice();
        CloseWindow();
    }
};

// Registering during static initialisation hands the environment to gtest, which owns and deletes
// it; kDevices exists only so the call has a place to run.
const auto* const kDevices = ::testing::AddGlobalTestEnvironment(new HeadlessDevices);

// Runs action and returns the what() text of a std::runtime_error it throws, or a fixed marker
// when nothing is thrown, so a test can compare the exact message; other exception types pass
// through to the test.
std::string MessageOf(const auto& action)
{
    try
    {
        action();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(nothing thrown)";
}

// Each test starts from the state right after construction: the fallback texture and nothing else.
class ResourceManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id in the folder name keeps separate runs of the program, such as a death
        // test's child, from sharing or deleting each other's scratch files.
        scratch = fs::temp_directory_path() / ("gloamreach_resources_" + std::to_string(getpid()));
        fs::create_directories(scratch);
        // Clearing and then reloading the fallback gives every test the same starting caches
        // whatever earlier tests did; the relative path only resolves when the working directory
        // sits one level below the assets folder.
        manager.UnloadAll();
        manager.LoadTexture("missing_texture", "../assets/missing_texture.png");
    }
    void TearDown() override
    {
        fs::remove_all(scratch);
    }

    // A solid-colour PNG of the given size, written with the platform's image functions.
    std::string WriteImage(const std::string& name, int width, int height, Color color)
    {
        const std::string path = (scratch / name).string();
        const Image image = GenImageColor(width, height, color);
        const bool written = ExportImage(image, path.c_str());
        // The image is released whether or not the export worked; a failed export records a test
        // failure but still returns the path, so later loads from it fail as well.
        UnloadImage(image);
        EXPECT_TRUE(written) << path;
        return path;
    }

    // Every fixture shares the one process-wide manager, which is why SetUp resets it.
    ResourceManager& manager = ResourceManager::Instance();
    fs::path scratch;
};

} // namespace

TEST_F(ResourceManagerTest, FallbackTextureIsTheShippedChecker)
{
    // SetUp must already have cached the fallback as a live texture (non-zero id) of 64 by 64
    // pixels.
    const Texture* fallback = manager.GetTexture("missing_texture");
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback->id, 0u);
    EXPECT_EQ(fallback->width, 64);
    EXPECT_EQ(fallback->height, 64);

    // Reads the file rather than the cached texture to check its pattern: pixels (2,2) and (10,10)
    // are magenta and (10,2) black.
    const Image checker = LoadImage("../assets/missing_texture.png");
    ASSERT_NE(checker.data, nullptr);
    EXPECT_EQ(GetImageColor(checker, 2, 2), MAGENTA);
    EXPECT_EQ(GetImageColor(checker, 10, 2), BLACK);
    EXPECT_EQ(GetImageColor(checker, 10, 10), MAGENTA);
    UnloadImage(checker);
}

TEST_F(ResourceManagerTest, LoadsATextureOnceUnderItsId)
{
    // A 3 by 5 image makes width and height distinct, so swapped dimensions would fail.
    const std::string red = WriteImage("red.png", 3, 5, RED);
    Texture& first = manager.LoadTexture("hero", red);
    EXPECT_EQ(first.width, 3);
    EXPECT_EQ(first.height, 5);

    // Cached: the new path is ignored and no file is read, so even a path that does not exist succeeds.
    Texture* again = nullptr;
    EXPECT_NO_THROW(again = &manager.LoadTexture("hero", (scratch / "absent.png").string()));
    EXPECT_EQ(again, &first);
    EXPECT_EQ(manager.GetTexture("hero"), &first);
    EXPECT_EQ(&manager.RequireTexture("hero"), &first);
    EXPECT_TRUE(manager.HasTexture("hero"));
    EXPECT_FALSE(manager.HasTexture("Hero")) << "ids compare exactly";
}

TEST_F(ResourceManagerTest, EntriesStayPutWhileOthersAreAdded)
{
    // Callers keep the reference LoadTexture returns, so 199 later insertions must leave the first
    // entry at the same address.
    const std::string path = WriteImage("tile.png", 2, 2, GREEN);
    const Texture* first = &manager.LoadTexture("tile 0", path);
    for (int i = 1; i < 200; ++i) manager.LoadTexture("tile " + std::to_string(i), path);
    EXPECT_EQ(manager.GetTexture("tile 0"), first);
}

TEST_F(ResourceManagerTest, TwoIdsForOneFileAreTwoIndependentTextures)
{
    const std::string path = WriteImage("shared.png", 4, 4, WHITE);
    // One file under two ids gives two separate textures; unloading one must leave the other's id
    // and data intact.
    const unsigned int a = manager.LoadTexture("a", path).id;
    const unsigned int b = manager.LoadTexture("b", path).id;
    EXPECT_NE(a, b);
    manager.UnloadTextureById("a");
    EXPECT_FALSE(manager.HasTexture("a"));
    ASSERT_NE(manager.GetTexture("b"), nullptr);
    EXPECT_EQ(manager.GetTexture("b")->id, b);
    EXPECT_TRUE(IsTextureReady(*manager.GetTexture("b")));
}

TEST_F(ResourceManagerTest, UnloadingAnAbsentIdDoesNothing)
{
    // Each kind's unload ignores an unknown id without throwing and leaves the fallback cached.
    manager.UnloadTextureById("never loaded");
    manager.UnloadSoundById("never loaded");
    manager.UnloadMusicById("never loaded");
    EXPECT_TRUE(manager.HasTexture("missing_texture"));
}

TEST_F(ResourceManagerTest, MissingAudioFilesAreCachedAsSilentHandles)
{
    // This file is never written, so both loads below read a missing file.
    const std::string missing = (scratch / "nothing.wav").string();
    // Unlike LoadTexture, which throws on a missing file, LoadSound still caches a handle; playing
    // it must not start playback.
    Sound& sound = manager.LoadSound("dash_sfx", missing);
    EXPECT_TRUE(manager.HasSound("dash_sfx"));
    EXPECT_EQ(manager.GetSound("dash_sfx"), &sound);
    PlaySound(sound);
    EXPECT_FALSE(IsSoundPlaying(sound));

    Music& music = manager.LoadMusic("bgm", missing);
    EXPECT_TRUE(manager.HasMusic("bgm"));
    EXPECT_EQ(&manager.RequireMusic("bgm"), &music);
    // UpdateMusicStreams runs over the cached empty stream without starting it.
    manager.UpdateMusicStreams();
    EXPECT_FALSE(IsMusicStreamPlaying(music));

    manager.UnloadSoundById("dash_sfx");
    manager.UnloadMusicById("bgm");
    EXPECT_FALSE(manager.HasSound("dash_sfx"));
    EXPECT_FALSE(manager.HasMusic("bgm"));
}

TEST_F(ResourceManagerTest, UnloadAllEmptiesEveryCacheAndStaysUsable)
{
    const std::string path = WriteImage("hero.png", 2, 2, WHITE);
    manager.LoadTexture("hero", path);
    // These audio paths are never written, yet they still enter the caches.
    manager.LoadSound("step", (scratch / "step.wav").string());
    manager.LoadMusic("bgm", (scratch / "bgm.ogg").string());

    manager.UnloadAll();
    manager.UnloadAll(); // a second pass finds nothing left to release
    EXPECT_FALSE(manager.HasTexture("hero"));
    EXPECT_FALSE(manager.HasTexture("missing_texture")) << "the fallback is not protected";
    EXPECT_FALSE(manager.HasSound("step"));
    EXPECT_FALSE(manager.HasMusic("bgm"));

    // After a full unload the manager still accepts loads, and the reloaded texture reports the
    // image's 2-pixel width.
    EXPECT_EQ(manager.LoadTexture("hero", path).width, 2);
    EXPECT_FALSE(manager.HasTexture("missing_texture")) << "loading again does not bring the fallback back";
}

TEST(ResourceManagerErrors, FailedTextureLoadNamesThePathAndCachesNothing)
{
    // Without the fixture the caches hold whatever earlier tests left; only the id ghost matters
    // here.
    auto& manager = ResourceManager::Instance();
    const std::string path = "assets/no/such/texture.png";
    EXPECT_EQ(MessageOf([&] { manager.LoadTexture("ghost", path); }), "Failed to load texture: " + path);
    EXPECT_FALSE(manager.HasTexture("ghost"));
    EXPECT_EQ(manager.GetTexture("ghost"), nullptr);
}

TEST(ResourceManagerErrors, RequireNamesTheKindAndTheId)
{
    const auto& manager = ResourceManager::Instance();
    EXPECT_EQ(MessageOf([&] { manager.RequireTexture("ghost"); }), "Texture not found: ghost");
    EXPECT_EQ(MessageOf([&] { manager.RequireSound("ghost"); }), "Sound not found: ghost");
    // An empty id still yields a message, which ends right after the colon and space.
    EXPECT_EQ(MessageOf([&] { manager.RequireMusic(""); }), "Music not found: ");
    EXPECT_EQ(manager.GetSound("ghost"), nullptr);
    EXPECT_EQ(manager.GetMusic("ghost"), nullptr);
}

// Runs in a fresh process (the manager is built once per process): without the fallback file the first
// Instance() throws, and a later call, once the file is reachable, builds the manager after all.
TEST(ResourceManagerErrorsDeathTest, MissingFallbackFailsConstructionAndALaterCallRetries)
{
    // The threadsafe style starts the child by running the test program again from the beginning,
    // so the child has not yet constructed a manager.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto firstUseFromElsewhere = [] {
        const fs::path home = fs::current_path();
        // A fresh folder two levels deep under the temp directory makes
        // ../assets/missing_texture.png point at a file that does not exist.
        const fs::path nowhere = fs::temp_directory_path() / ("gloamreach_nowhere_" + std::to_string(getpid()));
        fs::create_directories(nowhere / "run");
        fs::current_path(nowhere / "run");
        const std::string message = MessageOf([] { ResourceManager::Instance(); });
        // The working directory is restored before the retry, so the second Instance() can find
        // the fallback file.
        fs::current_path(home);
        fs::remove_all(nowhere);
        // Distinct exit codes separate the failures: 1 for a different first message, 2 when the
        // retried construction lacks the fallback, and 0 only on success.
        if (message != "Failed to load texture: ../assets/missing_texture.png") std::exit(1);
        std::exit(ResourceManager::Instance().HasTexture("missing_texture") ? 0 : 2);
    };
    EXPECT_EXIT(firstUseFromElsewhere(), ::testing::ExitedWithCode(0), "");
}
