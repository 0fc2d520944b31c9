// LiveReload and the reloads under it: the map, the player's sheet and the audio files, each also through a broken
// save followed by a good one, a deleted file, and one pass through the real file watcher.
#include "animation/asperite_animation_loader.h"
#include "app/live_reload.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "render/renderer_system.h"
#include "support/audio_fixture.h"
#include "tiled/importer.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <box2d/b2_body.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// A 4 x 3 map on tiles.tsx, whose tile 2 (gid 3) is collidable; `rows` is the CSV of its one tile layer.
std::string MapWithWalls(const std::string& rows, const std::string& extraLayers = "")
{
    // The map is 4 x 3 cells of 16 pixels, so 64 x 48 pixels, and `rows` must hold 12
    // comma-separated gids. Any `extraLayers` text goes after the tile layer and before the
    // closing tag, so it draws above the walls.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"4\" height=\"3\" "
           "tilewidth=\"16\" tileheight=\"16\">\n"
           " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
           " <layer id=\"1\" name=\"walls\" width=\"4\" height=\"3\"><data encoding=\"csv\">" +
           rows + "</data></layer>\n" + extraLayers + "</map>\n";
}

// Gid 3 appears twice, in the top row only, so the start-up map has two collidable cells and SetUp
// leaves two collider entities.
const std::string kTwoWalls = "3,0,3,0,\n0,0,0,0,\n0,0,0,0";
// Same top row as kTwoWalls plus two walls in the bottom row: four gid-3 cells, so four colliders
// after a reload. Going back to kTwoWalls gives two again.
const std::string kFourWalls = "3,0,3,0,\n0,0,0,0,\n3,0,3,0";
// The width and height written here stay 32 x 48 even when tree.png is swapped for old.png, whose
// file is 72 pixels wide.
const std::string kTreeLayer =
    " <imagelayer id=\"2\" name=\"tree\"><image source=\"tree.png\" width=\"32\" height=\"48\"/></imagelayer>\n";

// Each test gets its own content folder under the audio fixture's scratch folder, with copies of
// the test data, the running map, the player and two tones. Tests then change those copies on disk
// and let LiveReload react to them.
class LiveReloadTest : public AudioFixture
{
  protected:
    // Builds the scene a reload works on: files first, then the loaded map with its colliders,
    // then the player. The player comes last because CreatePlayer attaches the music component to
    // mapEntity.
    void SetUp() override
    {
        // The base is set up first; `scratch` and `resources()` come from it and are used by
        // everything below.
        AudioFixture::SetUp();
        content = scratch / "content";
        fs::create_directories(content);
        const fs::path data = GLOAMREACH_TEST_DATA_DIR;
        // old.png is never named by the map; tests copy it over tree.png to stand for an edit of
        // that image.
        for (const char* name : {"tiles.tsx", "tiles.png", "tree.png", "old.png"})
            fs::copy_file(data / "tiled" / name, content / name);
        // The sheet is renamed to hero.json. Tests rewrite that name and expect it to reference
        // hero.png beside it.
        fs::copy_file(data / "animation" / "hero_hash.json", content / "hero.json");
        fs::copy_file(data / "animation" / "hero.png", content / "hero.png");
        Write("map.tmx", MapWithWalls(kTwoWalls, kTreeLayer));
        // The tones last 0.1 s and 0.5 s; the audio test rewrites the dash at 0.3 s and expects
        // three times the frames.
        dashPath = WriteTone("dash.wav", 0.1f);
        musicPath = WriteTone("music.wav", 0.5f);

        world.Init({0.0f, 0.0f});
        mapEntity = world.CreateEntity();
        // `map` is the variable the reload target points at, so a successful reload replaces what
        // this pointer holds.
        map = importer.LoadFromFile((content / "map.tmx").string());
        // The component holds the same shared runtime; tests check that the two stay equal after
        // each reload.
        world.Registry().emplace<TilemapComponent>(mapEntity).map = map;
        // Makes one collider entity per collidable cell, so two here with kTwoWalls.
        RebuildTilemapCollision(world, mapEntity);
        CreatePlayer();
    }

    void TearDown() override
    {
        // With no running map passed, every map texture is released, along with the hero sheet and
        // both audio ids. This happens before the base tears down the resources they live in.
        UnloadUnusedMapTextures(resources(), nullptr);
        resources().UnloadTextureById("hero");
        ReleaseAfterTest("dash_sfx");
        ReleaseAfterTest("bgm");
        AudioFixture::TearDown();
    }

