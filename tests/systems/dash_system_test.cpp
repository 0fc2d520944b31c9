/*
 * Checks the dash on one entity that has a real Box2D dynamic body, at 60 frames a second. Each
 * Frame writes the input intent and then runs DashSystem followed by MovementSystem, in the same
 * order as the game. The world is never stepped, so Velocity reads exactly what those systems last
 * set on the body. The tests cover how long a dash lasts, the cooldown, a held key, how the
 * direction is chosen, steering during a dash, the move-input requirement, zero tuning, a missing
 * body and a missing component.
 */
#include "ecs/components.h"
#include "systems/dash_system.h"
#include "systems/movement_system.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// One frame at 60 Hz. At this step the 0.14 s dash covers 8.4 frames and the 0.45 s cooldown
// covers exactly 27 frames.
constexpr float kFrame = 1.0f / 60.0f;

// The player's dash tuning on an entity with a real body; frames run the dash, then walking, as the game does.
class DashSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        player = registry.create();
        registry.emplace<InputIntentComponent>(player);
        registry.emplace<MovementComponent>(player).speed = 4.0f;
        // These are the same walk and dash values that ground_world.h gives its player, so the
        // frame counts below hold in both places.
        auto& dash = registry.emplace<DashComponent>(player);
        dash.speed = 11.0f;
        dash.duration = 0.14f;
        dash.cooldown = 0.45f;
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        registry.emplace<Rigidbody2DComponent>(player).bodyId = physics.CreateBody(&definition);
    }

    // One frame with the dash key pressed (or not) and `move` held.
    void Frame(bool dashPressed, Vector2 move = {0.0f, 0.0f})
    {
        auto& intent = registry.get<InputIntentComponent>(player);
        intent.move = move;
        // A press is both pressed and down in the same frame. Passing false clears both flags,
        // which is why Frame(false) is a release and not a hold.
        intent.dash = ButtonState{dashPressed, dashPressed, false};
        // The expected speeds show that MovementSystem leaves a dash in progress alone. Only once
        // the dash ends does walking set 4 again.
        DashSystem(registry, kFrame);
        MovementSystem(registry);
    }

    b2Vec2 Velocity()
    {
        return registry.get<Rigidbody2DComponent>(player).bodyId->GetLinearVelocity();
    }
    DashComponent& Dash()
    {
        return registry.get<DashComponent>(player);
    }

    ecs::Registry registry;
    b2World physics{b2Vec2{0.0f, 0.0f}};
    ecs::Entity player{};
};

} // namespace

// On frame 0 the dash starts with 0.14 s left and the timer is not touched that frame. Each later
// frame subtracts 1/60. After frame 8, about 0.0067 s is left, so frame 9 ends the dash and the
// speed drops back to 4.
TEST_F(DashSystemTest, DashLastsNineFramesThenWalkingResumes)
{
    std::vector<float> speeds;
    Frame(true, {1.0f, 0.0f});
    speeds.push_back(Velocity().x);
    for (int frame = 1; frame < 12; ++frame)
    {
        Frame(false, {1.0f, 0.0f});
        speeds.push_back(Velocity().x);
    }
    const std::vector<float> expected{11, 11, 11, 11, 11, 11, 11, 11, 11, 4, 4, 4};
    EXPECT_EQ(speeds, expected);
}

TEST_F(DashSystemTest, NextDashStartsTwentySevenFramesAfterThePrevious)
{
    Frame(true);
    for (int frame = 1; frame < 26; ++frame) Frame(false);
    Frame(true); // frame 26: still cooling down, and the press is not remembered
    // The press on frame 26 is refused. The cooldown set on frame 0 has only counted 26 of its 27
    // frames.
    EXPECT_EQ(Dash().timeRemaining, 0.0f);
    EXPECT_GT(Dash().cooldownRemaining, 0.0f);
    Frame(false);
    EXPECT_EQ(Dash().timeRemaining, 0.0f) << "a press during the cooldown must not start a dash later";
    Frame(true); // frame 28: the cooldown ran out at frame 27
    EXPECT_FLOAT_EQ(Dash().timeRemaining, 0.14f);
}

TEST_F(DashSystemTest, CooldownEndingThisFrameAllowsADashThisFrame)
{
    Frame(true);
    for (int frame = 1; frame < 27; ++frame) Frame(false);
    Frame(true); // frame 27
    EXPECT_FLOAT_EQ(Dash().timeRemaining, 0.14f);
    EXPECT_FLOAT_EQ(Dash().cooldownRemaining, 0.45f);
}

TEST_F(DashSystemTest, HoldingTheKeyDoesNotRepeat)
{
    Frame(true);
    auto& intent = registry.get<InputIntentComponent>(player);
    // The key stays down for 39 frames, about 0.65 s. That covers both the dash and its cooldown,
    // yet no second dash starts.
    for (int frame = 1; frame < 40; ++frame)
    {
        intent.dash = ButtonState{false, true, false}; // held, not pressed
        DashSystem(registry, kFrame);
        MovementSystem(registry);
    }
    EXPECT_EQ(Dash().timeRemaining, 0.0f);
    EXPECT_EQ(Velocity().y, 0.0f);
}

