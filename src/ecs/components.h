// components.h: every component of the game, plus AnimationClip, ButtonState and the enums the systems switch on.
// The systems talk to each other only through these fields. Positions, sizes and offsets are world units
// (1 unit = 100 pixels), texture rectangles texture pixels, angles radians; +y points down.
#pragma once

#include "ecs/collider_grid.h"
#include "ecs/registry.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class b2Body;
class b2Fixture;

namespace tiled
{
class MapRuntime;
}

// Values are stored and compared as integers; the order differs from the physics library's own numbering.
enum class BodyType : std::int32_t
{
    Static = 0,
    Dynamic = 1,  // also what any value other than Static and Kinematic creates
    Kinematic = 2,
};

enum class CharacterFacingDirection : std::int32_t
{
    Down = 0,
    Up = 1,
    Left = 2,
    Right = 3,
};

enum class CharacterState : std::int32_t
{
    Idle = 0,
    Walk = 1,
    Dash = 2,
};

// World pose.
struct TransformComponent
{
    Vector2 position{0.0f, 0.0f};  // centre of the entity
    float rotation = 0.0f;         // radians
};

// Nominal size; sprite and collider sizes are fractions of it.
struct BoundsComponent
{
    Vector2 size{1.0f, 1.0f};  // full width and height
};

// What to draw for an entity.
struct SpriteComponent
{
    std::string textureId = "missing_texture";
    Rectangle sourceRect{0.0f, 0.0f, 0.0f, 0.0f};  // texture pixels; width or height <= 0 means the whole texture
    Color tint{255, 255, 255, 255};
    Vector2 offset{0.0f, 0.0f};  // sprite centre relative to the transform position
    Vector2 scale{1.0f, 1.0f};   // multiple of BoundsComponent::size
    bool flipX = false;
    bool visible = true;
    int layer = 0;  // first sort key of the draw queue; smaller draws first
};

// A cell of one of a map's tile layers. tileLayer counts the map's tile layers depth first (a group's children at
// its place), from 0.
struct TileCellRef
{
    std::uint32_t tileLayer = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
};

inline bool operator==(TileCellRef a, TileCellRef b)
{
    return a.tileLayer == b.tileLayer && a.column == b.column && a.row == b.row;
}

// A loaded tile map. The application keeps its own reference to the same map.
struct TilemapComponent
{
    std::shared_ptr<tiled::MapRuntime> map;
    std::string mapPath;  // informational copy of the map's resolved path
    bool visible = true;
    std::vector<ecs::Entity> colliderEntities;  // owned by the tile collision builder
    ColliderGrid colliderGrid;                  // the same colliders by place, for drawing those in view
    std::vector<ecs::Entity> objectEntities;    // the map's objects come alive; owned by RebuildMapEntities
    // Cells emptied by breaking their tile since this map was loaded, in the order they broke. Whatever caches the
    // map's drawing reads the newest ones to know which cells changed.
    std::vector<TileCellRef> brokenCells;
};

// A map object come alive as an animated entity: what the map names it, and the sheet it plays.
struct MapObjectComponent
{
    std::string name;
    std::string className;
    std::string sheetPath; // absolute: the object's "sheet", resolved against its map
    std::string imagePath; // the sheet's image, as its loader read it
    std::string clip;      // the tag it plays: its "animation", else the sheet's first
};

// Walking tuning, plus the facing that survives frames without input.
struct MovementComponent
{
    float speed = 3.0f;                 // world units per second
    Vector2 lastDirection{0.0f, 1.0f};  // last move intent that had a direction; (0, 1) faces down
};

