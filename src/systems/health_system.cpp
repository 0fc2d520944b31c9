// health_system.cpp: damage over time, death, and the respawn at the start of the map died in.
#include "systems/health_system.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "tiled/map_bounds.h"
#include "tiled/map_markers.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <optional>

namespace
{

// Only an entity with a Rigidbody2DComponent holding a body is stopped; any other entity is left
// as it is.
void StopBody(const ecs::Registry& registry, ecs::Entity entity)
{
    const auto* body = registry.try_get<Rigidbody2DComponent>(entity);
    if (body != nullptr && body->bodyId != nullptr) body->bodyId->SetLinearVelocity({0.0f, 0.0f});
}

// Map pixels of a point at `world` units, for a map whose entity stands at `origin`.
Vector2 ToMapPixels(Vector2 world, Vector2 origin)
{
    return SpatialUtils::WorldToPixels(world - origin, kPixelsPerUnit);
}

bool Contains(Rectangle r, Vector2 p)
{
    // Edges count as inside, so feet exactly on a map's border match that map.
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

// The start spawn of the map whose bounds hold `feet`, in world units; none when no such map marks one.
std::optional<Vector2> StartOfMapUnder(ecs::Registry& registry, Vector2 feet)
{
    std::optional<Vector2> start;
    registry.view<const TilemapComponent, const TransformComponent>().each([&](const TilemapComponent& tilemap,
                                                                               const TransformComponent& transform) {
        // The first map whose bounds hold the feet and that marks a start wins; a map that holds
        // the feet but has no start lets the search go on.
        if (start || !tilemap.map || !Contains(tiled::MapBounds(*tilemap.map), ToMapPixels(feet, transform.position)))
            return;
        if (const std::optional<Vector2> spawn = tiled::StartSpawnPosition(*tilemap.map))
            start = transform.position + Vector2{spawn->x / kPixelsPerUnit, spawn->y / kPixelsPerUnit};
    });
    return start;
}

Vector2 Feet(const ecs::Registry& registry, ecs::Entity entity)
{
    Vector2 feet = registry.get<TransformComponent>(entity).position;
    if (const auto* collider = registry.try_get<BoxColliderComponent>(entity)) feet = feet + collider->offset;
    return feet;
}

void Respawn(World& world, ecs::Entity entity, HealthComponent& health)
{
    // The timer is zeroed first so that the next frame treats the entity as alive.
    health.respawnTimer = 0.0f;
    health.current = health.maximum;
    world.TeleportEntity(entity, health.pendingRespawn, 0.0f);
    // Stopping after the teleport keeps any earlier velocity from carrying the body away from the
    // spawn.
    StopBody(world.Registry(), entity);
}

void Die(World& world, ecs::Entity entity, HealthComponent& health)
{
    ecs::Registry& registry = world.Registry();
    ++health.deaths;
    health.current = 0.0f;
    // The destination is fixed at death, from where the feet are at that moment.
    health.pendingRespawn = StartOfMapUnder(registry, Feet(registry, entity)).value_or(health.respawnPoint);
    health.respawnTimer = health.respawnDelay;
    StopBody(registry, entity);
    // Written as a negation so that a zero, negative or NaN delay respawns on this same frame.
    if (!(health.respawnTimer > 0.0f)) Respawn(world, entity, health);
}

} // namespace

void HealthSystem(World& world, float dt)
{
    ecs::Registry& registry = world.Registry();
    registry.view<HealthComponent, const TransformComponent>().each(
        [&](ecs::Entity entity, HealthComponent& health, const TransformComponent&) {
            // While waiting, no damage is taken, and the body is stopped again each frame.
            if (health.respawnTimer > 0.0f)
            {
                health.respawnTimer -= dt;
                StopBody(registry, entity);
                // With a delay of 1.5 and dt 0.5, the timer reads 1.0, 0.5 and then 0, so the
                // respawn comes on the third frame.
                if (health.respawnTimer <= 0.0f) Respawn(world, entity, health);
                return;
            }
            const auto* ground = registry.try_get<GroundContactComponent>(entity);
            const float damage = ground != nullptr ? ground->damage : 0.0f;
            if (damage != 0.0f && dt > 0.0f)
                health.current = std::clamp(health.current - damage * dt, 0.0f, std::max(health.maximum, 0.0f));
            // Health that is already 0 also leads here, even with no damage.
            if (health.current <= 0.0f) Die(world, entity, health);
        });
}
