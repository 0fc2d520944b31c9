// The sheet loader end to end: JSON file, texture, binding, clips and the requested clip, and its failures.
#include "animation/asperite_animation_loader.h"
#include "platform/core.h"
#include "resources/resource_manager.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Textures need a renderer: a small headless window for the whole program.
class HeadlessWindow : public testing::Environment
{
  public:
    // Headless mode is switched on before InitWindow so the 64 x 64 window is never shown; as a
    // global environment this runs once, before the first test.
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "animation tests");
    }
    void TearDown() override
    {
        // Textures are released while the window, and so the renderer, still exists; CloseWindow
        // comes last.
        ResourceManager::Instance().UnloadAll();
        CloseWindow();
    }
};

// Registering at namespace scope runs during static initialisation, before RUN_ALL_TESTS;
// googletest takes ownership of the environment, and kWindow only forces the call.
const auto* const kWindow = testing::AddGlobalTestEnvironment(new HeadlessWindow);

std::string Fixture(const std::string& name)
{
    // GLOAMREACH_TEST_DATA_DIR is set at build time, so Fixture("hero_hash.json") becomes
    // "<dir>/animation/hero_hash.json" wherever the test runs from.
    return std::string(GLOAMREACH_TEST_DATA_DIR) + "/animation/" + name;
}

template <typename Action> std::string MessageOf(Action&& action)
{
    // Only std::exception and its subclasses are caught; anything else propagates and fails the
    // test outright.
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    // A fixed text instead of an empty string, so an expected message never matches by accident
    // and the failure output says why.
    return "(nothing thrown)";
}

std::vector<Rectangle> Cells(std::initializer_list<int> columns)
{
    std::vector<Rectangle> cells;
    // Cells lie on one row of 8 x 8 texels, column n starting at x = 8n: Cells({2}) is {16, 0, 8,
    // 8}, and four columns fill the 32-texel-wide image.
    for (const int column : columns) cells.push_back({8.0f * static_cast<float>(column), 0, 8, 8});
    return cells;
}

class AsperiteAnimationLoaderTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The resource manager is a singleton that outlives each test, so each fixture texture is
        // unloaded by its id, the sheet's file stem, to make every test load its image again.
        for (const char* id : {"hero_hash", "coin_array", "far_tag", "edge_tag", "missing_image"})
            resources.UnloadTextureById(id);
    }

    ResourceManager& resources = ResourceManager::Instance();
    // The loader keeps a reference to the shared manager, which is why it is declared after
    // resources.
    AsperiteAnimationLoader loader{resources};
    SpriteComponent sprite;
    AnimationComponent animation;
};
} // namespace

TEST_F(AsperiteAnimationLoaderTest, HashSheetBecomesOneClipPerTagName)
{
    loader.ApplyAnimation(Fixture("hero_hash.json"), sprite, animation);

    EXPECT_EQ(sprite.textureId, "hero_hash");
    ASSERT_NE(resources.GetTexture("hero_hash"), nullptr);
    EXPECT_EQ(resources.GetTexture("hero_hash")->width, 32);
    // Tags are listed in file order, duplicate names included; the clips below keep one clip per
    // name, built from the first tag with that name.
    EXPECT_EQ(loader.GetAvailableTags(), (std::vector<std::string>{"Walk", "Back", "Walk"}));

    // Frames in document order are the cells 2, 1, 0, 3 of the image.
    ASSERT_EQ(animation.clips.size(), 2u);
    const AnimationClip& walk = animation.clips[0];
    EXPECT_EQ(walk.name, "Walk");
    // Ping-pong over frames 0..3 visits 0, 1, 2, 3, 2, 1 without repeating the ends, which maps
    // through cells 2, 1, 0, 3 to 2, 1, 0, 3, 0, 1. Each frame keeps its own duration: frame 2 is
    // 0.2 and the rest 0.1.
    EXPECT_EQ(walk.frames, Cells({2, 1, 0, 3, 0, 1})) << "ping-pong 0..3 from the first tag named Walk";
    EXPECT_EQ(walk.frameDurations, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.1f, 0.2f, 0.1f}));
    EXPECT_EQ(animation.clips[1].name, "Back");
    // A tag whose start is past its end is swapped to 1..3; reversed that is frames 3, 2, 1, or
    // cells 3, 0, 1.
    EXPECT_EQ(animation.clips[1].frames, Cells({3, 0, 1})) << "reverse over the swapped range 1..3";

    EXPECT_EQ(animation.requestedClip, "Walk");
    EXPECT_TRUE(animation.restartRequested);
    EXPECT_TRUE(animation.playing);
    // The sprite already shows the requested clip's first frame, cell 2, before any update runs.
    EXPECT_EQ(sprite.sourceRect, Cells({2})[0]);
}

