// world_test.cpp: bodies and shapes built from components, stepping, teleporting and the world's lifecycle.
#include "ecs/world.h"

#include <box2d/box2d.h>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Each test gets a fresh World with zero gravity, so bodies stay still unless a test moves them.
class WorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.Init({0.0f, 0.0f});
    }

    // An entity ready for CreatePhysicsBody, like the ones the game and the collision builder make.
    ecs::Entity MakeBodyEntity(Vector2 position, bool withCollider)
    {
        // CreateEntity already attaches a transform and 1 x 1 bounds. The collider is optional so
        // that the no-shape case can be tested.
        const ecs::Entity entity = world.CreateEntity();
        world.Registry().get<TransformComponent>(entity).position = position;
        world.Registry().emplace<Rigidbody2DComponent>(entity);
        if (withCollider) world.Registry().emplace<BoxColliderComponent>(entity);
        return entity;
    }

    b2Body* BodyOf(ecs::Entity entity)
    {
        // The raw Box2D body pointer, which is null when CreatePhysicsBody made nothing.
        return world.Registry().get<Rigidbody2DComponent>(entity).bodyId;
    }

    World world;
};

struct Extents
{
    // Axis-aligned extents of a fixture's vertices in body space.
    float minX, minY, maxX, maxY;
};

Extents PolygonExtents(const b2Fixture& fixture)
{
    // The cast assumes the fixture's shape is a polygon. The vertices read from it are relative to
    // the body, not to the world.
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    // The extents start at infinities, so the first vertex sets all four values.
    Extents extents{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < polygon.m_count; ++i)
    {
        extents.minX = std::fmin(extents.minX, polygon.m_vertices[i].x);
        extents.minY = std::fmin(extents.minY, polygon.m_vertices[i].y);
        extents.maxX = std::fmax(extents.maxX, polygon.m_vertices[i].x);
        extents.maxY = std::fmax(extents.maxY, polygon.m_vertices[i].y);
    }
    return extents;
}

// Returns the message of a std::runtime_error thrown by CreatePhysicsBody, or "no error" if the
// call returns normally.
std::string ErrorOf(World& world, ecs::Entity entity)
{
    try
    {
        world.CreatePhysicsBody(entity);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST_F(WorldTest, CreatedEntityCarriesDefaultTransformBoundsAndSprite)
{
    const ecs::Entity entity = world.CreateEntity();
    ASSERT_TRUE(world.IsValid(entity));
    // The extra parentheses keep the template's comma from splitting the macro argument.
    EXPECT_TRUE((world.Registry().all_of<TransformComponent, BoundsComponent, SpriteComponent>(entity)));
    EXPECT_EQ(world.Registry().get<BoundsComponent>(entity).size, (Vector2{1.0f, 1.0f}));
    EXPECT_EQ(world.Registry().get<SpriteComponent>(entity).textureId, "missing_texture");
}

TEST_F(WorldTest, MapsBodyTypesIncludingOutOfRangeValues)
{
    // Values outside the enum, such as 7 and -1, map to a dynamic body.
    const std::tuple<const char*, BodyType, b2BodyType> cases[] = {
        {"static", BodyType::Static, b2_staticBody},
        {"dynamic", BodyType::Dynamic, b2_dynamicBody},
        {"kinematic", BodyType::Kinematic, b2_kinematicBody},
        {"out of range", static_cast<BodyType>(7), b2_dynamicBody},
        {"negative", static_cast<BodyType>(-1), b2_dynamicBody},
    };
    for (const auto& [name, type, expected] : cases)
    {
        // Each type is checked both through the direct mapping and on a body that was actually
        // built.
        EXPECT_EQ(world.ToB2BodyType(type), expected) << name;
        const ecs::Entity entity = MakeBodyEntity({1.0f, 1.0f}, true);
        world.Registry().get<Rigidbody2DComponent>(entity).type = type;
        world.CreatePhysicsBody(entity);
        ASSERT_NE(BodyOf(entity), nullptr) << name;
        EXPECT_EQ(BodyOf(entity)->GetType(), expected) << name;
    }
}

TEST_F(WorldTest, PlayerColliderIsScaledBoxCentredAtUnscaledOffset)
{
    const ecs::Entity player = MakeBodyEntity({7.5f, 7.0f}, true);
    world.Registry().get<BoundsComponent>(player).size = {3.2f, 3.0f};
    auto& collider = world.Registry().get<BoxColliderComponent>(player);
    collider.size = {0.35f, 0.15f};
    collider.offset = {0.0f, 1.21f};
    collider.density = 2.0f;
    collider.friction = 0.75f;
    collider.restitution = 0.25f;
    collider.isSensor = true;

    world.CreatePhysicsBody(player);

    const b2Body* body = BodyOf(player);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetPosition(), b2Vec2(7.5f, 7.0f));
    EXPECT_TRUE(body->IsFixedRotation());
    const b2Fixture* fixture = collider.shapeId;
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture, body->GetFixtureList());
    EXPECT_EQ(fixture->GetNext(), nullptr);

    // Half-extents are the bounds times the fraction, halved: 3.2 * 0.35 / 2 = 0.56 and 3.0 * 0.15
    // / 2 = 0.225. The box is centred at the offset (0, 1.21), which is not scaled by the bounds.
    const Extents box = PolygonExtents(*fixture);
    EXPECT_NEAR(box.minX, -0.56f, 1e-5f);
    EXPECT_NEAR(box.maxX, 0.56f, 1e-5f);
    EXPECT_NEAR(box.minY, 1.21f - 0.225f, 1e-5f);
    EXPECT_NEAR(box.maxY, 1.21f + 0.225f, 1e-5f);
    // Density, friction, restitution and the sensor flag are copied from the component onto the
    // fixture.
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 2.0f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.75f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.25f);
    EXPECT_TRUE(fixture->IsSensor());
}

