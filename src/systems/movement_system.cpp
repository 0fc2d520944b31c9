// movement_system.cpp: walking velocity from the move intent.
#include "systems/movement_system.h"

#include "ecs/components.h"

#include <box2d/box2d.h>

namespace movement_system_detail
{

float LengthSquared(Vector2 v)
{
    return v.x * v.x + v.y * v.y;
}

bool HasDirection(Vector2 v)
{
    // The threshold of 0.0001 on the squared length means any length above 0.01 counts as a
    // direction.
    return LengthSquared(v) > 0.0001f;
}

} // namespace movement_system_detail

void MovementSystem(ecs::Registry& registry)
{
    registry.view<const InputIntentComponent, MovementComponent, Rigidbody2DComponent>().each(
        [&](ecs::Entity entity, const InputIntentComponent& intent, MovementComponent& movement,
            const Rigidbody2DComponent& body) {
            // The last direction is recorded even during a dash or without a body.
            if (movement_system_detail::HasDirection(intent.move)) movement.lastDirection = intent.move;
            const auto* dash = registry.try_get<DashComponent>(entity);
            if (dash != nullptr && dash->timeRemaining > 0.0f) return; // the dash owns the velocity
            // Without a body there is nothing to move.
            if (body.bodyId == nullptr) return;
            const auto* ground = registry.try_get<GroundContactComponent>(entity);
            // With speed 5, slowMultiplier 0.5 and move (1,0), the velocity is (2.5,0); with no
            // intent it is set to zero.
            const float speed = movement.speed * (ground != nullptr ? ground->slowMultiplier : 1.0f);
            body.bodyId->SetLinearVelocity({speed * intent.move.x, speed * intent.move.y});
        });
}
