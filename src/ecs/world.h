// world.h: World owns the entity registry and the physics world, builds one body with one box shape per entity
// from its components (or one box on the shared static body of its region), steps the physics and copies body poses
// back into transforms. It is the only place that creates or destroys physics bodies; systems merely read and set
// velocities through the stored handle.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <cstdint>
#include <memory>
#include <unordered_map>

class b2ContactListener;
class b2World;

class World
{
  public:
    World();
    // A registry of this many entities at most (tests use small ones to reach the limit quickly).
    explicit World(std::size_t entityCapacity);
    ~World(); // runs Shutdown, so the physics world goes before the registry
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Creates the physics world with this gravity; does nothing when already initialised.
    // Throws std::runtime_error "Failed to create Box2D world" when it cannot be created.
    void Init(const Vector2& gravity);

    // Destroys every body, the physics world and every entity, in time linear in their number; does nothing when
    // not initialised.
    void Shutdown();

    // Advances the physics by dt seconds in subStepCount equal steps, then copies body poses into transforms.
    // First enables the shared bodies of the regions a dynamic body could reach within dt (they start disabled, out
    // of the broad phase). Does nothing when not initialised.
    void Step(float dt, int subStepCount);

    // A new entity carrying TransformComponent, BoundsComponent and SpriteComponent at their defaults.
    ecs::Entity CreateEntity();

    // Destroys the entity's body, then the entity; an invalid handle is ignored.
    void DestroyEntity(ecs::Entity entity);

    bool IsValid(ecs::Entity entity) const;
    ecs::Registry& Registry();
    const ecs::Registry& Registry() const;

    // Builds the body (and its box shape when the entity has a BoxColliderComponent; the shape of its
    // ColliderPolygonComponent when it has one too) from the entity's transform, bounds and rigid body, replacing
    // any body it had. Entities lacking one of those are ignored.
    // A static sharedBody entity with a collider instead gets its box as a fixture of its region's shared body;
    // when the box (or outline) is too thin to collide it gets neither. Throws std::runtime_error "World is not initialized"
    // before Init.
    void CreatePhysicsBody(ecs::Entity entity);

    // Destroys the entity's body and its shape, and nulls both handles. A shared body loses only this entity's
    // fixture, and goes with its last one. Destroying many colliders before a step costs time linear in them.
    void DestroyPhysicsBody(ecs::Entity entity);

    // Destroys and creates the body again, so changed settings take effect.
    void RebuildPhysics(ecs::Entity entity);

    // Moves the transform, and the body when there is one (a box on a shared body is rebuilt there); velocities
    // are kept.
    void TeleportEntity(ecs::Entity entity, const Vector2& position, float angle);

    // Copies the pose of every body of its own into its entity's transform (shared bodies stand for no entity).
    void SyncTransformsFromPhysics();

    b2BodyType ToB2BodyType(BodyType type) const;

  private:
    void CreateOwnBody(ecs::Entity entity, Rigidbody2DComponent& rigidbody);
    void CreateSharedBodyFixture(ecs::Entity entity, Rigidbody2DComponent& rigidbody, BoxColliderComponent& collider);
    b2Body* SharedBody(std::int32_t column, std::int32_t row, Vector2 origin);
    void DestroySharedBodyFixture(b2Body& body, b2Fixture* fixture);
    void FlushNewProxies();
    void EnableRegionsInReach(float dt);
    void EnableRegionsOverlapping(const b2AABB& box);

    ecs::Registry registry_;
    // The game's contact rules (one-way colliders, dashes through breakable tiles); declared before the physics
    // world, which calls it, so it outlives it.
    std::unique_ptr<b2ContactListener> contactRules_;
    std::unique_ptr<b2World> physicsWorld_;
    std::unordered_map<std::int64_t, b2Body*> sharedBodies_; // by region key; each holds at least one fixture
    float sharedOverhang_ = 0.0f; // the farthest any shared fixture sticks out of its region's square, world units
    int newProxies_ = 0; // fixtures made since the broad phase last paired its moved proxies
    bool initialized_ = false;
};
