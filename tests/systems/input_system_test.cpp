/*
 * Tests InputSystem through the platform's real input path. Keys, scripted pad axes, buttons and
 * mouse moves are injected as events, and PollInputEvents applies them as one frame before
 * InputSystem turns them into each bound entity's move and dash intent. A global environment keeps
 * a headless window open for all tests. The fixture's TearDown releases everything the tests
 * touch, so no key, button or stick state carries into the next test. The last two tests reopen
 * the window and plug in SDL virtual controllers instead, to check unplugging and which pad the
 * player uses.
 */
#include "platform/core.h"
#include "systems/input_system.h"
#include "systems/movement_system.h"

#include <SDL.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <tuple>

namespace
{

// Input state comes from the platform's event table, so a headless window must exist.
class HeadlessWindow : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        // Headless mode is set before InitWindow so that no real window opens.
        SetHeadlessMode(true);
        InitWindow(64, 64, "input tests");
    }
    void TearDown() override
    {
        CloseWindow();
    }
};

// Registering at static initialisation makes the window exist before the first test runs. Google
// Test owns and deletes the environment.
const auto* const kWindow = ::testing::AddGlobalTestEnvironment(new HeadlessWindow);

// Keys go down (or up) through the platform's event queue, as if typed, and the next poll applies them.
void Press(std::initializer_list<int> keys)
{
    for (const int key : keys) InjectKeyEvent(key, true);
    // All the keys are injected before one single poll, so they go down together in the same
    // frame.
    PollInputEvents();
}

void Release(std::initializer_list<int> keys)
{
    for (const int key : keys) InjectKeyEvent(key, false);
    PollInputEvents();
}

// The scripted pad 0: its stick at (x, y) and these buttons going down or up, applied at the next poll.
void SetStick(float x, float y)
{
    // Both left-stick axes are written every time, so a new stick position fully replaces the last
    // one.
    InjectGamepadAxisEvent(0, GAMEPAD_AXIS_LEFT_X, x);
    InjectGamepadAxisEvent(0, GAMEPAD_AXIS_LEFT_Y, y);
    PollInputEvents();
}

void PressPad(std::initializer_list<int> buttons, bool down = true)
{
    // Calling with down set to false releases the same buttons.
    for (const int button : buttons) InjectGamepadButtonEvent(0, button, down);
    PollInputEvents();
}

void CenterStickAndReleasePad()
{
    // This walks the button codes from LEFT_FACE_UP through RIGHT_THUMB and releases each one, so
    // the code relies on that range covering every button the tests press.
    for (int button = GAMEPAD_BUTTON_LEFT_FACE_UP; button <= GAMEPAD_BUTTON_RIGHT_THUMB; ++button)
        InjectGamepadButtonEvent(0, button, false);
    SetStick(0.0f, 0.0f);
}

class InputSystemTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // This releases every key any test presses, including KEY_NULL, which is injected as a key
        // in UnboundKeyNeverReadsAsHeld.
        Release({KEY_W, KEY_A, KEY_S, KEY_D, KEY_LEFT_SHIFT, KEY_LEFT, KEY_RIGHT, KEY_NULL});
        CenterStickAndReleasePad();
        PollInputEvents(); // clears this frame's released flags
    }

    // Default bindings are used unless a test passes its own. The bindings are copied into the new
    // entity.
    ecs::Entity MakePlayer(InputBindingsComponent bindings = {})
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<InputBindingsComponent>(entity) = bindings;
        registry.emplace<InputIntentComponent>(entity);
        return entity;
    }

    ecs::Registry registry;
};

} // namespace

TEST_F(InputSystemTest, HeldKeysBecomeTheMoveIntent)
{
    const struct
    {
        const char* name;
        std::initializer_list<int> held;
        bool normalizeDiagonal;
        Vector2 move;
    } cases[] = {
        {"nothing", {}, true, {0.0f, 0.0f}},
        {"up", {KEY_W}, true, {0.0f, -1.0f}},
        {"left", {KEY_A}, true, {-1.0f, 0.0f}},
        {"opposites cancel", {KEY_A, KEY_D}, true, {0.0f, 0.0f}},
        {"opposites cancel, up stays whole", {KEY_A, KEY_D, KEY_W}, true, {0.0f, -1.0f}},
        {"normalised diagonal", {KEY_W, KEY_D}, true, {0.70710677f, -0.70710677f}},
        {"raw diagonal", {KEY_W, KEY_D}, false, {1.0f, -1.0f}},
        {"down left", {KEY_S, KEY_A}, true, {-0.70710677f, 0.70710677f}},
    };
    // Each case makes its own player and then releases and destroys it, so one case's held keys
    // never reach the next. Up is -y. A normalised diagonal has 1/√2 ≈ 0.70710677 on each axis,
    // while a raw diagonal keeps (1, -1).
    for (const auto& c : cases)
    {
        InputBindingsComponent bindings;
        bindings.normalizeDiagonal = c.normalizeDiagonal;
        const ecs::Entity player = MakePlayer(bindings);
        Press(c.held);
        InputSystem(registry);
        const Vector2 move = registry.get<InputIntentComponent>(player).move;
        EXPECT_FLOAT_EQ(move.x, c.move.x) << c.name;
        EXPECT_FLOAT_EQ(move.y, c.move.y) << c.name;
        Release(c.held);
        registry.destroy(player);
    }
}

