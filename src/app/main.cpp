// main.cpp: the game's entry point. Start-up, the frame loop and shutdown run in a fixed order; the systems
// talk only through components, so this order is the game's whole data flow.
#include "animation/asperite_animation_loader.h"
#include "app/asset_reload.h"
#include "app/command_line.h"
#include "app/developer_view.h"
#include "app/frame_profile.h"
#include "app/frame_time_graph.h"
#include "app/input_script.h"
#include "app/live_reload.h"
#include "app/map_render_command.h"
#include "app/output_files.h"
#include "app/overlay.h"
#include "app/screenshot_file.h"
#include "app/state_dump.h"
#include "app/stop_signal.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "platform/core.h"
#include "platform/frame_loop.h"
#include "render/renderer_system.h"
#include "render/tile_chunk_cache.h"
#include "resources/audio_manager.h"
#include "resources/resource_manager.h"
#include "systems/animation_system.h"
#include "systems/audio_system.h"
#include "systems/character_animation_state_system.h"
#include "systems/character_state_system.h"
#include "systems/dash_system.h"
#include "systems/input_system.h"
#include "systems/movement_system.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"
#include "ui/gui_russian_font.h"
#include "ui/ui_button.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr int kScreenWidth = 1200;
constexpr int kScreenHeight = 800;
constexpr int kMinScreenWidth = 640;
constexpr int kMinScreenHeight = 400;
constexpr const char* kWindowTitle = "Gloamreach - Player Control";
constexpr int kTargetFps = 60;
constexpr const char* kGuiFontPath = "assets/fonts/DejaVuSans.ttf";
constexpr int kGuiFontSize = 20;
constexpr const char* kPlayerSheetPath = "assets/Player.json";
constexpr float kMasterVolume = 1.0f;
constexpr int kPhysicsSubSteps = 4;
constexpr float kCameraZoom = 0.5f;

void ApplyPlatformOptions(const LaunchOptions& options)
{
    if (options.headless)
    {
        SetHeadlessMode(true);
        setenv("ALSOFT_DRIVERS", "null", 0);  // silent unless the environment names an output
    }
    if (options.fixedDt > 0.0f) SetFixedFrameTime(options.fixedDt);
    SetHeadlessPacing(options.realtime);
}

// Queues the scripted events of `frame`; they take effect at the next input poll, which precedes that frame.
void InjectScriptedKeys(const std::vector<ScriptedKeyEvent>& script, std::size_t& next, int frame)
{
    for (; next < script.size() && script[next].frame <= frame; ++next) InjectScriptedEvent(script[next]);
}

// The map's own entity: it draws no sprite, sits at the world origin and asks for the background music.
ecs::Entity CreateMapEntity(World& world)
{
    ecs::Registry& registry = world.Registry();
    const ecs::Entity mapEntity = world.CreateEntity();
    registry.get<SpriteComponent>(mapEntity).visible = false;
    auto& music = registry.emplace<AudioMusicComponent>(mapEntity);
    music.trackId = "bgm_dog_world";
    music.path = "assets/audio/bgm_dog_world.ogg";
    music.volume = 0.55f;
    music.loop = true;
    return mapEntity;
}

// Why the map did not load at start-up, and the files its read opened, for live reload to watch.
struct MapStartFailure
{
    std::string reason;
    std::vector<std::string> files;
};

// Loads the map and builds its colliders; a failure is reported and the game runs on without the map (a map whose
// walls cannot all be built is refused whole rather than played half-walled).
std::shared_ptr<tiled::MapRuntime> LoadMap(const tiled::Importer& importer, World& world, ecs::Entity mapEntity,
                                           const std::string& path, MapStartFailure& failure)
{
    std::shared_ptr<tiled::MapRuntime> map;
    try
    {
        map = importer.LoadFromFile(path);
        auto& tilemap = world.Registry().emplace<TilemapComponent>(mapEntity);
        tilemap.map = map;
        tilemap.mapPath = map->Meta().mapPath;
        RebuildTilemapCollision(world, mapEntity);
    }
    catch (const tiled::MapLoadError& error)
    {
        std::printf("Error loading TMX map: %s\n", error.what());
        failure = {error.Reason(), error.Files()};
        world.Registry().remove<TilemapComponent>(mapEntity);
        map.reset();
    }
    catch (const std::exception& error)
    {
        std::printf("Error loading TMX map: %s\n", error.what());
        failure = {error.what(), {path}};
        world.Registry().remove<TilemapComponent>(mapEntity);
        map.reset();
    }
    return map;
}