TEST_F(WorldTest, DynamicBodyMassFollowsColliderDensityAndArea)
{
    const ecs::Entity entity = MakeBodyEntity({0.0f, 0.0f}, true);
    world.Registry().get<BoundsComponent>(entity).size = {2.0f, 0.5f};
    world.Registry().get<BoxColliderComponent>(entity).density = 3.0f;
    world.CreatePhysicsBody(entity);
    // Mass = density * area = 3 * 2 * 0.5 = 3, which assumes the default collider covers the whole
    // bounds.
    EXPECT_NEAR(BodyOf(entity)->GetMass(), 3.0f * 2.0f * 0.5f, 1e-5f);
}

TEST_F(WorldTest, CreatingAgainReplacesTheBody)
{
    const ecs::Entity entity = MakeBodyEntity({2.0f, 3.0f}, true);
    // This second CreatePhysicsBody call for an entity that already has a body is the first
    // replacement.
    world.CreatePhysicsBody(entity);
    b2World* physics = BodyOf(entity)->GetWorld();
    ASSERT_EQ(physics->GetBodyCount(), 1);

    world.Registry().get<Rigidbody2DComponent>(entity).type = BodyType::Static;
    world.CreatePhysicsBody(entity);
    // The body count stays at 1, so the old body was replaced rather than kept beside the new one.
    EXPECT_EQ(physics->GetBodyCount(), 1);
    EXPECT_EQ(BodyOf(entity)->GetType(), b2_staticBody);
    // The collider's shapeId now refers to the new body's fixture.
    EXPECT_EQ(world.Registry().get<BoxColliderComponent>(entity).shapeId, BodyOf(entity)->GetFixtureList());

    world.Registry().get<Rigidbody2DComponent>(entity).type = BodyType::Kinematic;
    // RebuildPhysics also replaces the body in place, this time with a kinematic one.
    world.RebuildPhysics(entity);
    EXPECT_EQ(physics->GetBodyCount(), 1);
    EXPECT_EQ(BodyOf(entity)->GetType(), b2_kinematicBody);
}