// One animation clip: explicit frames, or an evenly stepped strip when `frames` is empty.
struct AnimationClip
{
    std::string name;
    std::vector<Rectangle> frames;      // texture pixels
    std::vector<float> frameDurations;  // seconds, parallel to frames
    Rectangle firstFrame{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 frameStep{0.0f, 0.0f};  // (0, 0) means (firstFrame.width, 0)
    int frameCount = 1;
    float framesPerSecond = 12.0f;  // used when frameDurations is empty
    bool loop = true;
};

// Clip list and playback state.
struct AnimationComponent
{
    std::vector<AnimationClip> clips;
    std::string requestedClip;
    std::string activeClip;
    int frameIndex = 0;
    float frameTimer = 0.0f;  // seconds accumulated towards the next frame
    float playbackSpeed = 1.0f;
    bool playing = true;
    bool restartRequested = false;
};

// Dash tuning and timers.
struct DashComponent
{
    float speed = 10.0f;               // world units per second
    float duration = 0.12f;            // seconds
    float cooldown = 0.35f;            // seconds from the start of one dash to the next
    float timeRemaining = 0.0f;        // > 0 while dashing
    float cooldownRemaining = 0.0f;
    Vector2 direction{0.0f, 1.0f};
    bool requireMoveInput = false;  // dash only while a movement direction is held
};

// Keyboard and gamepad bindings; KEY_NULL and GAMEPAD_BUTTON_UNKNOWN leave an action unbound. Keys win when
// both give a direction; `enabled` turns both off.
// InputBindingsComponent::gamepad: the first pad plugged in plays, whatever slot it holds; when it goes, the next
// pad still plugged in takes over.
inline constexpr int kFirstConnectedGamepad = -1;

struct InputBindingsComponent
{
    KeyboardKey moveLeftKey = KEY_A;
    KeyboardKey moveRightKey = KEY_D;
    KeyboardKey moveUpKey = KEY_W;
    KeyboardKey moveDownKey = KEY_S;
    KeyboardKey dashKey = KEY_LEFT_SHIFT;
    int gamepad = kFirstConnectedGamepad;  // which pad slot drives this entity
    GamepadAxis moveAxisX = GAMEPAD_AXIS_LEFT_X;
    GamepadAxis moveAxisY = GAMEPAD_AXIS_LEFT_Y;
    float stickDeadZone = 0.25f;  // stick deflection (length, 0..1) below which the stick gives no direction
    GamepadButton moveLeftButton = GAMEPAD_BUTTON_LEFT_FACE_LEFT;
    GamepadButton moveRightButton = GAMEPAD_BUTTON_LEFT_FACE_RIGHT;
    GamepadButton moveUpButton = GAMEPAD_BUTTON_LEFT_FACE_UP;
    GamepadButton moveDownButton = GAMEPAD_BUTTON_LEFT_FACE_DOWN;
    GamepadButton dashButton = GAMEPAD_BUTTON_RIGHT_FACE_DOWN;
    GamepadButton dashAltButton = GAMEPAD_BUTTON_RIGHT_TRIGGER_1;
    bool normalizeDiagonal = true;
    bool enabled = true;
};

struct ButtonState
{
    bool pressed = false;   // went down this frame
    bool down = false;      // held
    bool released = false;  // went up this frame
};

// Per-frame input snapshot; later systems read this, never the keyboard.
struct InputIntentComponent
{
    Vector2 move{0.0f, 0.0f};  // keys and d-pad: each axis -1, 0 or +1 before normalisation; stick: length 1
    ButtonState dash;
    int gamepad = -1;  // the pad slot read this frame; -1 when none is plugged in
    Vector2 mousePosition{0.0f, 0.0f};  // screen pixels
    Vector2 mouseDelta{0.0f, 0.0f};     // screen pixels since the last frame
    float mouseWheel = 0.0f;
};

// Physics body settings, read when the body is created.
struct Rigidbody2DComponent
{
    BodyType type = BodyType::Dynamic;
    bool fixedRotation = true;
    bool bullet = false;
    float gravityScale = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    // Static only: the box joins the static body World keeps for its region of the world, as a fixture of its own,
    // so thousands of map colliders cost the physics step nothing. bodyId is then that shared body: never destroy,
    // move or read it as this entity's own; TeleportEntity moves the box.
    bool sharedBody = false;
    b2Body* bodyId = nullptr;  // owned by World; null while the entity has no body
};

// Box shape settings, read when the body is created.
struct BoxColliderComponent
{
    Vector2 size{1.0f, 1.0f};    // fraction of BoundsComponent::size, per axis
    Vector2 offset{0.0f, 0.0f};  // box centre relative to the body origin, not scaled by the bounds
    float density = 1.0f;
    float friction = 0.3f;
    float restitution = 0.0f;
    bool isSensor = false;
    b2Fixture* shapeId = nullptr;  // owned by the body; null while there is none
};

// A convex outline the collider's shape takes instead of its box, for map cells that are not rectangles
// (isometric diamonds and runs of them, hexagons) and solid map objects; two corners make one edge (a segment of a
// polyline). BoundsComponent then holds the outline's axis-aligned size, and BoxColliderComponent its material.
struct ColliderPolygonComponent
{
    std::array<Vector2, 8> vertices{};  // world units, relative to the entity's position
    std::uint8_t count = 0;             // vertices in use: 2 is an edge; 0 or 1 leaves the box
};

// Facing and motion state.
struct CharacterStateComponent
{
    CharacterFacingDirection facing = CharacterFacingDirection::Down;
    CharacterState state = CharacterState::Idle;
    Vector2 facingVector{0.0f, 1.0f};  // unit vector of the last known facing
};

// Clip names per motion state and facing; an empty name is treated as absent.
struct CharacterAnimationSetComponent
{
    std::string idleDown = "Idle";
    std::string idleUp = "Idle";
    std::string idleSide = "Idle";
    std::string walkDown = "WalkDown";
    std::string walkUp = "WalkUp";
    std::string walkSide = "WalkDown";
    std::string dashDown;
    std::string dashUp;
    std::string dashSide;
    bool flipWhenFacingLeft = true;
};

// Background music request.
struct AudioMusicComponent
{
    std::string trackId;
    std::string path;
    float volume = 0.65f;
    bool loop = true;
    bool enabled = true;  // the first enabled music component wins
    bool restartRequested = false;
    float crossFadeSeconds = 0.0f;  // how long a change of track fades the old one out and this one in
};

// Sound played when a dash starts.
struct AudioDashSfxComponent
{
    std::string soundId;
    std::string path;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool enabled = true;
    bool wasDashing = false;  // dashing at the last audio update (edge detection)
};

// Footsteps while walking.
struct AudioFootstepSfxComponent
{
    std::string soundId;
    std::string path;
    float interval = 0.28f;  // seconds between steps, never less than 0.05 when applied
    float timer = 0.0f;      // seconds until the next step
    float volume = 0.8f;
    float pitch = 1.0f;
    bool enabled = true;
};

// Marks the entity that hears.
struct AudioListenerComponent
{
    bool active = true;
};

// Marks the player entity.
struct PlayerTag
{
};

// A collider that reports when the player starts and stops touching it (a trigger tile, a trigger layer's cells, a
// trigger object or a door). What it names is copied into every event, so events outlive the map that made them.
struct SensorComponent
{
    std::string mapFile;    // file name of the map that holds it
    std::string objectName; // empty for tiles
    std::uint32_t objectId = 0; // 0 for tiles, which have no object id
    std::string className;  // the object's or the tile's class; may be empty
};

// A sensor that takes the player to another place: the spawn `targetSpawn` of the map `targetMap`.
struct DoorComponent
{
    std::string targetMap;   // absolute path, resolved against the door's own map; empty = the same map
    std::string targetSpawn; // empty = the map's start spawn
};

enum class TriggerEventType : std::int32_t
{
    Enter = 0,
    Exit = 1,
};

struct TriggerEvent
{
    int frame = 0;
    TriggerEventType type = TriggerEventType::Enter;
    ecs::Entity sensor = ecs::null; // may be gone by the time the event is read (its map unloaded)
    SensorComponent source;
    bool door = false;
};

// On the entity whose collider trips sensors (the player): the sensors it touches now (as the Enter event each one
// gave) and this frame's events in the order they happened. TriggerSystem fills both (ClearTriggerEvents empties
// `events` as a frame begins); game code reads `events` once the frame's steps have run.
struct SensorContactsComponent
{
    std::vector<TriggerEvent> touching;
    std::vector<TriggerEvent> events;
};

// What the tiles under the entity's feet collider do this frame (GroundSystem writes it; walking and health read
// it). Only tiles that set the property count; with none under the feet both stay neutral.
struct GroundContactComponent
{
    float slowMultiplier = 1.0f; // walking speed factor: the smallest "slow_multiplier" underfoot, within [0, 4]
    float damage = 0.0f;         // health points a second: the largest "damage" underfoot; negative heals
};

// Health points. At 0 the entity dies: it stands still for respawnDelay seconds (the view fades to black), then
// comes back with full health at respawnPoint, or at the start spawn of the map it died in.
struct HealthComponent
{
    float maximum = 100.0f;
    float current = 100.0f;
    int deaths = 0;
    float respawnDelay = 0.6f;         // seconds
    float respawnTimer = 0.0f;         // > 0 while dead: seconds left until the respawn
    Vector2 respawnPoint{0.0f, 0.0f};  // world units: where it comes back when its map marks no start
    Vector2 pendingRespawn{0.0f, 0.0f}; // world units: where it comes back this time, fixed when it died
};

// A static collider that lets bodies through one way only: a body is held only while it lies wholly beyond the
// collider's far side along `normal`, so it passes moving along `normal` and is stopped moving against it.
struct OneWayComponent
{
    Vector2 normal{0.0f, 1.0f}; // world, unit length: the way through, as the normal of the face it leaves by
};

// A map collider of breakable tiles: the block of cells it covers (neighbouring breakable cells merge as solid ones
// do) and the map entity that holds them. A dash breaks the cells it touches; the rest of the block is built anew.
struct BreakableTileComponent
{
    ecs::Entity mapEntity = ecs::null;
    TileCellRef cell;         // the block's top-left cell
    std::int32_t columns = 1; // the block's size in cells
    std::int32_t rows = 1;
};

inline bool operator==(const BreakableTileComponent& a, const BreakableTileComponent& b)
{
    return a.mapEntity == b.mapEntity && a.cell == b.cell && a.columns == b.columns && a.rows == b.rows;
}

// A breakable collider a dash ran into during the physics step, and the box (world units) the dashing collider
// swept while it touched it.
struct BreakTouch
{
    ecs::Entity collider = ecs::null;
    Rectangle sweep{0.0f, 0.0f, 0.0f, 0.0f};
};

// On an entity whose dash breaks breakable tiles: the physics step lets it through those it touches while it dashes
// and lists them here; BreakableTilesSystem breaks them after the step and counts them for the sound.
struct TileBreakerComponent
{
    std::vector<BreakTouch> touched; // breakable colliders met in this frame's step, each once
    int brokenThisFrame = 0;
};

// Sound played when the entity breaks tiles (once a frame, however many broke).
struct AudioBreakSfxComponent
{
    std::string soundId;
    std::string path;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool enabled = true;
};