    // Gives the player an animated sprite from hero.json, a dynamic body and a dash sound, and
    // gives the map entity the music. Reload tests then check that each survives or is replaced.
    void CreatePlayer()
    {
        ecs::Registry& registry = world.Registry();
        player = world.CreateEntity();
        registry.emplace<AnimationComponent>(player);
        registry.emplace<Rigidbody2DComponent>(player).type = BodyType::Dynamic;
        registry.emplace<BoxColliderComponent>(player);
        // Id and path together let an audio reload find which cached sound a changed file belongs
        // to.
        auto& dash = registry.emplace<AudioDashSfxComponent>(player);
        dash.soundId = "dash_sfx";
        dash.path = dashPath;
        auto& music = registry.emplace<AudioMusicComponent>(mapEntity);
        music.trackId = "bgm";
        music.path = musicPath;
        loader.ApplyAnimation((content / "hero.json").string(), registry.get<SpriteComponent>(player),
                              registry.get<AnimationComponent>(player));
        // The body must exist before it is moved and given a velocity. The map reload test later
        // checks that it kept both.
        world.CreatePhysicsBody(player);
        world.TeleportEntity(player, {0.3f, 0.2f}, 0.0f);
        registry.get<Rigidbody2DComponent>(player).bodyId->SetLinearVelocity({1.5f, -0.5f});
    }

    // Binary plus truncation writes exactly `text`, with no newline translation and nothing left
    // over from a longer file. That makes each call stand in for a save.
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(content / name, std::ios::binary | std::ios::trunc) << text;
    }
    // Normalized so it compares equal to the paths the map, its errors and the reload report.
    std::string Path(const std::string& name) const
    {
        return tiled::NormalizePath((content / name).string());
    }

    // The target holds pointers, so a reload writes its new runtime straight into the fixture's
    // `map` and registry. The map path is passed unnormalized, as the game would give it.
    LiveReload MakeReload()
    {
        return LiveReload(
            MapReloadTarget{&world, mapEntity, &map, &importer, &resources(), (content / "map.tmx").string()}, loader,
            player);
    }
    // Equals the number of gid-3 cells in the loaded map: 2 for kTwoWalls, 4 for kFourWalls.
    std::size_t Colliders()
    {
        return world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.size();
    }
    AnimationComponent& Animation()
    {
        return world.Registry().get<AnimationComponent>(player);
    }

    fs::path content;
    std::string dashPath;
    std::string musicPath;
    World world;
    // Both are built from the fixture's resources, so textures they load are the ones tests look
    // up and TearDown releases.
    tiled::Importer importer{resources()};
    AsperiteAnimationLoader loader{resources()};
    ecs::Entity mapEntity = ecs::null;
    ecs::Entity player = ecs::null;
    // Null only when a test resets it to mimic a map that failed at start.
    std::shared_ptr<tiled::MapRuntime> map;
};

TEST_F(LiveReloadTest, MapReloadSwapsTheMapEverywhereAndRebuildsItsColliders)
{
    LiveReload reload = MakeReload();
    // The old pointer is kept to prove the reload made a new runtime rather than editing this one.
    const auto before = map;
    // The body pointer is taken before the reload. Reading it afterwards checks that the same body
    // carried on.
    const b2Body* body = world.Registry().get<Rigidbody2DComponent>(player).bodyId;
    const b2Vec2 position = body->GetPosition();
    ASSERT_EQ(Colliders(), 2u);

    Write("map.tmx", MapWithWalls(kFourWalls, kTreeLayer));
    // Apply takes the changed paths. Passing the map's own normalized path triggers the reload
    // without the watcher.
    reload.Apply({Path("map.tmx")});

    EXPECT_EQ(reload.Counts().map, 1);
    EXPECT_TRUE(reload.Notice().empty());
    EXPECT_NE(map, before) << "a new runtime, not the old one patched";
    EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).map, map) << "the map entity holds the same one";
    EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).mapPath, Path("map.tmx"));
    EXPECT_EQ(Colliders(), 4u);
    EXPECT_EQ(body->GetPosition(), position) << "the player stays where it was";
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(1.5f, -0.5f)) << "and keeps moving as it did";
}

TEST_F(LiveReloadTest, MapListsEveryFileItPulledIn)
{
    // Order matters: the map first, then its tileset, the tileset's image, then the image layer's
    // picture. old.png and the hero files are absent.
    const std::vector<std::string> expected = {Path("map.tmx"), Path("tiles.tsx"), Path("tiles.png"), Path("tree.png")};
    EXPECT_EQ(map->SourceFiles(), expected);
}