ecs::Entity CreatePlayer(World& world)
{
    ecs::Registry& registry = world.Registry();
    const ecs::Entity player = world.CreateEntity();
    registry.get<TransformComponent>(player).position = {6.0f, 4.0f};
    registry.get<BoundsComponent>(player).size = {3.2f, 3.0f};

    registry.emplace<AnimationComponent>(player);
    auto& bindings = registry.emplace<InputBindingsComponent>(player);
    auto& intent = registry.emplace<InputIntentComponent>(player);
    auto& movement = registry.emplace<MovementComponent>(player);
    auto& dash = registry.emplace<DashComponent>(player);
    auto& character = registry.emplace<CharacterStateComponent>(player);
    registry.emplace<CharacterAnimationSetComponent>(player);
    auto& body = registry.emplace<Rigidbody2DComponent>(player);
    auto& collider = registry.emplace<BoxColliderComponent>(player);
    auto& dashSfx = registry.emplace<AudioDashSfxComponent>(player);
    auto& footsteps = registry.emplace<AudioFootstepSfxComponent>(player);
    registry.emplace<PlayerTag>(player);
    registry.emplace<AudioListenerComponent>(player);

    bindings.dashKey = KEY_LEFT_SHIFT;
    intent.mousePosition = GetMousePosition();
    movement.speed = 4.0f;
    movement.lastDirection = {0.0f, 1.0f};
    dash.speed = 11.0f;
    dash.duration = 0.14f;
    dash.cooldown = 0.45f;
    dashSfx.soundId = "dash_sfx";
    dashSfx.path = "assets/audio/dash.wav";
    dashSfx.volume = 0.8f;
    footsteps.soundId = "footstep_sfx";
    footsteps.path = "assets/audio/footstep.wav";
    footsteps.interval = 0.3f;
    footsteps.volume = 0.1f;
    character.facingVector = movement.lastDirection;
    body.type = BodyType::Dynamic;
    body.gravityScale = 0.0f;
    body.linearDamping = 0.0f;
    collider.size = {0.35f, 0.15f};  // of the 3.2 x 3 bounds: a 1.12 x 0.45 box at the feet
    collider.offset = {0.0f, 1.21f};
    return player;
}

Camera2D FollowCamera(const ecs::Registry& registry, ecs::Entity player)
{
    Camera2D camera;
    camera.offset = {GetScreenWidth() * 0.5f, GetScreenHeight() * 0.5f};  // the player stays at the window's centre
    camera.target = SpatialUtils::WorldToPixels(registry.get<TransformComponent>(player).position, kPixelsPerUnit);
    camera.rotation = 0.0f;
    camera.zoom = kCameraZoom;
    return camera;
}

// One frame of simulation in its binding order: input is read before velocities are set, the physics step comes
// before the state systems read velocities, and the clip is chosen before playback advances.
void UpdateFrame(World& world, UiButton& button, float dt, StageTimes& times)
{
    ecs::Registry& registry = world.Registry();
    StageClock clock;
    InputSystem(registry);
    DashSystem(registry, dt);
    MovementSystem(registry);
    StageTime(times, FrameStage::InputAndSystems) += clock.Lap();
    world.Step(dt, kPhysicsSubSteps);
    StageTime(times, FrameStage::Physics) += clock.Lap();
    CharacterStateSystem(registry);
    CharacterAnimationStateSystem(registry);
    AudioSystem(registry, dt);
    AnimationSystem(registry, dt);
    button.Update();
    StageTime(times, FrameStage::InputAndSystems) += clock.Lap();
}

