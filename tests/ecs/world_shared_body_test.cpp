// world_shared_body_test.cpp: static colliders that share their region's body: they block and sense like bodies of
// their own, go one by one without taking their neighbours, and leave no body behind.
#include "ecs/world.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Each test gets a fresh World with zero gravity, so walkers move only by the velocity the test
// gives them.
class SharedBodyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.Init({0.0f, 0.0f});
    }

    // A static map collider of this centre and size, as the tile collision builder makes them.
    ecs::Entity MakeWall(Vector2 centre, Vector2 size, bool sensor = false)
    {
        // The collider keeps its default size, and the world boxes checked below show that this
        // fills the whole bounds. The collider and body components must be in place before
        // CreatePhysicsBody runs.
        const ecs::Entity entity = world.CreateEntity();
        world.Registry().get<TransformComponent>(entity).position = centre;
        world.Registry().get<BoundsComponent>(entity).size = size;
        auto& body = world.Registry().emplace<Rigidbody2DComponent>(entity);
        body.type = BodyType::Static;
        body.sharedBody = true;
        world.Registry().emplace<BoxColliderComponent>(entity).isSensor = sensor;
        world.CreatePhysicsBody(entity);
        return entity;
    }

    ecs::Entity MakeWalker(Vector2 centre, Vector2 velocity)
    {
        // A walker is a default rigidbody, which the tests below show is dynamic, with a 0.5 x 0.5
        // box. Its velocity can only be set after CreatePhysicsBody has made the body.
        const ecs::Entity entity = world.CreateEntity();
        world.Registry().get<TransformComponent>(entity).position = centre;
        world.Registry().get<BoundsComponent>(entity).size = {0.5f, 0.5f};
        world.Registry().emplace<Rigidbody2DComponent>(entity);
        world.Registry().emplace<BoxColliderComponent>(entity);
        world.CreatePhysicsBody(entity);
        Body(entity)->SetLinearVelocity({velocity.x, velocity.y});
        return entity;
    }

    b2Body* Body(ecs::Entity entity)
    {
        // bodyId is used here as a raw Box2D body pointer. It is null when no body was made.
        return world.Registry().get<Rigidbody2DComponent>(entity).bodyId;
    }

    b2Fixture* Fixture(ecs::Entity entity)
    {
        return world.Registry().get<BoxColliderComponent>(entity).shapeId;
    }

    int FixtureCount(const b2Body& body)
    {
        // Counts the fixtures by walking the body's singly linked fixture list.
        int count = 0;
        for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext()) ++count;
        return count;
    }

    // The world box of the entity's fixture, without the skin Box2D pads polygons with.
    b2AABB WorldBox(ecs::Entity entity)
    {
        const b2Fixture* fixture = Fixture(entity);
        b2AABB box;
        // The box is computed in world space for child 0 of the shape. Box2D pads polygons by
        // their radius, so that radius is removed from both corners to recover the collider's own
        // extent.
        fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
        const b2Vec2 skin{fixture->GetShape()->m_radius, fixture->GetShape()->m_radius};
        return {box.lowerBound + skin, box.upperBound - skin};
    }

    void ExpectWorldBox(ecs::Entity entity, b2Vec2 lower, b2Vec2 upper)
    {
        // The 1e-4 tolerance absorbs float error from the world transform of the shared body.
        const b2AABB box = WorldBox(entity);
        EXPECT_NEAR(box.lowerBound.x, lower.x, 1e-4f);
        EXPECT_NEAR(box.lowerBound.y, lower.y, 1e-4f);
        EXPECT_NEAR(box.upperBound.x, upper.x, 1e-4f);
        EXPECT_NEAR(box.upperBound.y, upper.y, 1e-4f);
    }

    World world;
};