TEST_F(LiveReloadTest, ChangedImageIsReadAgainInPlaceAndUnusedImagesAreUnloaded)
{
    LiveReload reload = MakeReload();
    // Texture ids are "texture:" followed by the normalized path, the same key the importer uses.
    const std::string treeId = "texture:" + Path("tree.png");
    const Texture* tree = resources().GetTexture(treeId);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->width, 32);

    // old.png is 72 pixels wide against the tree's 32, so the width shows which image the entry
    // holds.
    fs::copy_file(content / "old.png", content / "tree.png", fs::copy_options::overwrite_existing);
    reload.Apply({Path("tree.png")});
    EXPECT_EQ(reload.Counts().map, 1);
    EXPECT_EQ(resources().GetTexture(treeId), tree) << "the same entry, so borrowed references stay valid";
    EXPECT_EQ(tree->width, 72) << "holding the new image";

    // Without kTreeLayer nothing uses tree.png any more, so the reload unloads it. tiles.png stays
    // because the walls still use it.
    Write("map.tmx", MapWithWalls(kTwoWalls));
    reload.Apply({Path("map.tmx")});
    EXPECT_FALSE(resources().HasTexture(treeId)) << "the image layer is gone, and its texture with it";
    EXPECT_TRUE(resources().HasTexture("texture:" + Path("tiles.png")));
}

// The map still writes the old 32 x 48 beside the image; the game draws the file it now finds, as the editor does.
TEST_F(LiveReloadTest, AnImageSwappedForALargerOneShowsAtItsNewSize)
{
    LiveReload reload = MakeReload();
    // Hidden so the pixel read below comes from the map alone.
    world.Registry().get<SpriteComponent>(player).visible = false;
    // Draws one frame of the registry and reads back a single screen pixel. The capture happens
    // before EndDrawing, and the image is freed before the colour is returned.
    const auto drawnAt = [&](int x, int y) {
        BeginDrawing();
        RendererSystem(world.Registry(), false);
        const Image frame = LoadImageFromScreen();
        EndDrawing();
        const Color color = GetImageColor(frame, x, y);
        UnloadImage(frame);
        return color;
    };
    // (56, 40) lies right of the tree and in an empty cell.
    EXPECT_EQ(drawnAt(56, 40), WHITE) << "beside the 32 x 48 tree";
    fs::copy_file(content / "old.png", content / "tree.png", fs::copy_options::overwrite_existing);
    reload.Apply({Path("tree.png")});
    // After the swap the picture spans 72 x 48 from the map's origin, and 56 < 72, 40 < 48, so the
    // same point now shows old.png's colour there.
    EXPECT_EQ(drawnAt(56, 40), (Color{90, 90, 140, 255})) << "inside the 72 x 48 picture that replaced it";
}

TEST_F(LiveReloadTest, BrokenSavesKeepTheRunningMapUntilAGoodOneArrives)
{
    // Each case names the file to break, how to break it, and how the notice must begin. Byte
    // offsets in the XML messages vary, so only the start is compared.
    const struct
    {
        const char* what;
        const char* file;
        std::function<void()> breakIt;
        std::string noticeStart;
    } cases[] = {
        {"half-written map", "map.tmx", [&] { Write("map.tmx", MapWithWalls(kFourWalls).substr(0, 150)); },
         "Reload failed: " + Path("map.tmx") + ": malformed XML at byte "},
        {"malformed tileset", "tiles.tsx", [&] { Write("tiles.tsx", "<tileset"); },
         "Reload failed: " + Path("tiles.tsx") + ": malformed XML at byte "},
        {"map naming an image that is not there", "map.tmx",
         [&] { Write("map.tmx", MapWithWalls(kTwoWalls, "<imagelayer><image source=\"lost.png\"/></imagelayer>")); },
         "Reload failed: " + Path("map.tmx") + ": Failed to load texture: " + Path("lost.png")},
        {"image that is no image", "tiles.png", [&] { Write("tiles.png", "not a png"); },
         "Reload failed: " + Path("tiles.png") + ": Failed to load texture: " + Path("tiles.png")},
        {"deleted tileset", "tiles.tsx", [&] { fs::remove(content / "tiles.tsx"); },
         "Reload failed: " + Path("tiles.tsx") + ": the file is missing"},
    };
    // A fresh LiveReload per case makes the counts start at 0. `before` is read inside the loop
    // because the previous case's good save left a new runtime.
    for (const auto& c : cases)
    {
        LiveReload reload = MakeReload();
        const auto before = map;
        // The entity ids are copied, so a failed reload that rebuilt colliders would show up as
        // different ids.
        const std::vector<ecs::Entity> colliders = world.Registry().get<TilemapComponent>(mapEntity).colliderEntities;
        const fs::path saved = scratch / "saved";
        // The good file is kept aside and restored after the broken save. Overwriting is needed
        // because the same scratch file serves every case.
        fs::copy_file(content / c.file, saved, fs::copy_options::overwrite_existing);
        c.breakIt();
        // Stdout is captured to check that the notice is printed exactly once. Stderr is captured
        // only to keep loader messages out of the test log.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        reload.Apply({Path(c.file)});
        const std::string printed = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // rfind with position 0 returning 0 is a starts-with test.
        EXPECT_EQ(reload.Notice().rfind(c.noticeStart, 0), 0u) << c.what << ": " << reload.Notice();
        EXPECT_EQ(printed, reload.Notice() + "\n") << c.what << ": the reason is printed once";
        EXPECT_EQ(map, before) << c.what;
        EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).map, before) << c.what;
        EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).colliderEntities, colliders) << c.what;
        EXPECT_EQ(reload.Counts().map, 0) << c.what;

        // Restoring the good file and applying again must load a new runtime, count one reload,
        // and clear the notice.
        fs::copy_file(saved, content / c.file, fs::copy_options::overwrite_existing);
        reload.Apply({Path(c.file)});
        EXPECT_TRUE(reload.Notice().empty()) << c.what << ": a good save clears the notice";
        EXPECT_EQ(reload.Counts().map, 1) << c.what;
        EXPECT_NE(map, before) << c.what;
    }
}