TEST_F(InputSystemTest, ReboundKeysAreRead)
{
    InputBindingsComponent bindings;
    bindings.moveLeftKey = KEY_LEFT;
    bindings.moveRightKey = KEY_RIGHT;
    const ecs::Entity player = MakePlayer(bindings);
    // KEY_A moves left under the default bindings in the case above. Once left is rebound to the
    // arrow key, KEY_A is no longer read, and only KEY_RIGHT counts.
    Press({KEY_RIGHT, KEY_A});
    InputSystem(registry);
    EXPECT_EQ(registry.get<InputIntentComponent>(player).move, (Vector2{1.0f, 0.0f}));
}

TEST_F(InputSystemTest, DashFlagsFollowTheKeyOverFrames)
{
    const ecs::Entity player = MakePlayer();
    const auto dash = [&] {
        InputSystem(registry);
        const ButtonState state = registry.get<InputIntentComponent>(player).dash;
        return std::tuple{state.pressed, state.down, state.released};
    };
    Press({KEY_LEFT_SHIFT});
    EXPECT_EQ(dash(), std::tuple(true, true, false)) << "frame it goes down";
    // A poll with no events starts a new frame with the key still down, so only the down flag
    // should remain.
    PollInputEvents();
    EXPECT_EQ(dash(), std::tuple(false, true, false)) << "held";
    Release({KEY_LEFT_SHIFT});
    EXPECT_EQ(dash(), std::tuple(false, false, true)) << "frame it goes up";
}

// KEY_NULL marks an unbound action: it never fires, even with an event for code 0 in the queue, and it leaves
// the other bindings working.
TEST_F(InputSystemTest, UnboundKeyNeverReadsAsHeld)
{
    InputBindingsComponent bindings;
    bindings.moveLeftKey = KEY_NULL;
    bindings.dashKey = KEY_NULL;
    const ecs::Entity player = MakePlayer(bindings);
    // An event for code 0 really sits in the queue here, next to a real KEY_D press.
    Press({KEY_NULL, KEY_D});
    InputSystem(registry);
    const auto& intent = registry.get<InputIntentComponent>(player);
    EXPECT_EQ(intent.move, (Vector2{1.0f, 0.0f}));
    EXPECT_FALSE(intent.dash.pressed || intent.dash.down || intent.dash.released);
    // A detail helper is read directly: an axis with both of its keys unbound gives 0.
    EXPECT_EQ(input_system_detail::ReadAxis(KEY_NULL, KEY_NULL), 0.0f);
}

TEST_F(InputSystemTest, DisabledBindingsZeroTheIntentButKeepTheMouse)
{
    InputBindingsComponent bindings;
    bindings.enabled = false;
    const ecs::Entity player = MakePlayer(bindings);
    auto& intent = registry.get<InputIntentComponent>(player);
    // These non-zero values show that disabled bindings actively clear the intent rather than just
    // skipping the entity.
    intent.move = {1.0f, 0.0f};
    intent.dash = ButtonState{true, true, true};

    Press({KEY_W, KEY_LEFT_SHIFT});
    InjectMouseMove({30.0f, 20.0f});
    PollInputEvents();
    InputSystem(registry);

    EXPECT_EQ(intent.move, (Vector2{0.0f, 0.0f}));
    EXPECT_FALSE(intent.dash.pressed || intent.dash.down || intent.dash.released);
    EXPECT_EQ(intent.mousePosition, (Vector2{30.0f, 20.0f}));
    // The mouse position is still copied into the intent, and it matches the platform's own
    // reading.
    EXPECT_EQ(intent.mousePosition, GetMousePosition());
}

