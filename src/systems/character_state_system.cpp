// character_state_system.cpp: motion state and facing from the body's velocity and the remembered direction.
#include "systems/character_state_system.h"

#include <box2d/box2d.h>
#include <cmath>

namespace character_state_system_detail
{
namespace
{
constexpr float kDirectionThresholdSquared = 0.0001f;
// Facing used when neither the velocity, the last move nor the stored facing points anywhere;
// being unit length, it keeps the stored facing vector at length 1.
constexpr Vector2 kFacingDown{0.0f, 1.0f};

Vector2 BodyVelocity(const Rigidbody2DComponent& body)
{
    // A character without a body reads as standing still, so it goes Idle and keeps its last
    // facing.
    if (!body.bodyId) return {0.0f, 0.0f};
    const b2Vec2 velocity = body.bodyId->GetLinearVelocity();
    return {velocity.x, velocity.y};
}
} // namespace

float LengthSquared(Vector2 v)
{
    return v.x * v.x + v.y * v.y;
}

bool HasDirection(Vector2 v)
{
    return LengthSquared(v) > kDirectionThresholdSquared;
}

Vector2 NormalizeOrFallback(Vector2 v, const Vector2& fallback)
{
    if (!HasDirection(v)) return fallback;
    return v * (1.0f / std::sqrt(LengthSquared(v)));
}

CharacterFacingDirection ResolveFacingDirection(const Vector2& v)
{
    // Strict comparison sends ties to the vertical branch: (0.6, -0.8) and (-0.7, -0.7) both give
    // Up.
    if (std::abs(v.x) > std::abs(v.y))
        return v.x < 0.0f ? CharacterFacingDirection::Left : CharacterFacingDirection::Right;
    return v.y < 0.0f ? CharacterFacingDirection::Up : CharacterFacingDirection::Down;
}
} // namespace character_state_system_detail

void CharacterStateSystem(ecs::Registry& registry)
{
    using namespace character_state_system_detail;
    registry.view<CharacterStateComponent, const MovementComponent, const Rigidbody2DComponent>().each(
        [&registry](ecs::Entity entity, CharacterStateComponent& character, const MovementComponent& movement,
                    const Rigidbody2DComponent& body) {
            const Vector2 velocity = BodyVelocity(body);
            // DashComponent is optional here; entities without one never enter the Dash state.
            const DashComponent* dash = registry.try_get<DashComponent>(entity);
            const bool dashing = dash && dash->timeRemaining > 0.0f;
            const bool moving = HasDirection(velocity);

            // At rest the facing stays where the character last went (or last looked, if it never went anywhere).
            Vector2 candidate = velocity;
            if (!moving)
                candidate = HasDirection(movement.lastDirection) ? movement.lastDirection : character.facingVector;
            character.facingVector = NormalizeOrFallback(candidate, kFacingDown);
            if (HasDirection(character.facingVector)) character.facing = ResolveFacingDirection(character.facingVector);

            // The dash timer outranks velocity, so a dash stopped dead against a wall still reads
            // as Dash until its time runs out.
            if (dashing)
                character.state = CharacterState::Dash;
            else
                character.state = moving ? CharacterState::Walk : CharacterState::Idle;
        });
}