// Started on a map that did not load, the game watches the path it was given and takes the map once it loads.
TEST_F(LiveReloadTest, AMapThatFailedAtStartIsLoadedByItsFirstGoodSave)
{
    // The component is removed and the map cleared, as after a start-up load that failed.
    // later.tmx does not exist yet.
    world.Registry().remove<TilemapComponent>(mapEntity);
    map.reset();
    const std::string later = (content / "later.tmx").string();
    LiveReload reload(MapReloadTarget{&world, mapEntity, &map, &importer, &resources(), later}, loader, player);

    Write("later.tmx", MapWithWalls(kFourWalls));
    // The unnormalized path still matches the target, and the map reported back is the normalized
    // one.
    reload.Apply({later});
    EXPECT_EQ(reload.Counts().map, 1) << reload.Notice();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Meta().mapPath, Path("later.tmx"));
    EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).map, map);
    EXPECT_EQ(Colliders(), 4u);
}

// Started with a broken external tileset, the map comes in once the tileset is fixed: the failed read's files are
// watched, and the start-up failure is the notice until then.
TEST_F(LiveReloadTest, AMapBrokenAtStartRecoversWhenTheFileAtFaultIsFixed)
{
    world.Registry().remove<TilemapComponent>(mapEntity);
    map.reset();
    // The good tileset text is kept to write back later.
    const std::string good = [&] {
        std::ifstream in(content / "tiles.tsx");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    // A cut-off tileset, so the map's load fails in that file.
    Write("tiles.tsx", "<tileset name=\"terrai");
    testing::internal::CaptureStderr();
    std::vector<std::string> opened;
    std::string reason;
    // The load is run as the game would at start, to get the error's reason and the list of files
    // it had opened.
    try
    {
        importer.LoadFromFile((content / "map.tmx").string());
    }
    catch (const tiled::MapLoadError& error)
    {
        opened = error.Files();
        reason = error.Reason();
    }
    testing::internal::GetCapturedStderr();
    // An empty list means nothing was thrown, so the steps below would test nothing.
    ASSERT_FALSE(opened.empty()) << "the map loaded after all";

    LiveReload reload = MakeReload();
    // Hands the start-up error to the reload. Its notice then begins "Load failed:" rather than
    // "Reload failed:", and the opened files become watched.
    reload.ShowMapStartFailure(reason, opened);
    EXPECT_EQ(reload.Notice().rfind("Load failed: " + Path("tiles.tsx") + ": ", 0), 0u) << reload.Notice();

    Write("tiles.tsx", good);
    reload.Apply({Path("tiles.tsx")}); // ignored unless the tileset is among the watched files
    EXPECT_EQ(reload.Counts().map, 1) << reload.Notice();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(reload.Notice().empty()) << reload.Notice();
    EXPECT_EQ(Colliders(), 2u);
}

// A sheet that lacks clips the player's set names still plays on the fallbacks, and says once which are missing.
TEST_F(LiveReloadTest, ASheetWithoutIdleSaysOnceWhichClipsAreMissing)
{
    // A default animation set names Idle, WalkDown and WalkUp, none of which the test sheet has.
    world.Registry().emplace<CharacterAnimationSetComponent>(player);
    EXPECT_EQ(MissingClipsNotice(world.Registry(), player, "hero.json"),
              "hero.json: no Idle, WalkDown, WalkUp clips (the player plays another clip in its place)")
        << "the test sheet has Walk and Back only";
    LiveReload reload = MakeReload();
    const std::string sheet = (content / "hero.json").string();
    // One frame with WalkDown and WalkUp tags but no Idle, so the notice shrinks to Idle alone.
    Write("hero.json", "{ \"frames\": [ { \"frame\": { \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8 } } ], "
                       "\"meta\": { \"image\": \"hero.png\", \"frameTags\": [ { \"name\": \"WalkDown\", "
                       "\"from\": 0, \"to\": 0 }, { \"name\": \"WalkUp\", \"from\": 0, \"to\": 0 } ] } }");
    testing::internal::CaptureStdout();
    reload.Apply({sheet});
    const std::string printed = testing::internal::GetCapturedStdout();
    // Missing clips do not refuse the sheet. It counts as a reload, and the notice is a warning
    // that starts "Sheet reloaded:".
    EXPECT_EQ(reload.Counts().sheet, 1) << "the sheet is taken all the same";
    const std::string expected =
        "Sheet reloaded: " + sheet + ": no Idle clip (the player plays another clip in its place)";
    EXPECT_EQ(reload.Notice(), expected);
    EXPECT_EQ(printed, expected + "\n") << "said once";
}

TEST_F(LiveReloadTest, SheetReloadKeepsThePlayingClipAndClampsItsFrame)
{
    LiveReload reload = MakeReload();
    AnimationComponent& animation = Animation();
    animation.requestedClip = animation.activeClip = "Walk";
    animation.frameIndex = 5; // pingpong 0..3 plays six frames
    animation.frameTimer = 0.04f;

    // The Walk tag now spans two frames.
    std::ifstream in(content / "hero.json");
    // The Walk tag is found by its exact text in hero.json and rewritten to cover frames 0..1
    // going forward.
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string pingpong = "\"from\": 0, \"to\": 3, \"direction\": \"pingpong\"";
    json.replace(json.find(pingpong), pingpong.size(), "\"from\": 0, \"to\": 1, \"direction\": \"forward\"");
    Write("hero.json", json);
    reload.Apply({(content / "hero.json").string()});

    EXPECT_EQ(reload.Counts().sheet, 1) << reload.Notice();
    EXPECT_EQ(animation.activeClip, "Walk");
    EXPECT_EQ(animation.requestedClip, "Walk");
    // Frame 5 does not exist in a two-frame clip, so it is clamped to the last frame, 1. The timer
    // and the clip names carry over and no restart is asked for.
    EXPECT_EQ(animation.frameIndex, 1) << "kept inside the clip's new length";
    EXPECT_FLOAT_EQ(animation.frameTimer, 0.04f);
    EXPECT_FALSE(animation.restartRequested);
    ASSERT_FALSE(animation.clips.empty());
    EXPECT_EQ(animation.clips.front().frames.size(), 2u);
}

TEST_F(LiveReloadTest, SheetWithoutThePlayingClipFallsBackAndBrokenSheetsChangeNothing)
{
    LiveReload reload = MakeReload();
    AnimationComponent& animation = Animation();
    animation.requestedClip = animation.activeClip = "Back";
    animation.frameIndex = 1;
    const std::string sheet = (content / "hero.json").string();

    // The JSON stops before its closing braces, so parsing fails and the two clips already loaded
    // stay.
    Write("hero.json", "{ \"frames\": [ { \"frame\": { \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8 } } ], "
                       "\"meta\": { \"image\": \"hero.png\" ");
    testing::internal::CaptureStdout();
    reload.Apply({sheet});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reload.Notice().rfind("Reload failed: " + sheet + ": ", 0), 0u) << reload.Notice();
    EXPECT_EQ(animation.activeClip, "Back") << "a broken sheet leaves playback alone";
    EXPECT_EQ(animation.clips.size(), 2u);

    // A valid sheet whose only tag is Idle. "Back" no longer exists, so the active clip is cleared
    // while the requested one keeps its name.
    Write("hero.json", "{ \"frames\": [ { \"frame\": { \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8 } } ], "
                       "\"meta\": { \"image\": \"hero.png\", \"frameTags\": [ { \"name\": \"Idle\", \"from\": 0, "
                       "\"to\": 0 } ] } }");
    reload.Apply({sheet});
    EXPECT_TRUE(reload.Notice().empty()) << reload.Notice();
    EXPECT_EQ(reload.Counts().sheet, 1);
    EXPECT_TRUE(animation.activeClip.empty()) << "the animation system starts the fallback clip afresh";
    EXPECT_EQ(animation.requestedClip, "Back");
    ASSERT_EQ(animation.clips.size(), 1u);
    EXPECT_EQ(animation.clips.front().name, "Idle");
}