TEST_F(SharedBodyTest, CollidersOfOneRegionShareAStaticBodyWithAFixtureEach)
{
    // Left and right lie two units apart and are expected in one region. Far, at x = 100, is
    // expected to land in a different region.
    const ecs::Entity left = MakeWall({1.0f, 1.0f}, {1.0f, 2.0f});
    const ecs::Entity right = MakeWall({3.0f, 1.5f}, {0.5f, 1.0f});
    const ecs::Entity far = MakeWall({100.0f, 1.0f}, {1.0f, 1.0f});

    ASSERT_NE(Body(left), nullptr);
    EXPECT_EQ(Body(left), Body(right));
    EXPECT_NE(Body(left), Body(far)) << "a distant collider joins another region's body";
    EXPECT_EQ(Body(left)->GetType(), b2_staticBody);
    EXPECT_EQ(FixtureCount(*Body(left)), 2);
    EXPECT_EQ(Fixture(left)->GetBody(), Body(left));
    EXPECT_NE(Fixture(left), Fixture(right));
    // Two bodies in all: one shared by left and right, and one for far.
    EXPECT_EQ(Body(left)->GetWorld()->GetBodyCount(), 2);
    // Each fixture keeps its own world box on the shared body. Left, centred at (1, 1) with size 1
    // x 2, spans 0.5..1.5 by 0..2.
    ExpectWorldBox(left, {0.5f, 0.0f}, {1.5f, 2.0f});
    ExpectWorldBox(right, {2.75f, 1.0f}, {3.25f, 2.0f});
    ExpectWorldBox(far, {99.5f, 0.5f}, {100.5f, 1.5f});
}

TEST_F(SharedBodyTest, SharedCollidersStopAWalkerAndSensorsSenseIt)
{
    // Two stacked walls at x = 3 form the barrier. The pad is a sensor placed where the idler will
    // sit.
    MakeWall({3.0f, 0.0f}, {1.0f, 4.0f});
    MakeWall({3.0f, 3.0f}, {1.0f, 2.0f}); // a neighbour on the same body
    const ecs::Entity pad = MakeWall({0.0f, 3.0f}, {1.0f, 1.0f}, true);
    const ecs::Entity walker = MakeWalker({0.0f, 0.0f}, {4.0f, 0.0f});
    const ecs::Entity idler = MakeWalker({0.0f, 3.0f}, {0.0f, 0.0f});
    // This extra wall is created inside the assertion and should join the region that already
    // holds the pad.
    ASSERT_EQ(Body(pad), Body(MakeWall({3.0f, 5.0f}, {1.0f, 1.0f}))) << "the wall and the pad share a body";

    // 120 frames of 1/60 s last 2 s. At 4 units/s the walker would reach x = 8 if nothing blocked
    // it.
    for (int frame = 0; frame < 120; ++frame) world.Step(1.0f / 60.0f, 4);

    const Vector2 stopped = world.Registry().get<TransformComponent>(walker).position;
    // Rest x = wall centre 3, minus half the wall width 0.5, minus half the walker width 0.25,
    // which is 2.25.
    EXPECT_NEAR(stopped.x, 3.0f - 0.5f - 0.25f, 0.02f) << "the walker rests against the wall's left face";
    bool sensed = false;
    // Scans the idler's contacts for a touching one that involves the pad's fixture on either
    // side.
    for (const b2ContactEdge* edge = Body(idler)->GetContactList(); edge; edge = edge->next)
        sensed = sensed || (edge->contact->IsTouching() && (edge->contact->GetFixtureA() == Fixture(pad) ||
                                                             edge->contact->GetFixtureB() == Fixture(pad)));
    EXPECT_TRUE(sensed) << "the sensor pad touches the idler";
    // The idler has no velocity and there is no gravity, so any push from the sensor would show as
    // a change from exactly (0, 3).
    EXPECT_EQ(world.Registry().get<TransformComponent>(idler).position, (Vector2{0.0f, 3.0f})) << "sensors never push";
}

