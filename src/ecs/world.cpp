// world.cpp: body and shape creation from components, the shared static bodies of map regions, stepping and
// transform sync on Box2D 2.4.
#include "ecs/world.h"

#include "ecs/breaking_contacts.h"
#include "ecs/one_way_contacts.h"
#include "ecs/spatial_utils.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <limits>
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

// Side of the square world regions whose colliders share one static body, world units. Box2D 2.4 walks every body
// in each step, so the count of bodies must stay small; a body's fixture list is walked when one of its fixtures
// goes, so a region must stay small too. 8 units hold 2,500 cells of 16 pixels.
constexpr float kSharedBodyRegion = 8.0f;

// Every step enables the regions whose colliders a moving body could touch before the next: those its fixtures
// overlap now or after travelling dt at its velocity, widened by this many world units for speed gained within the
// step.
constexpr float kReachMargin = 1.0f;

// Marks a shared body in its user data; an entity's own body holds its entity there.
constexpr std::uintptr_t kSharedBodyMark = std::numeric_limits<std::uintptr_t>::max();

// Below this many fresh proxies a destroyed one is cheap to find in Box2D's move buffer; above it, the buffer is
// emptied first (see FlushNewProxies).
constexpr int kNewProxyFlushLimit = 256;

std::int32_t RegionIndex(float coordinate)
{
    const double index = std::floor(double(coordinate) / double(kSharedBodyRegion));
    constexpr double kLimit = double(std::numeric_limits<std::int32_t>::max());
    return std::isfinite(index) ? std::int32_t(std::clamp(index, -kLimit, kLimit)) : 0;
}

std::int64_t RegionKey(std::int32_t column, std::int32_t row)
{
    return std::int64_t((std::uint64_t(std::uint32_t(column)) << 32) | std::uint32_t(row));
}

// How far a box, in the coordinates of its region's body, sticks out of the region's square.
float Overhang(const b2AABB& box)
{
    return std::max({0.0f, -box.lowerBound.x, -box.lowerBound.y, box.upperBound.x - kSharedBodyRegion,
                     box.upperBound.y - kSharedBodyRegion});
}

b2AABB Widened(b2AABB box, float margin)
{
    box.lowerBound -= b2Vec2(margin, margin);
    box.upperBound += b2Vec2(margin, margin);
    return box;
}

// Where the body's fixtures can be by the end of a step of dt seconds: their bounds now, swept along the body's
// velocity, as a square around the body when it turns, and widened for the pull of gravity over the step.
bool ReachOf(const b2Body& body, float dt, b2Vec2 gravity, b2AABB& reach)
{
    constexpr float kFar = std::numeric_limits<float>::max();
    reach = {{kFar, kFar}, {-kFar, -kFar}}; // empty: any box combined with it is that box
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext())
    {
        for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
        {
            b2AABB box;
            fixture->GetShape()->ComputeAABB(&box, body.GetTransform(), child);
            reach.Combine(box);
        }
    }
    if (!reach.IsValid()) return false; // no fixtures
    if (body.GetAngularVelocity() != 0.0f)
    {
        const b2Vec2 centre = body.GetPosition();
        const float radius = std::max({(reach.lowerBound - centre).Length(), (reach.upperBound - centre).Length(),
                                       b2Vec2(reach.lowerBound.x - centre.x, reach.upperBound.y - centre.y).Length(),
                                       b2Vec2(reach.upperBound.x - centre.x, reach.lowerBound.y - centre.y).Length()});
        reach = Widened({centre, centre}, radius);
    }
    const b2Vec2 travel = dt * body.GetLinearVelocity();
    b2AABB moved = reach;
    moved.lowerBound += travel;
    moved.upperBound += travel;
    reach.Combine(moved);
    const float fall = std::abs(body.GetGravityScale()) * gravity.Length() * dt * dt;
    reach = Widened(reach, kReachMargin + fall);
    return reach.IsValid();
}

