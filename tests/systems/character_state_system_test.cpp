// Motion state and four-way facing from the body's velocity after the physics step.
#include "systems/character_state_system.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

namespace
{
// Fixture with one entity whose dynamic body lives in a zero-gravity world that is never stepped,
// so the velocity a test sets is exactly what the system reads.
class CharacterStateSystemTest : public testing::Test
{
  protected:
    CharacterStateSystemTest()
    {
        entity = registry.create();
        registry.emplace<CharacterStateComponent>(entity);
        registry.emplace<MovementComponent>(entity);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        body = physics.CreateBody(&definition);
        registry.emplace<Rigidbody2DComponent>(entity).bodyId = body;
    }

    CharacterStateComponent& State()
    {
        return registry.get<CharacterStateComponent>(entity);
    }
    MovementComponent& Movement()
    {
        return registry.get<MovementComponent>(entity);
    }

    // The velocity is written straight onto the body, with no physics step in between.
    void Update(Vector2 velocity)
    {
        body->SetLinearVelocity({velocity.x, velocity.y});
        CharacterStateSystem(registry);
    }

    b2World physics{b2Vec2(0.0f, 0.0f)};
    b2Body* body = nullptr;
    ecs::Registry registry;
    ecs::Entity entity;
};
} // namespace

TEST_F(CharacterStateSystemTest, MovingBodyWalksAndFacesItsVelocity)
{
    using enum CharacterFacingDirection;
    const struct
    {
        const char* label;
        Vector2 velocity;
        CharacterFacingDirection facing;
    } cases[] = {
        {"right", {4, 0}, Right},
        {"left", {-4, 0}, Left},
        {"up", {0, -4}, Up},
        {"down", {0, 4}, Down},
        {"diagonal tie goes down", {3, 3}, Down},
        {"diagonal tie to the left goes down", {-3, 3}, Down},
        {"diagonal tie upwards goes up", {3, -3}, Up},
        {"slightly more horizontal", {-3.1f, 3}, Left},
        {"just above the threshold", {0.0101f, 0}, Right},
    };
    for (const auto& c : cases)
    {
        // lastDirection is reset to down each time, so in every case the facing has to come from
        // the velocity.
        Movement().lastDirection = {0, 1};
        Update(c.velocity);
        EXPECT_EQ(State().state, CharacterState::Walk) << c.label;
        EXPECT_EQ(State().facing, c.facing) << c.label;
    }
}

TEST_F(CharacterStateSystemTest, FacingVectorIsTheUnitVelocity)
{
    Update({3, -4});
    // The 3-4-5 triangle gives 3/5 = 0.6 and -4/5 = -0.8.
    EXPECT_NEAR(State().facingVector.x, 0.6f, 1e-6f);
    EXPECT_NEAR(State().facingVector.y, -0.8f, 1e-6f);
}

TEST_F(CharacterStateSystemTest, AtRestTheFacingComesFromTheLastDirection)
{
    Movement().lastDirection = {1, 0};
    // Each velocity is under the threshold: squared lengths of 0, 0.00005 and 0.000098.
    for (const Vector2 velocity : {Vector2{0, 0}, Vector2{0.005f, 0.005f}, Vector2{0, 0.0099f}})
    {
        Update(velocity);
        EXPECT_EQ(State().state, CharacterState::Idle) << velocity.x << ", " << velocity.y;
        EXPECT_EQ(State().facing, CharacterFacingDirection::Right) << velocity.x << ", " << velocity.y;
        EXPECT_EQ(State().facingVector, (Vector2{1, 0}));
    }
}

TEST_F(CharacterStateSystemTest, WithoutAnyDirectionTheFacingIsKept)
{
    State().facingVector = {-1, 0};
    Movement().lastDirection = {0, 0};
    // With neither a velocity nor a last direction, the facing vector already stored decides, so
    // {-1, 0} reads as Left.
    Update({0, 0});
    EXPECT_EQ(State().facing, CharacterFacingDirection::Left);
    EXPECT_EQ(State().facingVector, (Vector2{-1, 0}));

    State().facingVector = {0, 0}; // nothing left to go by: face down
    Update({0, 0});
    EXPECT_EQ(State().facing, CharacterFacingDirection::Down);
    EXPECT_EQ(State().facingVector, (Vector2{0, 1}));
}

TEST_F(CharacterStateSystemTest, DashWinsEvenWhenTheBodyIsBlocked)
{
    registry.emplace<DashComponent>(entity).timeRemaining = 0.1f;
    Movement().lastDirection = {-1, 0};
    // A dash with zero velocity still reports Dash, taking its facing from the last direction.
    Update({0, 0});
    EXPECT_EQ(State().state, CharacterState::Dash);
    EXPECT_EQ(State().facing, CharacterFacingDirection::Left);

    // During a dash a real velocity overrides the last direction for the facing.
    Update({0, 11});
    EXPECT_EQ(State().state, CharacterState::Dash);
    EXPECT_EQ(State().facing, CharacterFacingDirection::Down);

    registry.get<DashComponent>(entity).timeRemaining = 0.0f;
    // Once no dash time is left, the same velocity falls back to ordinary walking.
    Update({0, 11});
    EXPECT_EQ(State().state, CharacterState::Walk);
}

TEST_F(CharacterStateSystemTest, EntityWithoutBodyStandsAlongItsLastDirection)
{
    // A null body id makes the system treat the entity as having no velocity, so the velocity set
    // next is ignored.
    registry.get<Rigidbody2DComponent>(entity).bodyId = nullptr;
    // The last direction is not of unit length, and its sign alone is enough to make the facing
    // Up.
    Movement().lastDirection = {0, -2};
    Update({5, 0}); // the body is no longer the entity's
    EXPECT_EQ(State().state, CharacterState::Idle);
    EXPECT_EQ(State().facing, CharacterFacingDirection::Up);

    registry.emplace<DashComponent>(entity).timeRemaining = 0.05f;
    // The system is called directly with no velocity set, which shows a dash needs no body.
    CharacterStateSystem(registry);
    EXPECT_EQ(State().state, CharacterState::Dash);
}

TEST(CharacterStateSystemDetail, DirectionThresholdIsASpeedOfOneHundredth)
{
    using character_state_system_detail::HasDirection;
    EXPECT_FALSE(HasDirection({0, 0}));
    // The test is strictly greater-than on the squared length, so exactly 0.0001 does not count as
    // a direction.
    EXPECT_FALSE(HasDirection({0.01f, 0})); // squared length 0.0001 is not above the threshold
    EXPECT_FALSE(HasDirection({0.005f, 0.005f}));
    EXPECT_TRUE(HasDirection({0.0101f, 0}));
    EXPECT_TRUE(HasDirection({0, -0.02f}));
}

TEST(CharacterStateSystemDetail, NormalizeOrFallback)
{
    using character_state_system_detail::NormalizeOrFallback;
    const Vector2 unit = NormalizeOrFallback({0, -5}, {1, 0});
    EXPECT_FLOAT_EQ(unit.x, 0.0f);
    EXPECT_FLOAT_EQ(unit.y, -1.0f);
    // 0.001 squared is 0.000001, which is under the threshold, so the fallback comes back exactly
    // as given, not normalized.
    EXPECT_EQ(NormalizeOrFallback({0.001f, 0}, {7, 8}), (Vector2{7, 8}));
}