TEST_F(SharedBodyTest, DestroyingOneColliderLeavesItsNeighboursAndTheLastTakesTheBody)
{
    std::vector<ecs::Entity> walls;
    // Four adjacent 1 x 1 walls spanning x 0..4, all expected on one shared body.
    for (int i = 0; i < 4; ++i) walls.push_back(MakeWall({0.5f + float(i), 0.5f}, {1.0f, 1.0f}));
    b2Body* shared = Body(walls[0]);
    b2World* physics = shared->GetWorld();

    // Removing a middle wall takes only its fixture: three remain, and each survivor still points
    // at the same body.
    world.DestroyEntity(walls[1]);
    EXPECT_EQ(FixtureCount(*shared), 3);
    for (const ecs::Entity wall : {walls[0], walls[2], walls[3]})
    {
        EXPECT_EQ(Fixture(wall)->GetBody(), shared);
        EXPECT_EQ(Body(wall), shared);
    }
    // A surviving neighbour keeps its box, 2..3 by 0..1.
    ExpectWorldBox(walls[2], {2.0f, 0.0f}, {3.0f, 1.0f});

    // A step runs first, so this removal happens after the shared body has been stepped.
    world.Step(1.0f / 60.0f, 4);
    // Only the physics of walls[0] goes. The entity stays alive, but its body and shape handles
    // are nulled.
    world.DestroyPhysicsBody(walls[0]);
    EXPECT_EQ(Body(walls[0]), nullptr);
    EXPECT_EQ(Fixture(walls[0]), nullptr);
    EXPECT_EQ(FixtureCount(*shared), 2);

    world.DestroyEntity(walls[3]);
    world.DestroyEntity(walls[2]);
    // Removing the last fixture also destroys the shared body, which leaves the physics world
    // empty.
    EXPECT_EQ(physics->GetBodyCount(), 0);
    MakeWall({0.5f, 0.5f}, {1.0f, 1.0f});
    // A new wall in the same spot makes a fresh body rather than reusing the destroyed one.
    EXPECT_EQ(physics->GetBodyCount(), 1) << "the region gets a body again";
}

TEST_F(SharedBodyTest, ManyCollidersGoBeforeTheFirstStepAndTheWorldStillSteps)
{
    std::vector<ecs::Entity> walls;
    // 2000 walls of 0.2 x 0.2 on a 200-by-10 grid at 0.25 spacing. They span x 0..49.75 and y
    // 0..2.25, across several regions.
    for (int i = 0; i < 2000; ++i) walls.push_back(MakeWall({0.25f * float(i % 200), 0.25f * float(i / 200)}, {0.2f, 0.2f}));
    const ecs::Entity walker = MakeWalker({-2.0f, 0.0f}, {2.0f, 0.0f});
    b2World* physics = Body(walker)->GetWorld();
    // More than two bodies means the walls were split over several regions, in addition to the
    // walker.
    ASSERT_GT(physics->GetBodyCount(), 2);

    // All walls are removed in reverse creation order before any step has run.
    for (auto wall = walls.rbegin(); wall != walls.rend(); ++wall) world.DestroyEntity(*wall);

    // Only the walker's body is left.
    EXPECT_EQ(physics->GetBodyCount(), 1);
    for (int frame = 0; frame < 60; ++frame) world.Step(1.0f / 60.0f, 4);
    // With nothing left to stop it, the walker starts at -2 and moves at 2 units/s for 1 s, so it
    // ends at x = 0.
    EXPECT_NEAR(world.Registry().get<TransformComponent>(walker).position.x, 0.0f, 0.01f) << "nothing left to stop it";
}

TEST_F(SharedBodyTest, TeleportMovesOnlyThatCollidersBox)
{
    const ecs::Entity moved = MakeWall({1.0f, 1.0f}, {1.0f, 1.0f});
    const ecs::Entity stays = MakeWall({3.0f, 1.0f}, {1.0f, 1.0f});

    // Teleporting a shared collider 40 units away should move only its fixture, onto a body in the
    // new region.
    world.TeleportEntity(moved, {41.0f, 1.0f}, 0.0f);

    ExpectWorldBox(moved, {40.5f, 0.5f}, {41.5f, 1.5f});
    ExpectWorldBox(stays, {2.5f, 0.5f}, {3.5f, 1.5f});
    EXPECT_NE(Body(moved), Body(stays));
    // The neighbour's transform is untouched, so the teleport did not move the body they shared.
    EXPECT_EQ(world.Registry().get<TransformComponent>(stays).position, (Vector2{3.0f, 1.0f}));
}