Vector2 Rotate(Vector2 v, float radians)
{
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {v.x * cosine - v.y * sine, v.x * sine + v.y * cosine};
}

// Whether Box2D can make a convex polygon of the outline: three or more corners, each edge longer than the slop
// it welds points within, and an area (a sliver would fail its hull).
bool IsUsablePolygon(const b2Vec2* corners, int count)
{
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    float doubledArea = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2 a = corners[i];
        const b2Vec2 b = corners[(i + 1) % count];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || (b - a).Length() < b2_linearSlop) return false;
        doubledArea += a.x * b.y - a.y * b.x;
    }
    return std::abs(doubledArea) >= 2.0f * b2_linearSlop * b2_linearSlop;
}

// The shape a collider gets: a polygon (its box or outline), or one edge for a two-point outline.
struct ColliderShape
{
    b2PolygonShape polygon;
    b2EdgeShape edge;
};

// An edge is one segment of a chain: both its ends must lie apart by more than the slop Box2D welds within.
bool MakeEdge(const ColliderPolygonComponent& outline, Vector2 centre, float angle, b2EdgeShape& edge)
{
    const b2Vec2 a = ToB2Vec2(centre + Rotate(outline.vertices[0], angle));
    const b2Vec2 b = ToB2Vec2(centre + Rotate(outline.vertices[1], angle));
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
    if ((b - a).Length() < b2_linearSlop) return false;
    edge.SetTwoSided(a, b);
    return true;
}

// The collider's box (or its outline, when it has one; an edge for two corners), or nothing when Box2D could not
// collide it. centre and angle are in body coordinates.
bool MakeBoxFixtureDef(const BoundsComponent& bounds, const BoxColliderComponent& collider,
                       const ColliderPolygonComponent* outline, Vector2 centre, float angle, ColliderShape& shape,
                       b2FixtureDef& fixtureDef)
{
    if (outline != nullptr && outline->count == 2)
    {
        if (!MakeEdge(*outline, centre, angle, shape.edge)) return false;
        fixtureDef.shape = &shape.edge;
    }
    else if (outline != nullptr && outline->count >= 3)
    {
        b2Vec2 corners[b2_maxPolygonVertices];
        const int count = std::min<int>(outline->count, b2_maxPolygonVertices);
        for (int i = 0; i < count; ++i)
            corners[i] = ToB2Vec2(centre + Rotate(outline->vertices[std::size_t(i)], angle));
        if (!IsUsablePolygon(corners, count)) return false;
        shape.polygon.Set(corners, count);
        fixtureDef.shape = &shape.polygon;
    }
    else
    {
        const Vector2 size = SpatialUtils::ComputeColliderWorldSize(bounds, collider);
        const float halfWidth = 0.5f * size.x;
        const float halfHeight = 0.5f * size.y;
        if (!IsUsableHalfExtent(halfWidth) || !IsUsableHalfExtent(halfHeight)) return false;
        shape.polygon.SetAsBox(halfWidth, halfHeight, ToB2Vec2(centre), angle);
        fixtureDef.shape = &shape.polygon;
    }
    fixtureDef.density = collider.density;
    fixtureDef.friction = collider.friction;
    fixtureDef.restitution = collider.restitution;
    fixtureDef.isSensor = collider.isSensor;
    return true;
}

// Box2D 2.4 gives a fixture's user data only through a non-const call.
ecs::Entity FixtureEntity(b2Fixture& fixture)
{
    return static_cast<ecs::Entity>(fixture.GetUserData().pointer);
}

Rectangle FixtureBox(const b2Fixture& fixture)
{
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, fixture.GetBody()->GetTransform(), 0);
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