TEST_F(LiveReloadTest, AudioReloadReplacesTheSoundAndRestartsTheMusic)
{
    LiveReload reload = MakeReload();
    // Both ids are put in the cache first, so the reload has entries to replace rather than
    // create.
    ASSERT_NE(CacheSound("dash_sfx", dashPath).frameCount, 0u);
    CacheMusic("bgm", musicPath);
    const unsigned int shortDash = resources().GetSound("dash_sfx")->frameCount;

    // 0.3 s against the first 0.1 s gives three times the frames. The music drops from 0.5 s to
    // 0.25 s, which is 0.25 × kRate frames.
    WriteTone("dash.wav", 0.3f);
    WriteTone("music.wav", 0.25f);
    // Both paths in one Apply count as two audio reloads.
    reload.Apply({dashPath, musicPath});
    EXPECT_EQ(reload.Counts().audio, 2);
    EXPECT_EQ(resources().GetSound("dash_sfx")->frameCount, 3 * shortDash) << "the next dash plays the new file";
    EXPECT_EQ(resources().GetMusic("bgm")->frameCount, static_cast<unsigned int>(0.25f * kRate));
    // Music is not swapped mid-play; the component on the map entity is flagged to restart.
    EXPECT_TRUE(world.Registry().get<AudioMusicComponent>(mapEntity).restartRequested);

    // A file with a RIFF header and nothing else, which libsndfile refuses.
    std::ofstream(dashPath, std::ios::binary | std::ios::trunc) << "RIFF and nothing else";
    testing::internal::CaptureStdout();
    reload.Apply({dashPath});
    testing::internal::GetCapturedStdout();
    // The notice carries libsndfile's own message after the path.
    EXPECT_EQ(reload.Notice(), "Reload failed: " + dashPath + ": libsndfile: Format not recognised.")
        << "the file once, and why";
    EXPECT_EQ(resources().GetSound("dash_sfx")->frameCount, 3 * shortDash) << "the last good sound stays";
    WriteTone("dash.wav", 0.1f);
    reload.Apply({dashPath});
    EXPECT_TRUE(reload.Notice().empty());
    // The failed reload is not counted: two earlier reloads plus this good one make 3.
    EXPECT_EQ(reload.Counts().audio, 3);
}