TEST_F(SharedBodyTest, OnlyStaticCollidersShareAndTooThinOnesGetNothing)
{
    // A zero-height static collider gets neither a body nor a fixture.
    const ecs::Entity thin = MakeWall({1.0f, 1.0f}, {1.0f, 0.0f});
    EXPECT_EQ(Body(thin), nullptr);
    EXPECT_EQ(Fixture(thin), nullptr);

    // This entity keeps the default body type, which the assertion below shows is dynamic, so
    // sharedBody has no effect.
    const ecs::Entity mover = world.CreateEntity();
    auto& body = world.Registry().emplace<Rigidbody2DComponent>(mover);
    body.sharedBody = true; // ignored: only static colliders share
    world.Registry().emplace<BoxColliderComponent>(mover);
    world.CreatePhysicsBody(mover);
    const ecs::Entity wall = MakeWall({1.0f, 1.0f}, {1.0f, 1.0f});
    // The dynamic entity gets its own body even though it sits at the same place as the wall.
    EXPECT_NE(Body(mover), Body(wall));
    EXPECT_EQ(Body(mover)->GetType(), b2_dynamicBody);
    // Its only fixture is its own collider.
    EXPECT_EQ(Body(mover)->GetFixtureList(), Fixture(mover));
}

TEST_F(SharedBodyTest, RegionsJoinTheBroadPhaseOnlyOnceAMovingBodyCanReachThem)
{
    const ecs::Entity near = MakeWall({3.0f, 0.0f}, {1.0f, 1.0f});
    const ecs::Entity far = MakeWall({100.0f, 0.0f}, {1.0f, 1.0f});
    const ecs::Entity walker = MakeWalker({0.0f, 0.0f}, {0.0f, 0.0f});
    const b2World* physics = Body(walker)->GetWorld();

    // One step is needed before regions are enabled or disabled against the moving bodies.
    world.Step(1.0f / 60.0f, 4);
    EXPECT_TRUE(Body(near)->IsEnabled());
    EXPECT_FALSE(Body(far)->IsEnabled()) << "no moving body can reach it";
    // Two proxies: the walker's fixture and the near wall's fixture. The far region stays out of
    // the broad phase.
    EXPECT_EQ(physics->GetProxyCount(), 2);

    // Moving the walker next to the far wall makes that region reachable on the next step.
    world.TeleportEntity(walker, {98.0f, 0.0f}, 0.0f);
    world.Step(1.0f / 60.0f, 4);
    EXPECT_TRUE(Body(far)->IsEnabled());
    EXPECT_TRUE(Body(near)->IsEnabled()) << "a region once reached stays";
}

// Each wall sits in a region the walker's own box never overlaps before it arrives.
TEST_F(SharedBodyTest, WallsOutOfReachAtTheStartStillStopAWalker)
{
    // Each case gives a wall, a walker's start and velocity, and the place where the walker should
    // come to rest.
    struct Case
    {
        const char* name;
        Vector2 wallCentre, wallSize, start, velocity;
        Vector2 rest; // where the walker ends, against the wall
    };
    // First case: 3000 units/s * 1/60 s = 50 units a frame, and the rest x is 40 - 0.5 - 0.25 =
    // 39.25. Second case: the floor spans x 5..35 with its top at 0.5, so the walker rests at y
    // 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {"a wall five regions ahead of a walker covering 50 units a frame", {40.0f, 0.0f}, {1.0f, 4.0f},
         {0.5f, 0.0f}, {3000.0f, 0.0f}, {39.25f, 0.0f}},
        {"a floor whose centre lies two regions away", {20.0f, 0.0f}, {30.0f, 1.0f}, {6.0f, 1.5f},
         {0.0f, -2.0f}, {6.0f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        // Shutdown and Init give each case an empty world, so earlier walls cannot affect it.
        world.Shutdown();
        world.Init({0.0f, 0.0f});
        MakeWall(c.wallCentre, c.wallSize);
        const ecs::Entity walker = MakeWalker(c.start, c.velocity);
        // 90 frames last 1.5 s, long enough for both walkers to reach the wall.
        for (int frame = 0; frame < 90; ++frame) world.Step(1.0f / 60.0f, 4);
        const Vector2 position = world.Registry().get<TransformComponent>(walker).position;
        EXPECT_NEAR(position.x, c.rest.x, 0.02f) << c.name;
        EXPECT_NEAR(position.y, c.rest.y, 0.02f) << c.name;
    }
}

} // namespace
