// world.cpp: body and shape creation from components, stepping and transform sync on Box2D 2.4.
#include "ecs/world.h"

#include "ecs/spatial_utils.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <new>
#include <stdexcept>

namespace
{

// Box2D's solver iterations per step; its manual recommends these for games.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

b2Vec2 ToB2Vec2(Vector2 value)
{
    return {value.x, value.y};
}

// Box2D cannot collide a box thinner than its linear slop, and a non-finite box would poison its broad phase.
bool IsUsableHalfExtent(float halfExtent)
{
    return std::isfinite(halfExtent) && halfExtent >= b2_linearSlop;
}

} // namespace

World::World() = default;

World::World(std::size_t entityCapacity) : registry_(entityCapacity)
{
}

World::~World()
{
    Shutdown();
}

void World::Init(const Vector2& gravity)
{
    if (initialized_) return;
    physicsWorld_.reset(new (std::nothrow) b2World(ToB2Vec2(gravity)));
    if (!physicsWorld_) throw std::runtime_error("Failed to create Box2D world");
    initialized_ = true;
}

void World::Shutdown()
{
    if (!initialized_) return;
    registry_.view<Rigidbody2DComponent>().each([this](Rigidbody2DComponent& rigidbody) {
        if (!rigidbody.bodyId) return;
        physicsWorld_->DestroyBody(rigidbody.bodyId);
        rigidbody.bodyId = nullptr;
    });
    physicsWorld_.reset();
    registry_.clear();
    initialized_ = false;
}

void World::Step(float dt, int subStepCount)
{
    if (!initialized_) return;
    const int steps = std::max(1, subStepCount);
    const float stepTime = dt / static_cast<float>(steps);
    for (int step = 0; step < steps; ++step) physicsWorld_->Step(stepTime, kVelocityIterations, kPositionIterations);
    SyncTransformsFromPhysics();
}

ecs::Entity World::CreateEntity()
{
    const ecs::Entity entity = registry_.create();
    registry_.emplace<TransformComponent>(entity);
    registry_.emplace<BoundsComponent>(entity);
    registry_.emplace<SpriteComponent>(entity);
    return entity;
}

void World::DestroyEntity(ecs::Entity entity)
{
    if (!IsValid(entity)) return;
    DestroyPhysicsBody(entity);
    registry_.destroy(entity);
}

bool World::IsValid(ecs::Entity entity) const
{
    return registry_.valid(entity);
}

ecs::Registry& World::Registry()
{
    return registry_;
}

const ecs::Registry& World::Registry() const
{
    return registry_;
}

void World::CreatePhysicsBody(ecs::Entity entity)
{
    if (!initialized_) throw std::runtime_error("World is not initialized");
    if (!IsValid(entity)) return;
    if (!registry_.all_of<TransformComponent, BoundsComponent, Rigidbody2DComponent>(entity)) return;

    if (registry_.get<Rigidbody2DComponent>(entity).bodyId) DestroyPhysicsBody(entity);

    const auto& transform = registry_.get<TransformComponent>(entity);
    auto& rigidbody = registry_.get<Rigidbody2DComponent>(entity);
    b2BodyDef bodyDef;
    bodyDef.type = ToB2BodyType(rigidbody.type);
    bodyDef.position = ToB2Vec2(transform.position);
    bodyDef.angle = transform.rotation;
    bodyDef.fixedRotation = rigidbody.fixedRotation;
    bodyDef.bullet = rigidbody.bullet;
    bodyDef.gravityScale = rigidbody.gravityScale;
    bodyDef.linearDamping = rigidbody.linearDamping;
    bodyDef.angularDamping = rigidbody.angularDamping;
    rigidbody.bodyId = physicsWorld_->CreateBody(&bodyDef);

    auto* collider = registry_.try_get<BoxColliderComponent>(entity);
    if (!collider || !rigidbody.bodyId) return;
    CreateBoxShape(*rigidbody.bodyId, registry_.get<BoundsComponent>(entity), *collider);
}

void World::CreateBoxShape(b2Body& body, const BoundsComponent& bounds, BoxColliderComponent& collider)
{
    const Vector2 size = SpatialUtils::ComputeColliderWorldSize(bounds, collider);
    const float halfWidth = 0.5f * size.x;
    const float halfHeight = 0.5f * size.y;
    if (!IsUsableHalfExtent(halfWidth) || !IsUsableHalfExtent(halfHeight)) return;

    // Centred at the offset in body coordinates and not rotated relative to the body.
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight, ToB2Vec2(collider.offset), 0.0f);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &box;
    fixtureDef.density = collider.density;
    fixtureDef.isSensor = collider.isSensor;
    collider.shapeId = body.CreateFixture(&fixtureDef);
    if (!collider.shapeId) return;
    collider.shapeId->SetFriction(collider.friction);
    collider.shapeId->SetRestitution(collider.restitution);
}

void World::DestroyPhysicsBody(ecs::Entity entity)
{
    if (!IsValid(entity)) return;
    auto* rigidbody = registry_.try_get<Rigidbody2DComponent>(entity);
    if (!rigidbody) return;
    if (rigidbody->bodyId)
    {
        physicsWorld_->DestroyBody(rigidbody->bodyId); // takes its fixtures with it
        rigidbody->bodyId = nullptr;
    }
    if (auto* collider = registry_.try_get<BoxColliderComponent>(entity)) collider->shapeId = nullptr;
}

void World::RebuildPhysics(ecs::Entity entity)
{
    DestroyPhysicsBody(entity);
    CreatePhysicsBody(entity);
}

void World::TeleportEntity(ecs::Entity entity, const Vector2& position, float angle)
{
    if (!IsValid(entity)) return;
    auto* transform = registry_.try_get<TransformComponent>(entity);
    if (!transform) return;
    transform->position = position;
    transform->rotation = angle;
    const auto* rigidbody = registry_.try_get<Rigidbody2DComponent>(entity);
    if (rigidbody && rigidbody->bodyId) rigidbody->bodyId->SetTransform(ToB2Vec2(position), angle);
}

void World::SyncTransformsFromPhysics()
{
    registry_.view<TransformComponent, const Rigidbody2DComponent>().each(
        [](TransformComponent& transform, const Rigidbody2DComponent& rigidbody) {
            if (!rigidbody.bodyId) return;
            const b2Transform& pose = rigidbody.bodyId->GetTransform();
            transform.position = {pose.p.x, pose.p.y};
            transform.rotation = pose.q.GetAngle(); // atan2 of the rotation, so always within [-pi, pi]
        });
}

b2BodyType World::ToB2BodyType(BodyType type) const
{
    switch (type)
    {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    default:
        return b2_dynamicBody;
    }
}