// The whole road: a save on disk, the watcher settling it, the reload.
TEST_F(LiveReloadTest, UpdateReloadsWhatTheWatcherReports)
{
    LiveReload reload = MakeReload();
    // The first Update at 50 s sets the clock, so the save comes after it.
    reload.Update(50.0);
    Write("map.tmx", MapWithWalls(kFourWalls, kTreeLayer));
    // Updates at 0.3 s steps up to 51.8 s give the watcher time to settle the save. Many updates
    // must still produce a single reload.
    for (double now = 50.3; now < 52.0; now += 0.3) reload.Update(now);
    EXPECT_EQ(reload.Counts().map, 1) << reload.Notice();
    EXPECT_EQ(Colliders(), 4u);
}

// The map's folder moved away, then back after the map was edited elsewhere, then renamed away with a changed copy
// renamed into its place: within a second of each the notice says the map is missing, or the edit has loaded and the
// notice is gone.
TEST_F(LiveReloadTest, AFolderMovedAwayBackOrReplacedRecoversWithinASecond)
{
    LiveReload reload = MakeReload();
    double now = 50.0;
    // Advances the shared `now` in ten 0.1 s steps, so each call continues the clock where the
    // last one left off.
    const auto updateForASecond = [&] {
        for (const double end = now + 1.0; now < end; now += 0.1) reload.Update(now);
    };
    const fs::path away = scratch / "away";
    updateForASecond();
    // Everything printed across the three moves is captured here and discarded at the end.
    testing::internal::CaptureStdout();

    // The whole folder disappears, so the map's files report as missing.
    fs::rename(content, away);
    updateForASecond();
    EXPECT_NE(reload.Notice().find("the file is missing"), std::string::npos) << reload.Notice();

    // The edit happens while the folder is away; renaming it back must load four walls with no
    // further save.
    std::ofstream(away / "map.tmx", std::ios::trunc) << MapWithWalls(kFourWalls, kTreeLayer);
    fs::rename(away, content);
    updateForASecond();
    EXPECT_EQ(reload.Counts().map, 1);
    EXPECT_EQ(Colliders(), 4u);
    EXPECT_EQ(reload.Notice(), "");

    // A changed copy is built beside the folder and renamed into its place. The map file is
    // replaced, not rewritten, and must still reload, with two walls this time.
    fs::copy(content, away, fs::copy_options::recursive);
    std::ofstream(away / "map.tmx", std::ios::trunc) << MapWithWalls(kTwoWalls, kTreeLayer);
    fs::rename(content, scratch / "old");
    fs::rename(away, content);
    updateForASecond();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reload.Counts().map, 2);
    EXPECT_EQ(Colliders(), 2u);
    EXPECT_EQ(reload.Notice(), "");
}