TEST_F(AsperiteAnimationLoaderTest, UntaggedArraySheetPlaysEveryFrameUnderItsStem)
{
    loader.ApplyAnimation(Fixture("coin_array.json"), sprite, animation);
    ASSERT_EQ(animation.clips.size(), 1u);
    // With no tags, the single clip takes the JSON file's stem as its name and runs every frame in
    // file order; HasTag also answers true for that stem.
    EXPECT_EQ(animation.clips[0].name, "coin_array");
    EXPECT_EQ(animation.clips[0].frames, Cells({0, 1, 2}));
    EXPECT_EQ(animation.clips[0].frameDurations, (std::vector<float>{0.08f, 0.001f, 0.1f}));
    EXPECT_EQ(animation.requestedClip, "coin_array");
    EXPECT_TRUE(loader.HasTag("coin_array"));
}

TEST_F(AsperiteAnimationLoaderTest, LoadingResetsPlaybackOfTheBoundAnimation)
{
    animation.clips.push_back({});
    animation.clips.back().name = "Old";
    animation.requestedClip = "Old";
    animation.activeClip = "Old";
    animation.frameIndex = 3;
    animation.frameTimer = 0.4f;
    animation.playing = false;
    animation.restartRequested = true;
    loader.LoadFromJson(Fixture("hero_hash.json"));

    // With false, clips and requestedClip survive while activeClip, frame index and timer are
    // reset, playing is turned on and the restart flag is cleared.
    loader.LoadTo(sprite, animation, false);
    EXPECT_EQ(animation.clips.size(), 1u) << "clips kept";
    EXPECT_EQ(animation.requestedClip, "Old");
    EXPECT_TRUE(animation.activeClip.empty());
    EXPECT_EQ(animation.frameIndex, 0);
    EXPECT_EQ(animation.frameTimer, 0.0f);
    EXPECT_TRUE(animation.playing);
    EXPECT_FALSE(animation.restartRequested);

    // With true, clips and the requested clip are cleared as well.
    loader.LoadTo(sprite, animation, true);
    EXPECT_TRUE(animation.clips.empty());
    EXPECT_TRUE(animation.requestedClip.empty());
}

TEST_F(AsperiteAnimationLoaderTest, AddingATagAgainReplacesItsClipInPlace)
{
    loader.ApplyAnimation(Fixture("hero_hash.json"), sprite, animation);
    animation.clips[0].frames.clear();
    animation.restartRequested = false;

    // A second add of an existing name rebuilds that clip where it stands (index 0, six frames
    // again) instead of appending; false leaves the request and the restart flag as they were.
    loader.AddAnimationByTag("Walk", false);
    ASSERT_EQ(animation.clips.size(), 2u);
    EXPECT_EQ(animation.clips[0].frames.size(), 6u);
    EXPECT_EQ(animation.requestedClip, "Walk");
    EXPECT_FALSE(animation.restartRequested) << "not asked to become the requested clip";

    // With true the added clip becomes the requested one, a restart is flagged and its first
    // frame, cell 3, is shown.
    loader.AddAnimationByTag("Back", true);
    EXPECT_EQ(animation.clips.size(), 2u);
    EXPECT_EQ(animation.requestedClip, "Back");
    EXPECT_TRUE(animation.restartRequested);
    EXPECT_EQ(sprite.sourceRect, Cells({3})[0]);
}

TEST_F(AsperiteAnimationLoaderTest, RequestingAClipRestartsAndShowsItsFirstFrame)
{
    loader.ApplyAnimation(Fixture("hero_hash.json"), sprite, animation);
    animation.frameIndex = 2;
    animation.frameTimer = 0.05f;
    animation.playing = false;

    // Without restart the frame index and timer are kept, yet playing is turned on and the sprite
    // still jumps to Back's first frame.
    loader.SetRequestedClip("Back", false);
    EXPECT_EQ(animation.requestedClip, "Back");
    EXPECT_TRUE(animation.playing);
    EXPECT_EQ(animation.frameIndex, 2) << "no restart asked";
    EXPECT_EQ(sprite.sourceRect, Cells({3})[0]);

    loader.SetRequestedClip("Walk", true);
    EXPECT_EQ(animation.frameIndex, 0);
    EXPECT_EQ(animation.frameTimer, 0.0f);
    EXPECT_TRUE(animation.restartRequested);
}

TEST_F(AsperiteAnimationLoaderTest, UnknownTagLeavesTheAnimationUnchanged)
{
    loader.ApplyAnimation(Fixture("hero_hash.json"), sprite, animation);
    const std::string requested = animation.requestedClip;
    const Rectangle shown = sprite.sourceRect;
    // Tag lookup is case-sensitive: "walk" fails even though "Walk" exists. All three calls throw
    // before changing anything, as the checks below show.
    EXPECT_EQ(MessageOf([&] { loader.SetRequestedClip("Nope", true); }), "Aseprite tag not found: Nope");
    EXPECT_EQ(MessageOf([&] { loader.AddAnimationByTag("walk", true); }), "Aseprite tag not found: walk");
    EXPECT_EQ(MessageOf([&] { loader.BuildClipFromTag("Nope"); }), "Aseprite tag not found: Nope");
    EXPECT_EQ(animation.requestedClip, requested);
    EXPECT_EQ(sprite.sourceRect, shown);
    EXPECT_EQ(animation.clips.size(), 2u);
}

