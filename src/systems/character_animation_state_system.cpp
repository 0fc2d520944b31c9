// character_animation_state_system.cpp: the clip chains per state and facing, and the clip request.
#include "systems/character_animation_state_system.h"

#include <string>

namespace character_animation_state_system_detail
{
namespace
{
bool FlipFor(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing)
{
    return facing == CharacterFacingDirection::Left && set.flipWhenFacingLeft;
}

bool IsSide(CharacterFacingDirection facing)
{
    return facing == CharacterFacingDirection::Left || facing == CharacterFacingDirection::Right;
}
} // namespace

std::string_view FirstNonEmpty(std::string_view first, std::string_view second, std::string_view third)
{
    if (!first.empty()) return first;
    if (!second.empty()) return second;
    return third;
}

// Idle falls back to the other vertical idle (the side to the down idle), then to walking the same way.
std::string_view ResolveIdleClip(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing, bool& flip)
{
    flip = FlipFor(set, facing);
    if (IsSide(facing)) return FirstNonEmpty(set.idleSide, set.idleDown, set.walkSide);
    if (facing == CharacterFacingDirection::Up) return FirstNonEmpty(set.idleUp, set.idleDown, set.walkUp);
    return FirstNonEmpty(set.idleDown, set.idleUp, set.walkDown);
}

// Walking falls back to the other vertical walk (the side to the down walk), then to standing the same way.
std::string_view ResolveWalkClip(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing, bool& flip)
{
    flip = FlipFor(set, facing);
    if (IsSide(facing)) return FirstNonEmpty(set.walkSide, set.walkDown, set.idleSide);
    if (facing == CharacterFacingDirection::Up) return FirstNonEmpty(set.walkUp, set.walkDown, set.idleUp);
    return FirstNonEmpty(set.walkDown, set.walkUp, set.idleDown);
}

// A dash looks like walking, then like standing, the same way when the sheet has no dash of its own.
std::string_view ResolveDashClip(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing, bool& flip)
{
    flip = FlipFor(set, facing);
    if (IsSide(facing)) return FirstNonEmpty(set.dashSide, set.walkSide, set.idleSide);
    if (facing == CharacterFacingDirection::Up) return FirstNonEmpty(set.dashUp, set.walkUp, set.idleUp);
    return FirstNonEmpty(set.dashDown, set.walkDown, set.idleDown);
}
} // namespace character_animation_state_system_detail

void CharacterAnimationStateSystem(ecs::Registry& registry)
{
    using namespace character_animation_state_system_detail;
    registry
        .view<AnimationComponent, SpriteComponent, const CharacterStateComponent,
              const CharacterAnimationSetComponent>()
        .each([](AnimationComponent& animation, SpriteComponent& sprite, const CharacterStateComponent& character,
                 const CharacterAnimationSetComponent& set) {
            bool flip = false;
            std::string_view clip;
            switch (character.state)
            {
            case CharacterState::Walk:
                clip = ResolveWalkClip(set, character.facing, flip);
                break;
            case CharacterState::Dash:
                clip = ResolveDashClip(set, character.facing, flip);
                break;
            default:
                clip = ResolveIdleClip(set, character.facing, flip);
                break;
            }
            sprite.flipX = flip;
            // The same name keeps the clip running: only a change restarts it.
            if (clip.empty() || clip == animation.requestedClip) return;
            animation.requestedClip = std::string(clip);
            animation.restartRequested = true;
            animation.playing = true;
        });
}