TEST_F(InputSystemTest, EntitiesWithoutBindingsAreLeftAlone)
{
    const ecs::Entity bystander = registry.create();
    registry.emplace<InputIntentComponent>(bystander).move = {0.5f, 0.5f};
    Press({KEY_D});
    InputSystem(registry);
    // The key press reaches nobody here, because InputSystem only writes to entities that have an
    // InputBindingsComponent.
    EXPECT_EQ(registry.get<InputIntentComponent>(bystander).move, (Vector2{0.5f, 0.5f}));
}

TEST_F(InputSystemTest, StickPastTheDeadZoneWalksAtFullSpeedAndInsideItNothing)
{
    // Past the dead zone, the stick's direction is scaled to length 1. For example (0.3, 0.4) has
    // length 0.5 and becomes (0.6, 0.8). The cases at lengths 0.24 and about 0.283 show the dead
    // zone is measured on the stick's length, not on each axis separately.
    constexpr float kHalfRoot2 = 0.70710677f;
    const struct
    {
        const char* name;
        Vector2 stick;
        Vector2 move;
    } cases[] = {
        {"centred", {0.0f, 0.0f}, {0.0f, 0.0f}},
        {"inside the dead zone", {0.2f, 0.0f}, {0.0f, 0.0f}},
        {"inside the dead zone on both axes", {0.17f, -0.17f}, {0.0f, 0.0f}}, // 0.24 long
        {"just past it: full speed", {0.3f, 0.0f}, {1.0f, 0.0f}},
        {"up, half way", {0.0f, -0.5f}, {0.0f, -1.0f}},
        {"diagonal, half way", {0.4f, 0.4f}, {kHalfRoot2, kHalfRoot2}},
        {"diagonal, full", {-1.0f, -1.0f}, {-kHalfRoot2, -kHalfRoot2}},
        {"each axis inside, together past it", {0.2f, 0.2f}, {kHalfRoot2, kHalfRoot2}},
        {"any angle", {0.3f, 0.4f}, {0.6f, 0.8f}},
    };
    const ecs::Entity player = MakePlayer();
    // One player serves every case, because SetStick replaces both axes each time.
    for (const auto& c : cases)
    {
        SetStick(c.stick.x, c.stick.y);
        InputSystem(registry);
        const Vector2 move = registry.get<InputIntentComponent>(player).move;
        EXPECT_NEAR(move.x, c.move.x, 1e-6f) << c.name;
        EXPECT_NEAR(move.y, c.move.y, 1e-6f) << c.name;
    }
}

TEST_F(InputSystemTest, DpadWalksLikeTheKeys)
{
    const struct
    {
        const char* name;
        std::initializer_list<int> held;
        Vector2 move;
    } cases[] = {
        {"up", {GAMEPAD_BUTTON_LEFT_FACE_UP}, {0.0f, -1.0f}},
        {"right", {GAMEPAD_BUTTON_LEFT_FACE_RIGHT}, {1.0f, 0.0f}},
        {"down left", {GAMEPAD_BUTTON_LEFT_FACE_DOWN, GAMEPAD_BUTTON_LEFT_FACE_LEFT}, {-0.70710677f, 0.70710677f}},
        {"face buttons do not walk", {GAMEPAD_BUTTON_RIGHT_FACE_UP, GAMEPAD_BUTTON_RIGHT_FACE_LEFT}, {0.0f, 0.0f}},
    };
    const ecs::Entity player = MakePlayer();
    for (const auto& c : cases)
    {
        PressPad(c.held);
        InputSystem(registry);
        const Vector2 move = registry.get<InputIntentComponent>(player).move;
        EXPECT_FLOAT_EQ(move.x, c.move.x) << c.name;
        EXPECT_FLOAT_EQ(move.y, c.move.y) << c.name;
        // The D-pad buttons are released after each case, so the next case starts from nothing
        // held.
        PressPad(c.held, false);
    }
}

TEST_F(InputSystemTest, KeysWinOverThePadWhenBothGiveADirection)
{
    const ecs::Entity player = MakePlayer();
    // The stick points left while S points down. The key direction is expected to win.
    SetStick(-1.0f, 0.0f);
    Press({KEY_S});
    InputSystem(registry);
    EXPECT_EQ(registry.get<InputIntentComponent>(player).move, (Vector2{0.0f, 1.0f}));
    Release({KEY_S});
    // With the key released, the stick's left direction becomes the move. The stick is not dropped
    // for good once keys have been used.
    InputSystem(registry);
    EXPECT_EQ(registry.get<InputIntentComponent>(player).move, (Vector2{-1.0f, 0.0f})) << "the pad takes over";
}