// An image broken at start: the map is refused, the image is watched with the files read, and fixing the image
// (with no save of the map) brings the map in within a second.
TEST_F(LiveReloadTest, AMapWhoseImageWasBrokenAtStartLoadsOnceTheImageIsFixed)
{
    world.Registry().remove<TilemapComponent>(mapEntity);
    map.reset();
    // No map runs now, so this drops the textures SetUp loaded and the load below must read
    // tiles.png again.
    UnloadUnusedMapTextures(resources(), nullptr);
    // The good image is kept to restore later.
    fs::copy_file(content / "tiles.png", scratch / "good.png");
    Write("tiles.png", "not a png");
    std::string reason;
    std::vector<std::string> opened;
    try
    {
        importer.LoadFromFile((content / "map.tmx").string());
    }
    catch (const tiled::MapLoadError& error)
    {
        reason = error.Reason();
        opened = error.Files();
    }
    ASSERT_FALSE(reason.empty()) << "the map loaded after all";
    LiveReload reload = MakeReload();
    reload.ShowMapStartFailure(reason, opened);
    // The notice names the map, and the texture message names the image at fault.
    EXPECT_EQ(reload.Notice(), "Load failed: " + Path("map.tmx") + ": Failed to load texture: " + Path("tiles.png"));

    // The clock starts before the image is fixed. Only the image changes, since it is among the
    // watched files the failed load reported.
    reload.Update(50.0);
    fs::copy_file(scratch / "good.png", content / "tiles.png", fs::copy_options::overwrite_existing);
    for (double now = 50.1; now < 51.0; now += 0.1) reload.Update(now);
    EXPECT_EQ(reload.Counts().map, 1) << reload.Notice();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(reload.Notice(), "");
}
} // namespace

// A map dropped onto the window: it replaces the running map as a save does (the player stays where it is), and from
// then on its own saves reload it. Without watching, as in a headless run, drops still load.
TEST_F(LiveReloadTest, DroppedMapReplacesTheRunningOneAndItsSavesReloadIt)
{
    // The target path is given already normalized, and the trailing std::nullopt builds the reload
    // without a watcher, so only Apply and LoadDropped drive it.
    LiveReload reload(MapReloadTarget{&world, mapEntity, &map, &importer, &resources(), Path("map.tmx")}, loader,
                      player, std::nullopt);
    const fs::path elsewhere = scratch / "dropped";
    fs::create_directories(elsewhere);
    // The tileset and its image go beside the dropped map, since the map names tiles.tsx next to
    // itself.
    for (const char* name : {"tiles.tsx", "tiles.png"}) fs::copy_file(content / name, elsewhere / name);
    std::ofstream(elsewhere / "other.tmx") << MapWithWalls(kFourWalls);
    const b2Body* body = world.Registry().get<Rigidbody2DComponent>(player).bodyId;
    const b2Vec2 position = body->GetPosition();

    // The drop also holds the tileset, but only the .tmx is loaded as the map.
    reload.LoadDropped({(elsewhere / "other.tmx").string(), (elsewhere / "tiles.tsx").string()});
    const std::string other = tiled::NormalizePath((elsewhere / "other.tmx").string());
    EXPECT_EQ(map->Meta().mapPath, other);
    EXPECT_EQ(Colliders(), 4u);
    EXPECT_EQ(reload.Counts().map, 1);
    EXPECT_EQ(reload.Notice(), "");
    EXPECT_EQ(body->GetPosition().x, position.x);
    EXPECT_EQ(body->GetPosition().y, position.y);

    std::ofstream(elsewhere / "other.tmx", std::ios::trunc) << MapWithWalls(kTwoWalls);
    // From now on the dropped map's path is the one reloaded, so this save gives two colliders and
    // a second count.
    reload.Apply({other});
    EXPECT_EQ(map->Meta().mapPath, other) << "a save reloads the dropped map, not the first one";
    EXPECT_EQ(Colliders(), 2u);
    EXPECT_EQ(reload.Counts().map, 2);
}

