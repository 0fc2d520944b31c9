#include "platform/core.h"
#include "systems/input_system.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace
{

// Input state comes from the platform's event table, so a headless window must exist.
class HeadlessWindow : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "input tests");
    }
    void TearDown() override
    {
        CloseWindow();
    }
};

const auto* const kWindow = ::testing::AddGlobalTestEnvironment(new HeadlessWindow);

// Keys go down (or up) through the platform's event queue, as if typed, and the next poll applies them.
void Press(std::initializer_list<int> keys)
{
    for (const int key : keys) InjectKeyEvent(key, true);
    PollInputEvents();
}

void Release(std::initializer_list<int> keys)
{
    for (const int key : keys) InjectKeyEvent(key, false);
    PollInputEvents();
}

class InputSystemTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        Release({KEY_W, KEY_A, KEY_S, KEY_D, KEY_LEFT_SHIFT, KEY_LEFT, KEY_RIGHT, KEY_NULL});
        PollInputEvents(); // clears this frame's released flags
    }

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
    Press({KEY_NULL, KEY_D});
    InputSystem(registry);
    const auto& intent = registry.get<InputIntentComponent>(player);
    EXPECT_EQ(intent.move, (Vector2{1.0f, 0.0f}));
    EXPECT_FALSE(intent.dash.pressed || intent.dash.down || intent.dash.released);
    EXPECT_EQ(input_system_detail::ReadAxis(KEY_NULL, KEY_NULL), 0.0f);
}

TEST_F(InputSystemTest, DisabledBindingsZeroTheIntentButKeepTheMouse)
{
    InputBindingsComponent bindings;
    bindings.enabled = false;
    const ecs::Entity player = MakePlayer(bindings);
    auto& intent = registry.get<InputIntentComponent>(player);
    intent.move = {1.0f, 0.0f};
    intent.dash = ButtonState{true, true, true};

    Press({KEY_W, KEY_LEFT_SHIFT});
    InjectMouseMove({30.0f, 20.0f});
    PollInputEvents();
    InputSystem(registry);

    EXPECT_EQ(intent.move, (Vector2{0.0f, 0.0f}));
    EXPECT_FALSE(intent.dash.pressed || intent.dash.down || intent.dash.released);
    EXPECT_EQ(intent.mousePosition, (Vector2{30.0f, 20.0f}));
    EXPECT_EQ(intent.mousePosition, GetMousePosition());
}

TEST_F(InputSystemTest, EntitiesWithoutBindingsAreLeftAlone)
{
    const ecs::Entity bystander = registry.create();
    registry.emplace<InputIntentComponent>(bystander).move = {0.5f, 0.5f};
    Press({KEY_D});
    InputSystem(registry);
    EXPECT_EQ(registry.get<InputIntentComponent>(bystander).move, (Vector2{0.5f, 0.5f}));
}