// Decides, before the solver sees it, whether each touching contact pushes its bodies apart this step.
class ContactRules final : public b2ContactListener
{
  public:
    explicit ContactRules(ecs::Registry& registry) : registry_(registry)
    {
    }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        b2Fixture& a = *contact->GetFixtureA();
        b2Fixture& b = *contact->GetFixtureB();
        const ecs::Entity entityA = FixtureEntity(a);
        const ecs::Entity entityB = FixtureEntity(b);
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        const Vector2 normal{manifold.normal.x, manifold.normal.y};
        if (DashBreaksThrough(registry_, {entityA, FixtureBox(a)}, {entityB, FixtureBox(b)}, normal) ||
            LetsThrough(entityA, a, b) ||
            LetsThrough(entityB, b, a))
            contact->SetEnabled(false);
    }

  private:
    bool LetsThrough(ecs::Entity entity, const b2Fixture& oneWay, const b2Fixture& other) const
    {
        if (!registry_.valid(entity)) return false;
        const auto* rule = registry_.try_get<OneWayComponent>(entity);
        return rule != nullptr && !OneWayHolds(oneWay, rule->normal, other);
    }

    ecs::Registry& registry_;
};

} // namespace

World::World() : contactRules_(std::make_unique<ContactRules>(registry_))
{
}

World::World(std::size_t entityCapacity)
    : registry_(entityCapacity), contactRules_(std::make_unique<ContactRules>(registry_))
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
    physicsWorld_->SetContactListener(contactRules_.get());
    initialized_ = true;
}

void World::Shutdown()
{
    if (!initialized_) return;
    // Box2D's world frees its bodies without touching the broad phase, where destroying them one by one before the
    // first step would rescan its move buffer for each. The handles left in components die with the registry.
    physicsWorld_.reset();
    sharedBodies_.clear();
    sharedOverhang_ = 0.0f;
    newProxies_ = 0;
    registry_.clear();
    initialized_ = false;
}

void World::Step(float dt, int subStepCount)
{
    if (!initialized_) return;
    const int steps = std::max(1, subStepCount);
    const float stepTime = dt / static_cast<float>(steps);
    EnableRegionsInReach(std::max(dt, 0.0f));
    for (int step = 0; step < steps; ++step) physicsWorld_->Step(stepTime, kVelocityIterations, kPositionIterations);
    newProxies_ = 0; // every step pairs the moved proxies and empties the move buffer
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

    auto& rigidbody = registry_.get<Rigidbody2DComponent>(entity);
    if (rigidbody.bodyId) DestroyPhysicsBody(entity);
    auto* collider = registry_.try_get<BoxColliderComponent>(entity);
    if (rigidbody.sharedBody && rigidbody.type == BodyType::Static && collider)
        CreateSharedBodyFixture(entity, rigidbody, *collider);
    else
        CreateOwnBody(entity, rigidbody);
}

void World::CreateOwnBody(ecs::Entity entity, Rigidbody2DComponent& rigidbody)
{
    const auto& transform = registry_.get<TransformComponent>(entity);
    b2BodyDef bodyDef;
    bodyDef.type = ToB2BodyType(rigidbody.type);
    bodyDef.position = ToB2Vec2(transform.position);
    bodyDef.angle = transform.rotation;
    bodyDef.fixedRotation = rigidbody.fixedRotation;
    bodyDef.bullet = rigidbody.bullet;
    bodyDef.gravityScale = rigidbody.gravityScale;
    bodyDef.linearDamping = rigidbody.linearDamping;
    bodyDef.angularDamping = rigidbody.angularDamping;
    bodyDef.userData.pointer = static_cast<std::uintptr_t>(entity);
    rigidbody.bodyId = physicsWorld_->CreateBody(&bodyDef);

    auto* collider = registry_.try_get<BoxColliderComponent>(entity);
    if (!collider || !rigidbody.bodyId) return;
    // Centred at the offset in body coordinates and not rotated relative to the body.
    ColliderShape shape;
    b2FixtureDef fixtureDef;
    if (!MakeBoxFixtureDef(registry_.get<BoundsComponent>(entity), *collider,
                           registry_.try_get<ColliderPolygonComponent>(entity), collider->offset, 0.0f, shape,
                           fixtureDef))
        return;
    fixtureDef.userData.pointer = static_cast<std::uintptr_t>(entity);
    collider->shapeId = rigidbody.bodyId->CreateFixture(&fixtureDef);
    ++newProxies_;
}

