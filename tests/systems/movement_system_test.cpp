/*
 * These tests drive MovementSystem over entities that have an input intent, a movement speed and a
 * Box2D body, and then read back the body's linear velocity and the recorded last direction. While
 * no dash is running, the velocity becomes speed times the intent, with no normalising. A running
 * dash leaves the velocity as it is. A missing body only skips the velocity step. Each case
 * records the direction whenever the intent passes HasDirection, so a zero intent keeps the last
 * one.
 */
#include "ecs/components.h"
#include "systems/movement_system.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace
{

// A walking entity with a real body in a gravity-free physics world.
class MovementSystemTest : public ::testing::Test
{
  protected:
    // Each call makes a new entity that has a default intent, the given speed and a new dynamic
    // body in this fixture's world, so cases share nothing but the world.
    ecs::Entity MakeWalker(float speed)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<InputIntentComponent>(entity);
        registry.emplace<MovementComponent>(entity).speed = speed;
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        registry.emplace<Rigidbody2DComponent>(entity).bodyId = physics.CreateBody(&definition);
        return entity;
    }

    b2Vec2 Velocity(ecs::Entity entity)
    {
        return registry.get<Rigidbody2DComponent>(entity).bodyId->GetLinearVelocity();
    }

    ecs::Registry registry;
    b2World physics{b2Vec2{0.0f, 0.0f}};
};

} // namespace

TEST_F(MovementSystemTest, SetsVelocityToSpeedTimesIntent)
{
    // The expected velocity is 4 × move, with no normalising. The raw diagonal (1, -1) gives (4,
    // -4), a length of about 5.66, while the normalised one gives 0.70710677 × 4 ≈ 2.828 on each
    // axis.
    const struct
    {
        const char* name;
        Vector2 move;
        b2Vec2 velocity;
    } cases[] = {
        {"right", {1.0f, 0.0f}, {4.0f, 0.0f}},
        {"up", {0.0f, -1.0f}, {0.0f, -4.0f}},
        {"normalised diagonal", {0.70710677f, -0.70710677f}, {2.828427f, -2.828427f}},
        {"raw diagonal", {1.0f, -1.0f}, {4.0f, -4.0f}},
        {"nothing held", {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        const ecs::Entity walker = MakeWalker(4.0f);
        // A stale velocity of (9, 9) proves that the system overwrites the velocity; without it,
        // the "nothing held" case would pass even if the system did nothing.
        registry.get<Rigidbody2DComponent>(walker).bodyId->SetLinearVelocity({9.0f, 9.0f});
        registry.get<InputIntentComponent>(walker).move = c.move;
        MovementSystem(registry);
        EXPECT_NEAR(Velocity(walker).x, c.velocity.x, 1e-5f) << c.name;
        EXPECT_NEAR(Velocity(walker).y, c.velocity.y, 1e-5f) << c.name;
        // Destroying the entity keeps later cases from being moved by an earlier one in the same
        // call.
        registry.destroy(walker);
    }
}

// A zero intent fails HasDirection, so the velocity drops to zero while lastDirection still holds
// (-1, 0) from the first call.
TEST_F(MovementSystemTest, StoppingKeepsTheLastDirection)
{
    const ecs::Entity walker = MakeWalker(4.0f);
    auto& intent = registry.get<InputIntentComponent>(walker);
    intent.move = {-1.0f, 0.0f};
    MovementSystem(registry);
    intent.move = {0.0f, 0.0f};
    MovementSystem(registry);

    EXPECT_EQ(registry.get<MovementComponent>(walker).lastDirection, (Vector2{-1.0f, 0.0f}));
    EXPECT_EQ(Velocity(walker).x, 0.0f);
    EXPECT_EQ(Velocity(walker).y, 0.0f);
}

TEST_F(MovementSystemTest, LeavesTheVelocityToARunningDashButStillRecordsTheDirection)
{
    const ecs::Entity walker = MakeWalker(4.0f);
    // Any timeRemaining above zero counts as a running dash. Here the preset 11 survives the call,
    // but the up intent is still stored.
    registry.emplace<DashComponent>(walker).timeRemaining = 0.05f;
    registry.get<Rigidbody2DComponent>(walker).bodyId->SetLinearVelocity({11.0f, 0.0f});
    registry.get<InputIntentComponent>(walker).move = {0.0f, 1.0f};

    MovementSystem(registry);
    EXPECT_EQ(Velocity(walker).x, 11.0f);
    EXPECT_EQ(registry.get<MovementComponent>(walker).lastDirection, (Vector2{0.0f, 1.0f}));

    registry.get<DashComponent>(walker).timeRemaining = 0.0f; // the dash ran out: walking takes over
    MovementSystem(registry);
    EXPECT_EQ(Velocity(walker).x, 0.0f);
    // Once timeRemaining is 0, walking applies again: 4 × (0, 1) gives (0, 4), which replaces the
    // dash's (11, 0).
    EXPECT_EQ(Velocity(walker).y, 4.0f);
}

TEST_F(MovementSystemTest, EntityWithoutBodyOnlyRecordsTheDirection)
{
    const ecs::Entity walker = MakeWalker(4.0f);
    // A null bodyId must not be dereferenced. The direction is still recorded from the intent.
    registry.get<Rigidbody2DComponent>(walker).bodyId = nullptr;
    registry.get<InputIntentComponent>(walker).move = {1.0f, 0.0f};
    MovementSystem(registry);
    EXPECT_EQ(registry.get<MovementComponent>(walker).lastDirection, (Vector2{1.0f, 0.0f}));
}

TEST(MovementSystemDetail, DirectionNeedsSquaredLengthAboveTheThreshold)
{
    // The squared lengths are 0.0099² = 0.00009801, which is false, and 0.0102² = 0.00010404,
    // which is true. The threshold therefore lies between these two values.
    const std::tuple<const char*, Vector2, bool> cases[] = {{"zero", {0.0f, 0.0f}, false},
                                                            {"just below", {0.0099f, 0.0f}, false},
                                                            {"just above", {0.0f, 0.0102f}, true},
                                                            {"unit", {-1.0f, 0.0f}, true}};
    for (const auto& [name, v, expected] : cases) EXPECT_EQ(movement_system_detail::HasDirection(v), expected) << name;
}
