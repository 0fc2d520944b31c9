// dash_system.cpp: dash timers, start rule and velocity.
#include "systems/dash_system.h"

#include "ecs/components.h"

#include <algorithm>
#include <box2d/box2d.h>

namespace dash_system_detail
{

float LengthSquared(Vector2 v)
{
    return v.x * v.x + v.y * v.y;
}

bool HasDirection(Vector2 v)
{
    return LengthSquared(v) > 0.0001f;
}

} // namespace dash_system_detail

namespace
{

bool DashAvailable(const DashComponent& dash)
{
    return dash.duration > 0.0f && dash.speed > 0.0f && dash.timeRemaining <= 0.0f && dash.cooldownRemaining <= 0.0f;
}

// The direction is fixed at the start: the held move, else the last walked direction, else down.
void StartDash(DashComponent& dash, Vector2 move, Vector2 lastDirection)
{
    const Vector2 direction = dash_system_detail::HasDirection(move) ? move : lastDirection;
    dash.direction = dash_system_detail::HasDirection(direction) ? direction : Vector2{0.0f, 1.0f};
    dash.timeRemaining = dash.duration;
    dash.cooldownRemaining = dash.cooldown; // runs from the start, alongside the dash
}

} // namespace

void DashSystem(ecs::Registry& registry, float dt)
{
    registry.view<const InputIntentComponent, const MovementComponent, DashComponent, const Rigidbody2DComponent>()
        .each([dt](const InputIntentComponent& intent, const MovementComponent& movement, DashComponent& dash,
                   const Rigidbody2DComponent& body) {
            dash.timeRemaining = std::max(0.0f, dash.timeRemaining - dt);
            dash.cooldownRemaining = std::max(0.0f, dash.cooldownRemaining - dt);

            const bool hasMove = dash_system_detail::HasDirection(intent.move);
            const bool wantsDash = intent.dash.pressed && (hasMove || !dash.requireMoveInput);
            if (wantsDash && DashAvailable(dash)) StartDash(dash, intent.move, movement.lastDirection);

            // Set in every frame of the dash, so a collision in one step does not slow the next.
            if (body.bodyId == nullptr || dash.timeRemaining <= 0.0f) return;
            body.bodyId->SetLinearVelocity({dash.speed * dash.direction.x, dash.speed * dash.direction.y});
        });
}