TEST_F(WorldTest, BodyWithoutColliderHasNoShape)
{
    const ecs::Entity entity = MakeBodyEntity({1.0f, 1.0f}, false);
    world.CreatePhysicsBody(entity);
    ASSERT_NE(BodyOf(entity), nullptr);
    // With no collider, the body is still made but has no fixtures.
    EXPECT_EQ(BodyOf(entity)->GetFixtureList(), nullptr);
}

TEST_F(WorldTest, BoxTooThinOrNotFiniteGetsNoShape)
{
    // Sizes that are non-positive, NaN, infinite or below the "below slop" case's 0.004 height
    // each still yield a body, but with no fixture and a null shapeId.
    const std::pair<const char*, Vector2> cases[] = {
        {"below slop", {1.0f, 0.004f}}, {"zero", {0.0f, 0.0f}},         {"negative", {-1.0f, 1.0f}},
        {"not a number", {NAN, 1.0f}},  {"infinite", {INFINITY, 1.0f}},
    };
    for (const auto& [name, size] : cases)
    {
        const ecs::Entity entity = MakeBodyEntity({1.0f, 1.0f}, true);
        world.Registry().get<BoxColliderComponent>(entity).size = size;
        world.CreatePhysicsBody(entity);
        ASSERT_NE(BodyOf(entity), nullptr) << name;
        EXPECT_EQ(BodyOf(entity)->GetFixtureList(), nullptr) << name;
        EXPECT_EQ(world.Registry().get<BoxColliderComponent>(entity).shapeId, nullptr) << name;
    }
}

TEST_F(WorldTest, EntitiesLackingRequiredComponentsGetNoBody)
{
    const ecs::Entity noRigidbody = world.CreateEntity();
    world.CreatePhysicsBody(noRigidbody);
    // The null entity and an entity without a rigidbody must both be accepted without a throw.
    world.CreatePhysicsBody(ecs::null);

    const ecs::Entity noBounds = MakeBodyEntity({0.0f, 0.0f}, true);
    world.Registry().remove<BoundsComponent>(noBounds);
    world.CreatePhysicsBody(noBounds);
    // Without bounds, no body is made even though a rigidbody and a collider are present.
    EXPECT_EQ(BodyOf(noBounds), nullptr);

    const ecs::Entity stale = MakeBodyEntity({0.0f, 0.0f}, true);
    world.DestroyEntity(stale);
    world.CreatePhysicsBody(stale);
    // Two entities stay alive, noRigidbody and noBounds. The destroyed handle neither revives nor
    // adds an entity.
    EXPECT_EQ(world.Registry().alive(), 2u);
}

TEST_F(WorldTest, DestroyEntityRemovesItsBody)
{
    const ecs::Entity entity = MakeBodyEntity({0.0f, 0.0f}, true);
    world.CreatePhysicsBody(entity);
    b2World* physics = BodyOf(entity)->GetWorld();
    // Destroying the entity also removes its body from the physics world.
    world.DestroyEntity(entity);
    EXPECT_FALSE(world.IsValid(entity));
    EXPECT_EQ(physics->GetBodyCount(), 0);
    // Destroying the same handle again must not throw.
    world.DestroyEntity(entity); // a stale handle is ignored
    EXPECT_EQ(world.Registry().alive(), 0u);
}

TEST_F(WorldTest, DestroyPhysicsBodyNullsCopiedShapeHandleWithoutABody)
{
    const ecs::Entity owner = MakeBodyEntity({0.0f, 0.0f}, true);
    world.CreatePhysicsBody(owner);
    // Copying a component copies the handle, not the shape; the copy must not keep pointing at it.
    const ecs::Entity copy = MakeBodyEntity({0.0f, 0.0f}, true);
    // After the assignment, the copy's shapeId refers to the owner's fixture, while the copy has
    // no body of its own.
    world.Registry().get<BoxColliderComponent>(copy) = world.Registry().get<BoxColliderComponent>(owner);

    // The copy's shape handle must be cleared without destroying the owner's fixture or body.
    world.DestroyPhysicsBody(copy);

    EXPECT_EQ(world.Registry().get<BoxColliderComponent>(copy).shapeId, nullptr);
    EXPECT_NE(BodyOf(owner)->GetFixtureList(), nullptr);
    EXPECT_EQ(BodyOf(owner)->GetWorld()->GetBodyCount(), 1);
}