TEST_F(DashSystemTest, DirectionComesFromHeldKeysElseLastWalkedElseDown)
{
    const struct
    {
        const char* name;
        Vector2 lastDirection;
        Vector2 move;
        Vector2 direction;
    } cases[] = {
        {"held keys win", {0.0f, 1.0f}, {-0.70710677f, -0.70710677f}, {-0.70710677f, -0.70710677f}},
        {"last walked direction", {1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}},
        {"fresh player goes down", {0.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}},
        {"no usable direction goes down", {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        // Assigning a fresh aggregate (speed, duration, cooldown) clears the timers left by the
        // previous case, so each press can start a dash.
        Dash() = DashComponent{11.0f, 0.14f, 0.45f};
        // This impossible direction shows that DashSystem writes a new direction on every start.
        Dash().direction = {7.0f, 7.0f};
        registry.get<MovementComponent>(player).lastDirection = c.lastDirection;
        auto& intent = registry.get<InputIntentComponent>(player);
        intent.move = c.move;
        intent.dash.pressed = true;
        // Only DashSystem runs here, so the velocity checks show that the dash itself sets the
        // body's velocity to its speed times its direction.
        DashSystem(registry, kFrame);
        EXPECT_EQ(Dash().direction, c.direction) << c.name;
        EXPECT_NEAR(Velocity().x, 11.0f * c.direction.x, 1e-5f) << c.name;
        EXPECT_NEAR(Velocity().y, 11.0f * c.direction.y, 1e-5f) << c.name;
    }
}

TEST_F(DashSystemTest, KeysChangedDuringTheDashDoNotSteerIt)
{
    Frame(true, {1.0f, 0.0f});
    // Changing the held keys on the second frame leaves both the stored direction and the velocity
    // where the first frame put them.
    Frame(false, {0.0f, -1.0f});
    EXPECT_EQ(Dash().direction, (Vector2{1.0f, 0.0f}));
    EXPECT_EQ(Velocity().x, 11.0f);
    EXPECT_EQ(Velocity().y, 0.0f);
}

TEST_F(DashSystemTest, RequireMoveInputIgnoresAPressWithoutDirection)
{
    Dash().requireMoveInput = true;
    // With no move held the press is ignored, and it uses up no cooldown either, so the press on
    // the next frame still works.
    Frame(true);
    EXPECT_EQ(Dash().timeRemaining, 0.0f);
    EXPECT_EQ(Dash().cooldownRemaining, 0.0f);
    Frame(true, {0.0f, -1.0f});
    EXPECT_FLOAT_EQ(Dash().timeRemaining, 0.14f);
    EXPECT_EQ(Velocity().y, -11.0f);
}

TEST_F(DashSystemTest, ZeroDurationOrSpeedDisablesDashing)
{
    const std::tuple<const char*, float, float> cases[] = {{"zero duration", 11.0f, 0.0f}, {"zero speed", 0.0f, 0.14f}};
    for (const auto& [name, speed, duration] : cases)
    {
        Dash() = DashComponent{speed, duration, 0.45f};
        Frame(true, {1.0f, 0.0f});
        EXPECT_EQ(Dash().timeRemaining, 0.0f) << name;
        EXPECT_EQ(Dash().cooldownRemaining, 0.0f) << name;
        // A speed of 4 means MovementSystem walked the body as usual, since no dash took over.
        EXPECT_EQ(Velocity().x, 4.0f) << name;
    }
}

TEST_F(DashSystemTest, EntityWithoutBodyStillRunsItsTimers)
{
    registry.get<Rigidbody2DComponent>(player).bodyId = nullptr;
    Frame(true, {1.0f, 0.0f});
    EXPECT_FLOAT_EQ(Dash().timeRemaining, 0.14f);
    // One 0.1 s step takes the dash from 0.14 to 0.04 and the cooldown from 0.45 to 0.35. This
    // shows the cooldown is set to its full value on the press frame and both timers run even
    // without a body.
    DashSystem(registry, 0.1f);
    EXPECT_NEAR(Dash().timeRemaining, 0.04f, 1e-6f);
    EXPECT_NEAR(Dash().cooldownRemaining, 0.35f, 1e-6f);
}

TEST_F(DashSystemTest, EntityLackingAComponentIsNotTouched)
{
    registry.remove<MovementComponent>(player);
    Dash().cooldownRemaining = 0.2f;
    // Without a MovementComponent the entity is skipped entirely. No dash starts, and even the
    // existing cooldown of 0.2 does not count down.
    Frame(true, {1.0f, 0.0f});
    EXPECT_EQ(Dash().timeRemaining, 0.0f);
    EXPECT_EQ(Dash().cooldownRemaining, 0.2f);
}