TEST_F(InputSystemTest, SouthButtonAndRightShoulderDash)
{
    const ecs::Entity player = MakePlayer();
    const auto dash = [&] {
        InputSystem(registry);
        const ButtonState state = registry.get<InputIntentComponent>(player).dash;
        return std::tuple{state.pressed, state.down, state.released};
    };
    // Each dash button goes through the same three frames: it goes down, is held by a bare poll,
    // and then goes up.
    for (const int button : {GAMEPAD_BUTTON_RIGHT_FACE_DOWN, GAMEPAD_BUTTON_RIGHT_TRIGGER_1})
    {
        PressPad({button});
        EXPECT_EQ(dash(), std::tuple(true, true, false)) << button << " goes down";
        PollInputEvents();
        EXPECT_EQ(dash(), std::tuple(false, true, false)) << button << " held";
        PressPad({button}, false);
        EXPECT_EQ(dash(), std::tuple(false, false, true)) << button << " goes up";
    }
    // These buttons stay down after the test, and TearDown releases them.
    PressPad({GAMEPAD_BUTTON_RIGHT_FACE_RIGHT, GAMEPAD_BUTTON_LEFT_TRIGGER_1});
    EXPECT_EQ(dash(), std::tuple(false, false, false)) << "other buttons do not dash";
}

// Letting go of one dash control while the other is still held is no release.
TEST_F(InputSystemTest, DashIsHeldWhileAnyOfItsControlsIs)
{
    const ecs::Entity player = MakePlayer();
    Press({KEY_LEFT_SHIFT});
    PressPad({GAMEPAD_BUTTON_RIGHT_FACE_DOWN});
    // Shift goes up while the south button is still down, so dash stays held and no release is
    // reported.
    Release({KEY_LEFT_SHIFT});
    InputSystem(registry);
    const ButtonState dash = registry.get<InputIntentComponent>(player).dash;
    EXPECT_TRUE(dash.down);
    EXPECT_FALSE(dash.released);
}

TEST_F(InputSystemTest, PadBindingsCanBeChangedAndDisabledWithTheKeys)
{
    InputBindingsComponent rebound;
    rebound.moveAxisX = GAMEPAD_AXIS_RIGHT_X;
    rebound.moveAxisY = GAMEPAD_AXIS_RIGHT_Y;
    // The move is rebound to the right stick and dash to RIGHT_FACE_LEFT.
    rebound.dashButton = GAMEPAD_BUTTON_RIGHT_FACE_LEFT;
    InputBindingsComponent disabled;
    disabled.enabled = false;
    const ecs::Entity reboundPlayer = MakePlayer(rebound);
    const ecs::Entity disabledPlayer = MakePlayer(disabled);

    // The left stick is pushed fully right, but the rebound player should ignore it.
    SetStick(1.0f, 0.0f);
    InjectGamepadAxisEvent(0, GAMEPAD_AXIS_RIGHT_Y, -1.0f);
    // Both buttons go down: RIGHT_FACE_LEFT is the rebound dash, and RIGHT_FACE_DOWN is the
    // default one.
    PressPad({GAMEPAD_BUTTON_RIGHT_FACE_LEFT, GAMEPAD_BUTTON_RIGHT_FACE_DOWN});
    InputSystem(registry);

    const auto& reboundIntent = registry.get<InputIntentComponent>(reboundPlayer);
    EXPECT_EQ(reboundIntent.move, (Vector2{0.0f, -1.0f})) << "the right stick walks, the left does not";
    EXPECT_TRUE(reboundIntent.dash.pressed);
    const auto& disabledIntent = registry.get<InputIntentComponent>(disabledPlayer);
    EXPECT_EQ(disabledIntent.move, (Vector2{0.0f, 0.0f}));
    EXPECT_FALSE(disabledIntent.dash.down);
    // TearDown only centres the left stick through SetStick, so the right Y axis is reset here.
    InjectGamepadAxisEvent(0, GAMEPAD_AXIS_RIGHT_Y, 0.0f);
}