// The world through the camera that follows the player (read after the physics step), then the screen-space layer.
void DrawFrame(ecs::Registry& registry, ecs::Entity player, const tiled::MapRuntime* map, bool guiFontLoaded,
               UiButton& button, const LiveReload& liveReload, const DeveloperView& view, const FrameProfile& profile)
{
    RendererSystem(registry, FollowCamera(registry, player), view.colliders);
    const std::vector<OverlayLine> lines = BuildOverlayLines(map, guiFontLoaded);
    const Vector2 screen{static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    const HudLayout layout = LayOutHud(screen, lines, view.overlay);
    if (view.overlay) DrawOverlay(lines, layout.overlay);
    DrawFrameCounter(layout.frameCounter);
    button.Draw();
    if (view.frameGraph) DrawFrameTimeGraph(profile, layout.frameGraph);
    DrawReloadNotice(liveReload);
}

// Files dropped onto the window since the last frame, loaded as a reload loads saved ones.
void ReloadDroppedFiles(LiveReload& liveReload)
{
    if (!IsFileDropped()) return;
    const FilePathList dropped = LoadDroppedFiles();
    liveReload.LoadDropped(std::vector<std::string>(dropped.paths, dropped.paths + dropped.count));
    UnloadDroppedFiles(dropped);
}

// What the frame loop works on, borrowed from RunGame, and the loop's own counters.
struct Session
{
    const LaunchOptions& options;
    const std::vector<ScriptedKeyEvent>& script;
    World& world;
    ecs::Entity player;
    ecs::Entity mapEntity;
    std::shared_ptr<tiled::MapRuntime>& map;
    bool guiFontLoaded;
    UiButton& button;
    LiveReload& liveReload;
    AudioManager& audio;
    std::size_t nextScripted = 0;
    DeveloperView view;
    FrameProfile profile;
    int frame = 0;
};

// One turn of the frame loop; false once the game should stop (before anything of that frame ran).
bool RunFrame(Session& session)
{
    const LaunchOptions& options = session.options;
    if (ReceivedStopSignal() || WindowShouldClose() || (options.frames >= 0 && session.frame >= options.frames))
        return false;
    StageTimes times{};
    StageClock clock;
    HandleDeveloperKeys(session.view);
    session.liveReload.Update(GetTime());
    ReloadDroppedFiles(session.liveReload);
    StageTime(times, FrameStage::InputAndSystems) = clock.Lap();
    UpdateFrame(session.world, session.button, GetFrameTime(), times);
    clock.Lap();
    BeginDrawing();
    DrawFrame(session.world.Registry(), session.player, session.map.get(), session.guiFontLoaded, session.button,
              session.liveReload, session.view, session.profile);
    InjectScriptedKeys(session.script, session.nextScripted, session.frame + 1);
    StageTime(times, FrameStage::Drawing) = clock.Lap();
    EndDrawing();
    StageTime(times, FrameStage::Drawing) += static_cast<float>(GetLastDrawFinishDuration() * 1000.0);
    StageTime(times, FrameStage::Presenting) = static_cast<float>(GetLastPresentDuration() * 1000.0);
    RecordFrame(session.profile, times, GetLastFrameDrawCalls());
    const TileChunkStatistics chunks = SummarizeTileChunks(session.world.Registry());
    session.profile.chunks = chunks.chunks;
    session.profile.chunkBytes = chunks.bytes;
    session.profile.chunkBuilds = chunks.builds;
    if (session.view.screenshotRequested) SaveDeveloperScreenshot(std::filesystem::current_path());
    session.view.screenshotRequested = false;
    ++session.frame;
    return true;
}

// The output files the options ask for, written once the loop has ended; the exit code (1 when a write failed).
int WriteOutputs(const Session& session)
{
    const LaunchOptions& options = session.options;
    bool written = options.screenshotPath.empty() || SaveScreenshot(options.screenshotPath);
    if (!options.profilePath.empty())
        written = WriteOutputFile(options.profilePath, BuildProfileJson(session.profile).dump(2) + '\n', "profile") &&
                  written;
    if (!options.dumpStatePath.empty())
    {
        const GameStateSnapshot snapshot{session.frame,
                                         &session.world.Registry(),
                                         session.player,
                                         session.mapEntity,
                                         session.map.get(),
                                         session.audio.IsInitialized(),
                                         session.audio.CurrentTrackId(),
                                         session.guiFontLoaded,
                                         session.liveReload.Counts(),
                                         session.liveReload.Notice()};
        written = WriteOutputFile(options.dumpStatePath, BuildStateDump(snapshot).dump(2) + '\n', "state dump") &&
                  written;
    }
    return written ? 0 : 1;
}

// The fallback texture lies one folder above the working folder, so started elsewhere the game finds none of its
// files; say where it runs from.
ResourceManager& StartResourceManager()
{
    try
    {
        return ResourceManager::Instance();
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error(std::string(error.what()) +
                                 " (the game runs from its build folder, build-release/, or through scripts/run)");
    }
}

int RunGame(const LaunchOptions& options)
{
    CatchStopSignals();
    ApplyPlatformOptions(options);
    const std::vector<ScriptedKeyEvent> script =
        options.inputPath.empty() ? std::vector<ScriptedKeyEvent>{} : LoadInputScript(options.inputPath);
    if (const std::string problem = CheckOutputFiles(options); !problem.empty()) throw std::runtime_error(problem);

    SetConfigFlags(FLAG_WINDOW_RESIZABLE);
    InitWindow(kScreenWidth, kScreenHeight, kWindowTitle);
    if (!options.headless && !IsWindowShownOnDisplay())
    {
        CloseWindow();
        std::fputs("no display: set DISPLAY, or run with --headless\n", stderr);
        return 1;
    }
    SetWindowMinSize(kMinScreenWidth, kMinScreenHeight);
    SetTargetFPS(kTargetFps);
    const bool guiFontLoaded = InitGuiRussianFont(kGuiFontPath, kGuiFontSize);

    AudioManager& audio = AudioManager::Instance();
    audio.Init();
    if (!audio.IsInitialized()) std::puts("no sound output: the game runs without sound");
    audio.SetMasterVolume(kMasterVolume);
    ResourceManager& resources = StartResourceManager();

    World world;
    world.Init(Vector2{0.0f, 0.0f});
    ecs::Registry& registry = world.Registry();

    const tiled::Importer importer(resources);
    AsperiteAnimationLoader loader(resources);
    const ecs::Entity mapEntity = CreateMapEntity(world);
    MapStartFailure mapFailure;
    std::shared_ptr<tiled::MapRuntime> map = LoadMap(importer, world, mapEntity, options.mapPath, mapFailure);

    const ecs::Entity player = CreatePlayer(world);
    try
    {
        loader.ApplyAnimation(kPlayerSheetPath, registry.get<SpriteComponent>(player),
                              registry.get<AnimationComponent>(player));
    }
    catch (const std::exception& error)
    {
        std::printf("Error loading animation data: %s\n", error.what());
        CloseWindow();
        map.reset();
        return -1;  // the loader and the world go as this scope ends, in that order
    }
    if (const std::string missing = MissingClipsNotice(registry, player, kPlayerSheetPath); !missing.empty())
        std::puts(missing.c_str());
    registry.get<AnimationComponent>(player).requestedClip = "Idle";
    world.CreatePhysicsBody(player);
    world.TeleportEntity(player, registry.get<TransformComponent>(player).position + Vector2{1.5f, 3.0f}, 0.0f);
    UiButton button(kGuiButtonBounds.x, kGuiButtonBounds.y, kGuiButtonBounds.width, kGuiButtonBounds.height, "Кнопка",
                    [] {});
    const bool watch = options.watch.value_or(!options.headless);
    LiveReload liveReload(MapReloadTarget{&world, mapEntity, &map, &importer, &resources, options.mapPath}, loader,
                          player, watch ? std::optional(FileWatchMethod::Notify) : std::nullopt);
    if (!map) liveReload.ShowMapStartFailure(mapFailure.reason, mapFailure.files);

    FrameProfile profile;
    profile.keepRun = !options.profilePath.empty();
    Session session{options, script, world, player, mapEntity, map, guiFontLoaded, button, liveReload, audio, 0, {},
                    profile, 0};
    InjectScriptedKeys(script, session.nextScripted, 0);
    PollInputEvents();

    DeferStopSignals();
    const int exitCode =
        RunFrameLoop([&session] { return RunFrame(session); }, [&session] { return WriteOutputs(session); });

    resources.UnloadAll();
    audio.Shutdown();
    ShutdownGuiRussianFont();
    CloseWindow();
    if (const int signal = ReceivedStopSignal()) EndByStopSignal(signal);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv)
{
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.options)
    {
        std::fprintf(stderr, "gloamreach: %s\n%s", parsed.error.c_str(), parsed.misused ? CommandLineUsage() : "");
        return parsed.misused ? 2 : 1;
    }
    if (parsed.options->showHelp)
    {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    try
    {
        const LaunchOptions& options = *parsed.options;
        if (!options.renderMapPath.empty()) return RenderMapToPng(options.renderMapPath, options.renderOutputPath);
        return RunGame(options);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "gloamreach: %s\n", error.what());
        return 1;
    }
}
