// main.cpp: the game's entry point. Start-up, the frame loop and shutdown run in a fixed order; the systems
// talk only through components, so this order is the game's whole data flow.
#include "animation/asperite_animation_loader.h"
#include "app/asset_reload.h"
#include "app/command_line.h"
#include "app/developer_view.h"
#include "app/fixed_step.h"
#include "app/frame_profile.h"
#include "app/follow_camera.h"
#include "app/frame_time_graph.h"
#include "app/health_bar.h"
#include "app/input_script.h"
#include "app/live_reload.h"
#include "app/map_render_command.h"
#include "app/map_travel.h"
#include "app/output_files.h"
#include "app/overlay.h"
#include "app/screen_fade.h"
#include "app/screenshot_file.h"
#include "app/state_dump.h"
#include "app/stop_signal.h"
#include "app/world_stream.h"
#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "platform/core.h"
#include "platform/frame_loop.h"
#include "render/renderer_system.h"
#include "render/tile_chunk_cache.h"
#include "render/view_bounds.h"
#include "resources/audio_manager.h"
#include "resources/resource_manager.h"
#include "systems/animation_system.h"
#include "systems/audio_system.h"
#include "systems/breakable_tiles_system.h"
#include "systems/character_animation_state_system.h"
#include "systems/character_state_system.h"
#include "systems/dash_system.h"
#include "systems/ground_system.h"
#include "systems/health_system.h"
#include "systems/movement_system.h"
#include "systems/trigger_system.h"
#include "tiled/importer.h"
#include "tiled/map_bounds.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/world_file.h"
#include "ui/gui_russian_font.h"
#include "ui/ui_button.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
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
constexpr std::size_t kEventLogLength = 1000; // trigger events the state dump keeps, the newest
constexpr float kPlayerHealth = 100.0f;
constexpr float kRespawnFadeSeconds = 0.6f; // from death to black, when the player comes back; as long back again
constexpr Vector2 kFixedStart{7.5f, 7.0f};  // world units: the player's start on a map that marks none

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
std::shared_ptr<tiled::MapRuntime> LoadMap(const tiled::Importer& importer, ResourceManager& resources, World& world,
                                           ecs::Entity mapEntity, const std::string& path, MapStartFailure& failure)
{
    std::shared_ptr<tiled::MapRuntime> map;
    try
    {
        map = importer.LoadFromFile(path);
        auto& tilemap = world.Registry().emplace<TilemapComponent>(mapEntity);
        tilemap.map = map;
        tilemap.mapPath = map->Meta().mapPath;
        RebuildMapContents(world, mapEntity, resources);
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

// Reads the world file; a failure is reported as a map's is, and the game runs on without a map.
std::unique_ptr<WorldStream> LoadWorld(const tiled::Importer& importer, ResourceManager& resources, World& world,
                                       const std::string& path, MapStartFailure& failure)
{
    try
    {
        return std::make_unique<WorldStream>(world, importer, resources, tiled::ReadWorldFile(path));
    }
    catch (const std::exception& error)
    {
        std::printf("Error loading world: %s\n", error.what());
        failure = {error.what(), {tiled::NormalizePath(path)}};
        return nullptr;
    }
}

ecs::Entity CreatePlayer(World& world)
{
    ecs::Registry& registry = world.Registry();
    const ecs::Entity player = world.CreateEntity();
    registry.get<TransformComponent>(player).position = {6.0f, 4.0f};
    registry.get<BoundsComponent>(player).size = {3.2f, 3.0f};

    registry.emplace<AnimationComponent>(player);
    registry.emplace<InputBindingsComponent>(player); // the defaults: W A S D and left Shift (game_keys.h)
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
    registry.emplace<SensorContactsComponent>(player);
    registry.emplace<GroundContactComponent>(player);
    registry.emplace<TileBreakerComponent>(player);
    auto& health = registry.emplace<HealthComponent>(player);
    auto& breakSfx = registry.emplace<AudioBreakSfxComponent>(player);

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
    breakSfx.soundId = "break_sfx";
    breakSfx.path = "assets/audio/break.wav";
    breakSfx.volume = 0.7f;
    health.maximum = kPlayerHealth;
    health.current = kPlayerHealth;
    health.respawnDelay = kRespawnFadeSeconds;
    health.respawnPoint = kFixedStart;
    character.facingVector = movement.lastDirection;
    body.type = BodyType::Dynamic;
    body.gravityScale = 0.0f;
    body.linearDamping = 0.0f;
    collider.size = {0.35f, 0.15f};  // of the 3.2 x 3 bounds: a 1.12 x 0.45 box at the feet
    collider.offset = {0.0f, 1.21f};
    return player;
}

// What the camera is kept inside: the map when its bool property "camera_clamp" is true, a world's bounds when its
// first map's is; nothing otherwise.
std::optional<Rectangle> CameraClamp(const ecs::Registry& registry, ecs::Entity mapEntity, const tiled::MapRuntime* map,
                                     const WorldStream* worldStream)
{
    if (worldStream != nullptr)
    {
        const auto* first = worldStream->Loaded().empty()
                                ? nullptr
                                : registry.try_get<TilemapComponent>(worldStream->Loaded().front().entity);
        const bool clamped =
            first && first->map && tiled::ReadBoolProperty(first->map->Properties(), "camera_clamp", false);
        return clamped ? std::optional(worldStream->Bounds()) : std::nullopt;
    }
    if (map == nullptr || !tiled::ReadBoolProperty(map->Properties(), "camera_clamp", false)) return std::nullopt;
    const Vector2 origin =
        SpatialUtils::WorldToPixels(registry.get<TransformComponent>(mapEntity).position, kPixelsPerUnit);
    const Rectangle bounds = tiled::MapBounds(*map);
    return Rectangle{bounds.x + origin.x, bounds.y + origin.y, bounds.width, bounds.height};
}

// The player at the window's centre, unless the map or world keeps the view on itself.
Camera2D PlayerCamera(const ecs::Registry& registry, ecs::Entity player, const std::optional<Rectangle>& clamp)
{
    const Vector2 target =
        SpatialUtils::WorldToPixels(registry.get<TransformComponent>(player).position, kPixelsPerUnit);
    const Vector2 screen{static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    return FollowCamera(target, screen, kCameraZoom, clamp);
}

// What the step left: the character's state, then its clip, its sounds and the playback of dt more seconds.
void UpdateCharacters(ecs::Registry& registry, float dt)
{
    CharacterStateSystem(registry);
    CharacterAnimationStateSystem(registry);
    AudioSystem(registry, dt);
    AnimationSystem(registry, dt);
}

// One frame of simulation in its binding order: input is read before velocities are set, the physics step comes
// before the sensors are tested and the state systems read velocities, and the clip is chosen before playback
// advances. The game runs in fixed
// steps, as many as the frame's time holds, so the frame time never changes how far anyone goes, and a dash that
// begins and ends inside one long frame is still heard.
void UpdateFrame(World& world, UiButton& button, FixedStepClock& steps, float dt, int frame, StageTimes& times)
{
    ecs::Registry& registry = world.Registry();
    StageClock clock;
    ReadInputForSteps(registry);
    ClearTriggerEvents(registry);
    const int stepCount = TakeFixedSteps(steps, dt);
    for (int step = 0; step < stepCount; ++step)
    {
        DashSystem(registry, kFixedStep);
        GroundSystem(registry);
        MovementSystem(registry);
        HealthSystem(world, kFixedStep);
        MarkPressesRead(registry);
        StageTime(times, FrameStage::InputAndSystems) += clock.Lap();
        world.Step(kFixedStep, kPhysicsSubSteps);
        StageTime(times, FrameStage::Physics) += clock.Lap();
        BreakableTilesSystem(world);
        TriggerSystem(registry, frame); // each step, so a sensor passed through within one long frame still counts
        UpdateCharacters(registry, kFixedStep);
    }
    if (stepCount == 0) UpdateCharacters(registry, 0.0f); // the music starts with the first frame, stepped or not
    button.Update();
    StageTime(times, FrameStage::InputAndSystems) += clock.Lap();
}

// The health bar takes the place under the button; the overlay moves down below it while it shows.
void MakeRoomForHealthBar(HudLayout& layout)
{
    if (layout.overlay.empty()) return;
    const float shift = kHealthBarBounds.y + kHealthBarBounds.height + kHealthBarClearance -
                        layout.overlay.front().position.y;
    if (shift <= 0.0f) return;
    for (PlacedLine& line : layout.overlay) line.position.y += shift;
}

// The world through the camera that follows the player (read after the physics step), a fade over it while the
// player changes place, then the screen-space layer.
void DrawFrame(ecs::Registry& registry, const Camera2D& camera, const tiled::MapRuntime* map, bool guiFontLoaded,
               UiButton& button, const LiveReload& liveReload, const DeveloperView& view, const FrameProfile& profile,
               const ScreenFade& fade, HealthBar& healthBar)
{
    RendererSystem(registry, camera, view.colliders);
    DrawScreenFade(fade);
    const std::vector<OverlayLine> lines = BuildOverlayLines(map, guiFontLoaded);
    const Vector2 screen{static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())};
    HudLayout layout = LayOutHud(screen, lines, view.overlay);
    if (HealthBarShown(healthBar)) MakeRoomForHealthBar(layout);
    DrawOverlay(layout.overlay);
    DrawFrameCounter(layout.frameCounter);
    button.Draw();
    healthBar.bar.Draw();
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
    const tiled::Importer& importer;
    ResourceManager& resources;
    std::size_t nextScripted = 0;
    DeveloperView view;
    FrameProfile profile;
    FixedStepClock steps;
    int frame = 0;
    ScreenFade fade;
    std::deque<TriggerEvent> eventLog; // the newest kEventLogLength, oldest first
    Camera2D camera;                   // the last frame's
    std::unique_ptr<WorldStream> worldStream; // the world played; null when one map is
    int deathsSeen = 0;
    HealthBar healthBar;
};

// A death fades the view to black until the player comes back, and back again; the bar follows the health.
void FollowHealth(Session& session)
{
    const auto& health = session.world.Registry().get<HealthComponent>(session.player);
    if (health.deaths > session.deathsSeen) StartScreenFade(session.fade, 2.0f * health.respawnDelay);
    session.deathsSeen = health.deaths;
    UpdateHealthBar(session.healthBar, health, GetFrameTime());
}

void LogTriggerEvents(Session& session)
{
    const auto& contacts = session.world.Registry().get<SensorContactsComponent>(session.player);
    for (const TriggerEvent& event : contacts.events) session.eventLog.push_back(event);
    while (session.eventLog.size() > kEventLogLength) session.eventLog.pop_front();
}

// Where the player stands, world pixels: the middle of its collider, at its feet.
Vector2 PlayerFeet(const Session& session)
{
    const ecs::Registry& registry = session.world.Registry();
    Vector2 feet = registry.get<TransformComponent>(session.player).position;
    if (const auto* collider = registry.try_get<BoxColliderComponent>(session.player)) feet = feet + collider->offset;
    return SpatialUtils::WorldToPixels(feet, kPixelsPerUnit);
}

// The world map the player stands in becomes the game's current map: its saves reload, its music plays.
void FollowWorldMap(Session& session, const LoadedWorldMap& current, float crossFadeSeconds)
{
    const auto& tilemap = session.world.Registry().get<TilemapComponent>(current.entity);
    if (tilemap.map == session.map) return;
    session.map = tilemap.map;
    session.liveReload.FollowMap(session.map->Meta().mapPath, current.entity);
    PlayMapMusic(session.world.Registry(), session.mapEntity, *session.map, crossFadeSeconds);
}

// Loads and unloads the world's maps around the camera, and follows the player from map to map.
void StreamWorld(Session& session)
{
    if (!session.worldStream) return;
    const Camera2D camera = PlayerCamera(session.world.Registry(), session.player,
                                         CameraClamp(session.world.Registry(), session.mapEntity, session.map.get(),
                                                     session.worldStream.get()));
    session.worldStream->Update(ComputeCameraWorldBounds(camera));
    const Vector2 feet = PlayerFeet(session);
    if (const LoadedWorldMap* current = session.worldStream->MapAt(feet))
        FollowWorldMap(session, *current, kMapMusicCrossFadeSeconds);
}

// A world replaces the single map: its map entity keeps the music and nothing else.
void LeaveSingleMap(Session& session)
{
    auto* tilemap = session.world.Registry().try_get<TilemapComponent>(session.mapEntity);
    if (tilemap == nullptr) return;
    tilemap->map.reset();
    RebuildMapContents(session.world, session.mapEntity, session.resources); // without a map: its colliders go
    session.world.Registry().remove<TilemapComponent>(session.mapEntity);
}

// Plays the world file in place of what plays (a drop, or a save of the world's file), or, while a world plays, the
// map. The player keeps its place; when that lies in none of the new world's maps, it goes to the world's start.
// Throws the reason when the file does not load, leaving everything as it was.
void OpenWorldOrMap(Session& session, const std::string& path)
{
    const MapReloadTarget target{&session.world, session.mapEntity, &session.map, &session.importer,
                                 &session.resources, path};
    if (!tiled::IsWorldFilePath(path))
    {
        std::shared_ptr<tiled::MapRuntime> map = session.importer.LoadFromFile(path);
        session.worldStream.reset();
        session.liveReload.FollowWorld("");
        ReplaceMap(target, std::move(map));
        session.liveReload.FollowMap(session.map->Meta().mapPath, session.mapEntity);
        return;
    }
    tiled::WorldFile file;
    try
    {
        file = tiled::ReadWorldFile(path);
    }
    catch (const tiled::WorldFileError& error)
    {
        throw tiled::MapLoadError(error.what(), error.what(), {tiled::NormalizePath(path)});
    }
    session.worldStream.reset(); // the old world's maps go before the new one's come
    LeaveSingleMap(session);
    session.map.reset();
    session.worldStream = std::make_unique<WorldStream>(session.world, session.importer, session.resources,
                                                        std::move(file));
    session.liveReload.FollowWorld(session.worldStream->File().path);
    StreamWorld(session);
    if (session.worldStream->MapAt(PlayerFeet(session)) != nullptr) return;
    if (const std::optional<Vector2> start = session.worldStream->StartSpawn())
        session.world.TeleportEntity(session.player, *start, 0.0f);
    StreamWorld(session);
}

// A door inside a world to a map of the same world: the player moves there, the world streams on. False when the
// door leads out of the world.
bool TravelWithinWorld(Session& session, const DoorComponent& door)
{
    WorldStream& stream = *session.worldStream;
    const Vector2 feet = PlayerFeet(session);
    const LoadedWorldMap* target = door.targetMap.empty() ? stream.MapAt(feet) : stream.LoadByPath(door.targetMap);
    if (target == nullptr) return false;
    const LoadedWorldMap arrival = *target;
    const auto& map = *session.world.Registry().get<TilemapComponent>(arrival.entity).map;
    const Vector2 spawn = ArrivalSpawn(map, door.targetSpawn);
    const Vector2 origin = session.world.Registry().get<TransformComponent>(arrival.entity).position;
    session.world.TeleportEntity(session.player, origin + Vector2{spawn.x / kPixelsPerUnit, spawn.y / kPixelsPerUnit},
                                 0.0f);
    if (auto* body = session.world.Registry().try_get<Rigidbody2DComponent>(session.player); body && body->bodyId)
        body->bodyId->SetLinearVelocity({0.0f, 0.0f});
    FollowWorldMap(session, arrival, kMapMusicCrossFadeSeconds);
    session.liveReload.FollowMap(session.map->Meta().mapPath, arrival.entity); // clears an earlier door's failure
    return true;
}

// Takes the player through the door; a door that leads nowhere leaves everything as it was and says why.
void TravelThroughDoor(Session& session, const DoorComponent& door)
{
    if (session.worldStream)
    {
        try
        {
            if (TravelWithinWorld(session, door))
            {
                StartScreenFade(session.fade, kDoorFadeSeconds);
                ClearTriggerEvents(session.world.Registry());
                TriggerSystem(session.world.Registry(), session.frame);
                LogTriggerEvents(session);
                return;
            }
        }
        catch (const std::exception& error)
        {
            session.liveReload.ShowDoorFailure(error.what());
            return;
        }
    }
    const MapReloadTarget target{&session.world, session.mapEntity, &session.map, &session.importer,
                                 &session.resources, session.map ? session.map->Meta().mapPath : std::string()};
    DoorArrival arrival;
    // A door out of a world loads its map afresh, even one the world holds too.
    try
    {
        arrival = PlanDoorArrival(session.importer, session.map, door);
    }
    catch (const tiled::MapLoadError& error)
    {
        session.liveReload.ShowDoorFailure(error.Reason());
        return;
    }
    catch (const std::exception& error)
    {
        session.liveReload.ShowDoorFailure(error.what());
        return;
    }
    session.worldStream.reset(); // a door out of a world: the one map it leads to is played from now on
    EnterThroughDoor(target, session.player, std::move(arrival));
    session.liveReload.FollowMap(session.map->Meta().mapPath, session.mapEntity);
    PlayMapMusic(session.world.Registry(), session.mapEntity, *session.map, kMapMusicCrossFadeSeconds);
    StartScreenFade(session.fade, kDoorFadeSeconds);
    // Where the player arrives counts as touched already: a door under the spawn fires only once it is left.
    ClearTriggerEvents(session.world.Registry());
    TriggerSystem(session.world.Registry(), session.frame);
    LogTriggerEvents(session);
}

// The frame's sensor events go to the log; the first door entered takes the player through.
void HandleTriggerEvents(Session& session)
{
    auto& contacts = session.world.Registry().get<SensorContactsComponent>(session.player);
    const DoorComponent* door = nullptr;
    for (const TriggerEvent& event : contacts.events)
    {
        if (door != nullptr || !event.door || event.type != TriggerEventType::Enter) continue;
        if (session.world.IsValid(event.sensor)) door = session.world.Registry().try_get<DoorComponent>(event.sensor);
    }
    LogTriggerEvents(session);
    if (door != nullptr) TravelThroughDoor(session, DoorComponent(*door)); // a copy: the travel destroys the door
}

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
    UpdateFrame(session.world, session.button, session.steps, GetFrameTime(), session.frame, times);
    HandleTriggerEvents(session);
    FollowHealth(session);
    StreamWorld(session);
    AdvanceScreenFade(session.fade, GetFrameTime());
    clock.Lap();
    BeginDrawing();
    session.camera = PlayerCamera(session.world.Registry(), session.player,
                                  CameraClamp(session.world.Registry(), session.mapEntity, session.map.get(),
                                              session.worldStream.get()));
    DrawFrame(session.world.Registry(), session.camera, session.map.get(), session.guiFontLoaded, session.button,
              session.liveReload, session.view, session.profile, session.fade, session.healthBar);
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
    // The run ends with its last frame, not on the call after: a browser keeps a frame's pixels only until it has
    // shown them, so the final screenshot must be read before this callback returns.
    return options.frames < 0 || session.frame < options.frames;
}

// The entity of the map the player is in: the one map's, or the world map's under the player.
ecs::Entity CurrentMapEntity(const Session& session)
{
    if (!session.worldStream) return session.mapEntity;
    const Vector2 feet = PlayerFeet(session);
    const LoadedWorldMap* current = session.worldStream->MapAt(feet);
    return current ? current->entity : ecs::null;
}

std::vector<std::string> LoadedMapNames(const Session& session)
{
    const auto name = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
    if (!session.worldStream)
        return session.map ? std::vector{name(session.map->Meta().mapPath)} : std::vector<std::string>{};
    std::vector<std::string> names;
    for (const LoadedWorldMap& loaded : session.worldStream->Loaded())
        names.push_back(name(session.worldStream->File().maps[loaded.index].path));
    std::sort(names.begin(), names.end());
    return names;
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
                                         CurrentMapEntity(session),
                                         session.map.get(),
                                         session.audio.IsInitialized(),
                                         session.audio.CurrentTrackId(),
                                         session.guiFontLoaded,
                                         session.liveReload.Counts(),
                                         session.liveReload.Notice(),
                                         session.camera,
                                         &session.eventLog,
                                         session.worldStream ? session.worldStream->File().path : std::string(),
                                         LoadedMapNames(session)};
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
    SetWindowMinSize(kMinScreenWidth, kMinScreenHeight); // before the window opens: it may start smaller than asked
    InitWindow(kScreenWidth, kScreenHeight, kWindowTitle);
    if (!options.headless && !IsWindowShownOnDisplay())
    {
        CloseWindow();
        std::fputs("no display: set DISPLAY, or run with --headless\n", stderr);
        return 1;
    }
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
    std::shared_ptr<tiled::MapRuntime> map;
    std::unique_ptr<WorldStream> worldStream;
    if (tiled::IsWorldFilePath(options.mapPath))
        worldStream = LoadWorld(importer, resources, world, options.mapPath, mapFailure);
    else
        map = LoadMap(importer, resources, world, mapEntity, options.mapPath, mapFailure);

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
    world.TeleportEntity(player, kFixedStart, 0.0f);
    if (map)
    {
        // The map's own start point, where it marks one; the fixed start above otherwise.
        if (const std::optional<Vector2> spawn = StartSpawn(*map, registry.get<TransformComponent>(mapEntity).position))
            world.TeleportEntity(player, *spawn, 0.0f);
        PlayMapMusic(registry, mapEntity, *map, 0.0f);
    }
    if (worldStream)
        if (const std::optional<Vector2> spawn = worldStream->StartSpawn()) world.TeleportEntity(player, *spawn, 0.0f);
    UiButton button(kGuiButtonBounds.x, kGuiButtonBounds.y, kGuiButtonBounds.width, kGuiButtonBounds.height, "Кнопка",
                    [] {});
    const bool watch = options.watch.value_or(!options.headless);
    LiveReload liveReload(MapReloadTarget{&world, mapEntity, &map, &importer, &resources, options.mapPath}, loader,
                          player, watch ? std::optional(FileWatchMethod::Notify) : std::nullopt);
    if (!map && !worldStream) liveReload.ShowMapStartFailure(mapFailure.reason, mapFailure.files);

    FrameProfile profile;
    profile.keepRun = !options.profilePath.empty();
    Session session{options, script,    world, player, mapEntity, map, guiFontLoaded, button, liveReload, audio,
                    importer, resources, 0,    {},     profile,   {},  0,   {},            {},     {},
                    std::move(worldStream), 0, {}};
    session.liveReload.SetWorldOpener([&session](const std::string& path) { OpenWorldOrMap(session, path); });
    if (session.worldStream)
    {
        session.liveReload.FollowWorld(session.worldStream->File().path);
        StreamWorld(session); // the maps around the start, before the first frame
        if (session.map) PlayMapMusic(registry, mapEntity, *session.map, 0.0f);
    }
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