// The real path: an SDL virtual pad walks the player, and pulling it out stops the walk at the next frame.
TEST(InputSystemUnpluggedPad, PlayerStopsWhenThePadIsPulledOutMidWalk)
{
    CloseWindow(); // a fresh platform: the scripted pad of the other tests would hold slot 0
    InitWindow(64, 64, "input tests");
    // A virtual controller is attached with every controller axis and button and no hats.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();

    ecs::Registry registry;
    b2World physics{b2Vec2{0.0f, 0.0f}};
    const ecs::Entity player = registry.create();
    registry.emplace<InputBindingsComponent>(player);
    registry.emplace<InputIntentComponent>(player);
    registry.emplace<MovementComponent>(player).speed = 4.0f;
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    b2Body* body = physics.CreateBody(&definition);
    registry.emplace<Rigidbody2DComponent>(player).bodyId = body;
    const auto frame = [&] {
        PollInputEvents();
        InputSystem(registry);
        MovementSystem(registry);
        return body->GetLinearVelocity();
    };

    // 32767 is the SDL axis maximum, a full push right, so the player walks at the speed of 4.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_FLOAT_EQ(frame().x, 4.0f) << "walking right";
    SDL_JoystickClose(stick);
    // The stick is closed before the device is detached, and the very next frame polls the
    // removal.
    SDL_JoystickDetachVirtual(device);
    const b2Vec2 after = frame();
    EXPECT_EQ(after.x, 0.0f);
    EXPECT_EQ(after.y, 0.0f);
    // The platform's slot 0 is gone as well, not just the movement.
    EXPECT_FALSE(IsGamepadAvailable(0));
}

// Two pads plugged in: the first plays, and when it is pulled out the second takes over, even though it sits in
// slot 1; a pad plugged in later (into the freed slot 0) does not take the game from the one playing.
TEST(InputSystemTwoPads, TheNextPadTakesOverWhenThePlayingOneGoes)
{
    CloseWindow(); // a fresh platform: the scripted pad of the other tests would hold slot 0
    InitWindow(64, 64, "input tests");
    struct Pad
    {
        int device = -1;
        SDL_Joystick* stick = nullptr;
    };
    // If attaching fails, the stick stays null, and the ASSERT below catches that.
    const auto plug = [] {
        Pad pad;
        pad.device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
        if (pad.device >= 0) pad.stick = SDL_JoystickOpen(pad.device);
        return pad;
    };
    const auto unplug = [](Pad& pad) {
        // The device is found again by its instance ID, because device indices shift once an
        // earlier pad has been detached. The index from plugging it in may no longer point at this
        // pad.
        const SDL_JoystickID instance = SDL_JoystickInstanceID(pad.stick);
        SDL_JoystickClose(pad.stick);
        pad.stick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
        {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) SDL_JoystickDetachVirtual(index);
        }
    };

    ecs::Registry registry;
    const ecs::Entity player = registry.create();
    registry.emplace<InputBindingsComponent>(player);
    registry.emplace<InputIntentComponent>(player);
    const auto frame = [&] {
        PollInputEvents();
        InputSystem(registry);
        // A copy is returned, so each check sees that frame's intent even after later frames run.
        return registry.get<InputIntentComponent>(player);
    };

    Pad first = plug();
    Pad second = plug();
    ASSERT_TRUE(first.stick != nullptr && second.stick != nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(first.stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // The second pad pushes down. That only shows in the move once it becomes the playing pad.
    SDL_JoystickSetVirtualAxis(second.stick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(frame().move, (Vector2{1.0f, 0.0f})) << "the first pad plays, the second is ignored";

    unplug(first);
    InputIntentComponent intent = frame();
    // The playing pad is reported by slot number, so 1 means the second pad.
    EXPECT_EQ(intent.gamepad, 1);
    EXPECT_EQ(intent.move, (Vector2{0.0f, 1.0f})) << "the pad still plugged in takes over";

    Pad third = plug();
    ASSERT_NE(third.stick, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(third.stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    // The dash is pressed on the second pad while the new third pad pushes left.
    SDL_JoystickSetVirtualButton(second.stick, SDL_CONTROLLER_BUTTON_A, 1);
    intent = frame();
    EXPECT_TRUE(IsGamepadAvailable(0)) << "the new pad fills slot 0";
    EXPECT_EQ(intent.gamepad, 1) << "but the second pad keeps playing";
    EXPECT_EQ(intent.move, (Vector2{0.0f, 1.0f}));
    EXPECT_TRUE(intent.dash.pressed);

    unplug(second);
    intent = frame();
    // With the second pad gone, the third pad in slot 0 takes over, and its left push becomes the
    // move.
    EXPECT_EQ(intent.gamepad, 0);
    EXPECT_EQ(intent.move, (Vector2{-1.0f, 0.0f}));
    unplug(third);
    // With every pad unplugged, no pad is playing, which is reported as -1.
    EXPECT_EQ(frame().gamepad, -1);
}