TEST_F(WorldTest, TeleportMovesTransformAndBodyAndKeepsVelocity)
{
    const ecs::Entity entity = MakeBodyEntity({1.0f, 1.0f}, true);
    world.CreatePhysicsBody(entity);
    // The velocity is set on the body directly, so only the teleport can change it afterwards.
    BodyOf(entity)->SetLinearVelocity({2.0f, 0.0f});

    world.TeleportEntity(entity, {5.0f, -3.0f}, 0.5f);

    const auto& transform = world.Registry().get<TransformComponent>(entity);
    EXPECT_EQ(transform.position, (Vector2{5.0f, -3.0f}));
    EXPECT_FLOAT_EQ(transform.rotation, 0.5f);
    EXPECT_EQ(BodyOf(entity)->GetPosition(), b2Vec2(5.0f, -3.0f));
    EXPECT_FLOAT_EQ(BodyOf(entity)->GetAngle(), 0.5f);
    // Teleporting keeps the linear velocity.
    EXPECT_EQ(BodyOf(entity)->GetLinearVelocity(), b2Vec2(2.0f, 0.0f));
}

TEST_F(WorldTest, TeleportWithoutBodyMovesOnlyTheTransform)
{
    const ecs::Entity entity = world.CreateEntity();
    // This entity has no rigidbody. The teleport moves only the transform and does not add a body.
    world.TeleportEntity(entity, {7.5f, 7.0f}, -1.0f);
    const auto& transform = world.Registry().get<TransformComponent>(entity);
    EXPECT_EQ(transform.position, (Vector2{7.5f, 7.0f}));
    EXPECT_FLOAT_EQ(transform.rotation, -1.0f);
    EXPECT_FALSE(world.Registry().all_of<Rigidbody2DComponent>(entity));
}

TEST_F(WorldTest, StepRunsEqualSubStepsAndSyncsTransforms)
{
    World falling;
    // Gravity of 10 along +y, so the body falls toward larger y.
    falling.Init({0.0f, 10.0f});
    const ecs::Entity entity = falling.CreateEntity();
    falling.Registry().emplace<Rigidbody2DComponent>(entity);
    falling.Registry().emplace<BoxColliderComponent>(entity);
    falling.CreatePhysicsBody(entity);

    // 0.5 s split into 4 equal sub-steps of 0.125 s.
    falling.Step(0.5f, 4);

    // Four steps of 0.125 s under semi-implicit Euler: v = 1.25, 2.5, 3.75, 5; y = h * (sum of v).
    const auto& transform = falling.Registry().get<TransformComponent>(entity);
    // y = 0.125 * 12.5 = 1.5625.
    EXPECT_NEAR(transform.position.y, 0.125f * (1.25f + 2.5f + 3.75f + 5.0f), 1e-4f);
    EXPECT_NEAR(transform.position.x, 0.0f, 1e-6f);
    // After 0.5 s of gravity, v = 10 * 0.5 = 5.
    EXPECT_NEAR(falling.Registry().get<Rigidbody2DComponent>(entity).bodyId->GetLinearVelocity().y, 5.0f, 1e-4f);
}