// A map dropped before its tileset fails with the reason and leaves the running map; the tileset dropped after it
// brings the map in.
TEST_F(LiveReloadTest, DroppedMapWaitsForItsTilesetDroppedLater)
{
    LiveReload reload(MapReloadTarget{&world, mapEntity, &map, &importer, &resources(), Path("map.tmx")}, loader,
                      player, std::nullopt);
    const auto before = map;
    const fs::path elsewhere = scratch / "dropped";
    fs::create_directories(elsewhere);
    // No tileset beside this map, so its load fails on dropped/tiles.tsx.
    std::ofstream(elsewhere / "other.tmx") << MapWithWalls(kFourWalls);

    reload.LoadDropped({(elsewhere / "other.tmx").string()});
    EXPECT_EQ(map, before);
    EXPECT_EQ(Colliders(), 2u);
    EXPECT_NE(reload.Notice().find("dropped/tiles.tsx"), std::string::npos) << reload.Notice();
    EXPECT_EQ(reload.Counts().map, 0);

    for (const char* name : {"tiles.tsx", "tiles.png"}) fs::copy_file(content / name, elsewhere / name);
    // Neither file is a map, yet they bring in the map whose earlier drop failed on them.
    reload.LoadDropped({(elsewhere / "tiles.tsx").string(), (elsewhere / "tiles.png").string()});
    EXPECT_EQ(map->Meta().mapPath, tiled::NormalizePath((elsewhere / "other.tmx").string()));
    EXPECT_EQ(Colliders(), 4u);
    EXPECT_EQ(reload.Notice(), "");
    EXPECT_EQ(reload.Counts().map, 1);
}

// Files dropped without a map, none of which the game loaded, raise a notice naming them instead of doing nothing
// unseen; a drop the game can use, or a good reload, takes the notice away.
TEST_F(LiveReloadTest, DroppedFilesWithoutAMapSaySoUntilSomethingLoads)
{
    LiveReload reload(MapReloadTarget{&world, mapEntity, &map, &importer, &resources(), Path("map.tmx")}, loader,
                      player, std::nullopt);
    const auto before = map;
    const fs::path elsewhere = scratch / "dropped";
    fs::create_directories(elsewhere);
    std::vector<std::string> loose;
    // Four files, none a map.
    for (const char* name : {"notes.txt", "a.png", "b.png", "c.png"})
    {
        std::ofstream(elsewhere / name) << "not a map";
        loose.push_back((elsewhere / name).string());
    }

    reload.LoadDropped(loose);
    // Three names are listed and the rest counted: with four files, "and 1 more".
    EXPECT_EQ(reload.Notice(), "No map among the dropped files (.tmx or .tmj): notes.txt, a.png, b.png and 1 more");
    EXPECT_EQ(map, before);
    // A second drop replaces the notice rather than adding to it.
    reload.LoadDropped({loose[1]});
    EXPECT_EQ(reload.Notice(), "No map among the dropped files (.tmx or .tmj): a.png") << "one notice, the latest";

    // Dropping an image the running map uses reloads that map, which counts once and clears the
    // notice.
    reload.LoadDropped({Path("tiles.png")});
    EXPECT_EQ(reload.Notice(), "") << "the running map's own image reloads it";
    EXPECT_EQ(reload.Counts().map, 1);

    reload.LoadDropped({loose[0]});
    Write("map.tmx", MapWithWalls(kFourWalls));
    reload.Apply({Path("map.tmx")});
    EXPECT_EQ(Colliders(), 4u);
    EXPECT_EQ(reload.Notice(), "") << "a good save clears it too";
}

TEST_F(LiveReloadTest, WorldsGoThroughTheWorldOpenerWhenDroppedOrSavedAndFailuresShow)
{
    LiveReload reload = MakeReload();
    std::vector<std::string> opened;
    bool refuse = false;
    // The opener stands in for the game's world loading. It records each path and follows it, so
    // later saves of that path come back here. With `refuse` set it throws instead.
    reload.SetWorldOpener([&](const std::string& path) {
        if (refuse) throw tiled::MapLoadError("bad world", path + ": not valid JSON");
        opened.push_back(path);
        reload.FollowWorld(path);
    });
    // The test's opener never reads this content; the file only needs to exist.
    Write("fields.world", "{}");
    // This string shadows the fixture's `world` for the rest of the test.
    const std::string world = Path("fields.world");

    reload.LoadDropped({world});
    ASSERT_EQ(opened, std::vector<std::string>{world});
    reload.Apply({world}); // a save of the world's file opens it again
    EXPECT_EQ(opened.size(), 2u);
    reload.LoadDropped({Path("map.tmx")}); // a map while a world plays: the opener takes it out of the world
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened.back(), Path("map.tmx"));

    // The map drop made the opener follow map.tmx, so the world is followed again to route its
    // saves back to the opener.
    reload.FollowWorld(world);
    refuse = true;
    reload.Apply({world});
    // The notice is "Reload failed: " followed by the error's second argument; "bad world" does
    // not appear.
    EXPECT_EQ(reload.Notice(), "Reload failed: " + world + ": not valid JSON");
    refuse = false;
    // Once the opener accepts again, the next save clears the failure.
    reload.Apply({world});
    EXPECT_EQ(reload.Notice(), "");
}