TEST_F(AsperiteAnimationLoaderTest, TagOutsideTheSheetLoadsButFailsAsAClip)
{
    // Each fixture has one tag whose range reaches beyond the sheet's frames. Loading accepts it,
    // HasTag finds it, and the range is checked only when the clip is built, so ApplyAnimation
    // fails with the same message.
    for (const char* file : {"far_tag.json", "edge_tag.json"})
    {
        const std::string name = file == std::string("far_tag.json") ? "Far" : "Edge";
        const std::string expected = "Aseprite tag '" + name + "' references an invalid frame index";
        loader.LoadFromJson(Fixture(file));
        EXPECT_TRUE(loader.HasTag(name)) << file;
        EXPECT_EQ(MessageOf([&] { loader.BuildClipFromTag(name); }), expected) << file;
        EXPECT_EQ(MessageOf([&] { loader.ApplyAnimation(Fixture(file), sprite, animation); }), expected) << file;
    }
}

TEST(AsperiteAnimationLoaderErrors, OperationsCheckTheLoaderIsPreparedAndBound)
{
    // A fresh loader with no sheet yet. Every call that needs one throws the not-prepared text,
    // except HasTag, which just answers false.
    AsperiteAnimationLoader loader(ResourceManager::Instance());
    SpriteComponent sprite;
    AnimationComponent animation;
    const std::string notPrepared = "AsperiteAnimationLoader is not prepared. Call LoadFromJson() first.";
    EXPECT_EQ(MessageOf([&] { loader.LoadTo(sprite, animation, true); }), notPrepared);
    EXPECT_EQ(MessageOf([&] { loader.GetAvailableTags(); }), notPrepared);
    EXPECT_EQ(MessageOf([&] { loader.BuildClipFromTag("Walk"); }), notPrepared);
    EXPECT_EQ(MessageOf([&] { loader.AddAllAnimations(); }), notPrepared);
    EXPECT_FALSE(loader.HasTag("Walk"));

    // Once a sheet is loaded but no components are bound, each call that writes into the sprite or
    // animation throws the not-bound text instead.
    loader.LoadFromJson(Fixture("hero_hash.json"));
    const std::string notBound = "AsperiteAnimationLoader is not bound. Call Setup() first.";
    EXPECT_EQ(MessageOf([&] { loader.AddAllAnimations(); }), notBound);
    EXPECT_EQ(MessageOf([&] { loader.AddAnimationByTag("Walk", true); }), notBound);
    EXPECT_EQ(MessageOf([&] { loader.SetRequestedClip("Walk", true); }), notBound);
}

TEST(AsperiteAnimationLoaderErrors, BadFilesKeepThePreviousSheet)
{
    AsperiteAnimationLoader loader(ResourceManager::Instance());
    loader.LoadFromJson(Fixture("hero_hash.json"));

    const std::string missing = Fixture("no_such_sheet.json");
    // The message ends with the path as given, so a missing file is told apart from the cases
    // below only by that path.
    EXPECT_EQ(MessageOf([&] { loader.LoadFromJson(missing); }), "Failed to open Aseprite JSON: " + missing);
    // A pipe blocked the game forever and /dev/zero was read until memory ran out: neither is opened.
    const std::string pipe = testing::TempDir() + "sheet_pipe.json";
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A FIFO, a character device and a folder are each refused with the same message as a missing
    // file.
    for (const std::string& special : {pipe, std::string("/dev/zero"), testing::TempDir()})
        EXPECT_EQ(MessageOf([&] { loader.LoadFromJson(special); }), "Failed to open Aseprite JSON: " + special);
    std::remove(pipe.c_str());
    // 100,000 nested arrays overflowed the stack while the parsed object grew.
    const std::string deep = testing::TempDir() + "sheet_deep.json";
    // The nesting is 100,000 levels deep; the limit is 64, and the error starts with the file's
    // path.
    std::ofstream(deep) << "{\"a\": " << std::string(100000, '[') << std::string(100000, ']') << ", \"b\": 0}";
    EXPECT_EQ(MessageOf([&] { loader.LoadFromJson(deep); }), deep + ": Aseprite JSON nested deeper than 64 levels");
    std::remove(deep.c_str());
    // Malformed JSON surfaces as nlohmann's own parse_error, not rewritten into a loader message.
    EXPECT_THROW(loader.LoadFromJson(Fixture("truncated.json")), nlohmann::json::parse_error);
    // The image named in the JSON is looked up next to the JSON file; when it fails to load,
    // nothing is registered under the sheet's stem.
    EXPECT_EQ(MessageOf([&] { loader.LoadFromJson(Fixture("missing_image.json")); }),
              "Failed to load texture: " + Fixture("no_such_image.png"));
    EXPECT_FALSE(ResourceManager::Instance().HasTexture("missing_image"));

    // After every failure above, the sheet from the first load still answers, down to its clips.
    EXPECT_EQ(loader.GetAvailableTags(), (std::vector<std::string>{"Walk", "Back", "Walk"}));
    EXPECT_EQ(loader.BuildClipFromTag("Back").frames, Cells({3, 0, 1}));
}