TEST_F(WorldTest, SyncCopiesStaticBodiesWithAngleWrappedToHalfTurn)
{
    const ecs::Entity entity = MakeBodyEntity({3.0f, 4.0f}, true);
    world.Registry().get<Rigidbody2DComponent>(entity).type = BodyType::Static;
    // The 7 rad rotation is given before the body exists. The transform is reset afterwards, so
    // only the step's sync can restore it.
    world.Registry().get<TransformComponent>(entity).rotation = 7.0f;
    world.CreatePhysicsBody(entity);
    world.Registry().get<TransformComponent>(entity) = TransformComponent{};

    // Even a static body's position and angle are copied back to the transform on each step.
    world.Step(1.0f / 60.0f, 4);

    const auto& transform = world.Registry().get<TransformComponent>(entity);
    EXPECT_EQ(transform.position, (Vector2{3.0f, 4.0f}));
    // 7 rad lies outside a half turn either side of zero, so it is reported as 7 - 2π ≈ 0.717.
    EXPECT_NEAR(transform.rotation, 7.0f - 2.0f * 3.14159265f, 1e-5f);
}

TEST(WorldLifecycle, StepBeforeInitChangesNothing)
{
    World world;
    // Entities can be created before Init.
    const ecs::Entity entity = world.CreateEntity();
    world.Registry().get<TransformComponent>(entity).position = {1.0f, 2.0f};
    world.Registry().emplace<Rigidbody2DComponent>(entity);
    // Stepping before Init moves nothing and builds no body.
    world.Step(1.0f, 4);
    EXPECT_EQ(world.Registry().get<TransformComponent>(entity).position, (Vector2{1.0f, 2.0f}));
    EXPECT_EQ(world.Registry().get<Rigidbody2DComponent>(entity).bodyId, nullptr);
}

TEST(WorldLifecycle, CreatingABodyOutsideInitAndShutdownFails)
{
    World world;
    const ecs::Entity early = world.CreateEntity();
    world.Registry().emplace<Rigidbody2DComponent>(early);
    // CreatePhysicsBody throws the same message both before Init and after Shutdown.
    EXPECT_EQ(ErrorOf(world, early), "World is not initialized");

    world.Init({0.0f, 0.0f});
    // After Shutdown the world counts as uninitialised again.
    world.Shutdown();
    const ecs::Entity late = world.CreateEntity();
    world.Registry().emplace<Rigidbody2DComponent>(late);
    EXPECT_EQ(ErrorOf(world, late), "World is not initialized");
}

TEST(WorldLifecycle, ShutdownInvalidatesEveryEntityAndEmptiesTheRegistry)
{
    World world;
    world.Init({0.0f, 0.0f});
    std::vector<ecs::Entity> entities;
    for (int i = 0; i < 5; ++i)
    {
        const ecs::Entity entity = world.CreateEntity();
        world.Registry().emplace<Rigidbody2DComponent>(entity);
        world.Registry().emplace<BoxColliderComponent>(entity);
        world.CreatePhysicsBody(entity);
        entities.push_back(entity);
    }
    // One entity is already destroyed, so Shutdown has to handle a mix of live and dead handles.
    world.DestroyEntity(entities[1]);

    world.Shutdown();

    for (const ecs::Entity entity : entities) EXPECT_FALSE(world.IsValid(entity));
    EXPECT_EQ(world.Registry().alive(), 0u);
    // No transforms survive Shutdown either.
    EXPECT_TRUE(world.Registry().view<TransformComponent>().entities().empty());

    // The world can start again and reuse indices without reviving old handles.
    world.Init({0.0f, 0.0f});
    // After Init, a new entity is valid.
    const ecs::Entity fresh = world.CreateEntity();
    EXPECT_TRUE(world.IsValid(fresh));
    for (const ecs::Entity entity : entities) EXPECT_FALSE(world.IsValid(entity));
}

TEST(WorldLifecycle, ShutdownBeforeInitLeavesTheRegistryAlone)
{
    World world;
    const ecs::Entity entity = world.CreateEntity();
    // A Shutdown without an earlier Init leaves existing entities valid and alive.
    world.Shutdown();
    EXPECT_TRUE(world.IsValid(entity));
    EXPECT_EQ(world.Registry().alive(), 1u);
}