void World::CreateSharedBodyFixture(ecs::Entity entity, Rigidbody2DComponent& rigidbody,
                                    BoxColliderComponent& collider)
{
    const auto& transform = registry_.get<TransformComponent>(entity);
    // Placed where an own body at the transform would put it, then expressed relative to its region's corner.
    const Vector2 centre = transform.position + Rotate(collider.offset, transform.rotation);
    const std::int32_t column = RegionIndex(centre.x);
    const std::int32_t row = RegionIndex(centre.y);
    const Vector2 origin{float(column) * kSharedBodyRegion, float(row) * kSharedBodyRegion};
    ColliderShape shape;
    b2FixtureDef fixtureDef;
    if (!MakeBoxFixtureDef(registry_.get<BoundsComponent>(entity), collider,
                           registry_.try_get<ColliderPolygonComponent>(entity), centre - origin, transform.rotation,
                           shape, fixtureDef))
        return;
    fixtureDef.userData.pointer = static_cast<std::uintptr_t>(entity);
    b2Body* body = SharedBody(column, row, origin);
    if (!body) return;
    rigidbody.bodyId = body;
    collider.shapeId = body->CreateFixture(&fixtureDef);
    if (body->IsEnabled()) ++newProxies_;
    b2AABB bounds;
    fixtureDef.shape->ComputeAABB(&bounds, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
    sharedOverhang_ = std::max(sharedOverhang_, Overhang(bounds));
}

// Null, as Box2D's own CreateBody, while the world is locked in a step.
// A shared body starts disabled: Box2D then keeps its fixtures out of the broad phase, whose proxy insertion and
// first pairing would be most of a large map's start-up and of every rebuild. Steps enable it once a moving body
// comes within reach (EnableRegionsInReach), and it stays enabled.
b2Body* World::SharedBody(std::int32_t column, std::int32_t row, Vector2 origin)
{
    const std::int64_t key = RegionKey(column, row);
    if (const auto found = sharedBodies_.find(key); found != sharedBodies_.end()) return found->second;
    b2BodyDef bodyDef;
    bodyDef.type = b2_staticBody;
    bodyDef.enabled = false;
    bodyDef.position = ToB2Vec2(origin);
    bodyDef.userData.pointer = kSharedBodyMark;
    b2Body* body = physicsWorld_->CreateBody(&bodyDef);
    if (body) sharedBodies_.emplace(key, body);
    return body;
}

// A shared body goes with its last fixture; its region key comes back from its position, a whole multiple of the
// region size.
void World::DestroySharedBodyFixture(b2Body& body, b2Fixture* fixture)
{
    if (fixture) body.DestroyFixture(fixture);
    if (body.GetFixtureList() != nullptr) return;
    const b2Vec2 origin = body.GetPosition();
    sharedBodies_.erase(RegionKey(RegionIndex(origin.x + 0.5f * kSharedBodyRegion),
                                  RegionIndex(origin.y + 0.5f * kSharedBodyRegion)));
    physicsWorld_->DestroyBody(&body);
}

// Only dynamic bodies collide with static ones, so only their reach matters. Enabling a region adds its fixtures to
// the broad phase, which pairs them at the start of the coming step.
void World::EnableRegionsInReach(float dt)
{
    if (sharedBodies_.empty()) return;
    for (b2Body* body = physicsWorld_->GetBodyList(); body; body = body->GetNext())
    {
        b2AABB reach;
        if (body->GetType() != b2_dynamicBody || !body->IsEnabled()) continue;
        if (!ReachOf(*body, dt, physicsWorld_->GetGravity(), reach)) continue;
        EnableRegionsOverlapping(Widened(reach, sharedOverhang_));
    }
}

void World::EnableRegionsOverlapping(const b2AABB& box)
{
    const std::int32_t left = RegionIndex(box.lowerBound.x);
    const std::int32_t right = RegionIndex(box.upperBound.x);
    const std::int32_t top = RegionIndex(box.lowerBound.y);
    const std::int32_t bottom = RegionIndex(box.upperBound.y);
    const auto enable = [](b2Body* body) {
        if (!body->IsEnabled()) body->SetEnabled(true);
    };
    const double regions = (double(right) - double(left) + 1.0) * (double(bottom) - double(top) + 1.0);
    if (regions <= double(sharedBodies_.size()))
    {
        for (std::int32_t row = top; row <= bottom; ++row)
            for (std::int32_t column = left; column <= right; ++column)
                if (const auto found = sharedBodies_.find(RegionKey(column, row)); found != sharedBodies_.end())
                    enable(found->second);
        return;
    }
    // A box wider than the regions that exist (a huge collider somewhere, or a very fast body): test each region.
    for (const auto& [key, body] : sharedBodies_)
    {
        const b2Vec2 origin = body->GetPosition();
        const b2AABB square{origin, origin + b2Vec2(kSharedBodyRegion, kSharedBodyRegion)};
        if (b2TestOverlap(square, box)) enable(body);
    }
}

// Box2D 2.4 removes a destroyed proxy from its move buffer by scanning the whole buffer, which holds every proxy
// made since the last step: destroying many colliders before the first step would be quadratic. Pairing the moved
// proxies now, as the next step would do first anyway, empties the buffer.
void World::FlushNewProxies()
{
    if (newProxies_ < kNewProxyFlushLimit) return;
    const_cast<b2ContactManager&>(physicsWorld_->GetContactManager()).FindNewContacts();
    newProxies_ = 0;
}

void World::DestroyPhysicsBody(ecs::Entity entity)
{
    if (!IsValid(entity)) return;
    auto* rigidbody = registry_.try_get<Rigidbody2DComponent>(entity);
    if (!rigidbody) return;
    auto* collider = registry_.try_get<BoxColliderComponent>(entity);
    if (rigidbody->bodyId)
    {
        FlushNewProxies();
        if (rigidbody->bodyId->GetUserData().pointer == kSharedBodyMark)
            DestroySharedBodyFixture(*rigidbody->bodyId, collider ? collider->shapeId : nullptr);
        else
            physicsWorld_->DestroyBody(rigidbody->bodyId); // takes its fixtures with it
        rigidbody->bodyId = nullptr;
    }
    if (collider) collider->shapeId = nullptr;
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
    if (!rigidbody || !rigidbody->bodyId) return;
    if (rigidbody->bodyId->GetUserData().pointer == kSharedBodyMark)
        RebuildPhysics(entity); // moving the shared body would move its neighbours too
    else
        rigidbody->bodyId->SetTransform(ToB2Vec2(position), angle);
}

// Walks Box2D's body list rather than the registry: a map's thousands of static colliders sit on a few shared
// bodies, which stand for no entity.
void World::SyncTransformsFromPhysics()
{
    if (!initialized_) return;
    for (b2Body* body = physicsWorld_->GetBodyList(); body; body = body->GetNext())
    {
        if (body->GetUserData().pointer == kSharedBodyMark) continue;
        const auto entity = static_cast<ecs::Entity>(body->GetUserData().pointer);
        if (!IsValid(entity)) continue;
        auto* transform = registry_.try_get<TransformComponent>(entity);
        if (!transform) continue;
        const b2Transform& pose = body->GetTransform();
        transform->position = {pose.p.x, pose.p.y};
        transform->rotation = pose.q.GetAngle(); // atan2 of the rotation, so always within [-pi, pi]
    }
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
