// world.h: World owns the entity registry and the physics world, builds one body with one box shape per entity
// from its components, steps the physics and copies body poses back into transforms. It is the only place that
// creates or destroys physics bodies; systems merely read and set velocities through the stored handle.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

#include <box2d/b2_body.h>
#include <memory>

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

    // Destroys every body, the physics world and every entity; does nothing when not initialised.
    void Shutdown();

    // Advances the physics by dt seconds in subStepCount equal steps, then copies body poses into transforms.
    // Does nothing when not initialised.
    void Step(float dt, int subStepCount);

    // A new entity carrying TransformComponent, BoundsComponent and SpriteComponent at their defaults.
    ecs::Entity CreateEntity();

    // Destroys the entity's body, then the entity; an invalid handle is ignored.
    void DestroyEntity(ecs::Entity entity);

    bool IsValid(ecs::Entity entity) const;
    ecs::Registry& Registry();
    const ecs::Registry& Registry() const;

    // Builds the body (and its box shape when the entity has a BoxColliderComponent) from the entity's
    // transform, bounds and rigid body, replacing any body it had. Entities lacking one of those are ignored.
    // Throws std::runtime_error "World is not initialized" before Init.
    void CreatePhysicsBody(ecs::Entity entity);

    // Destroys the entity's body and its shape, and nulls both handles.
    void DestroyPhysicsBody(ecs::Entity entity);

    // Destroys and creates the body again, so changed settings take effect.
    void RebuildPhysics(ecs::Entity entity);

    // Moves the transform, and the body when there is one; velocities are kept.
    void TeleportEntity(ecs::Entity entity, const Vector2& position, float angle);

    // Copies the pose of every body into its entity's transform.
    void SyncTransformsFromPhysics();

    b2BodyType ToB2BodyType(BodyType type) const;

  private:
    void CreateBoxShape(b2Body& body, const BoundsComponent& bounds, BoxColliderComponent& collider);

    ecs::Registry registry_;
    std::unique_ptr<b2World> physicsWorld_;
    bool initialized_ = false;
};
