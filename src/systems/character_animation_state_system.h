// character_animation_state_system.h: picks the animation clip for a character's motion state and facing, and
// whether its sprite is mirrored. Missing clip names fall back along fixed chains, so a sheet with only a few
// animations still shows something sensible.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"

#include <string_view>

void CharacterAnimationStateSystem(ecs::Registry& registry);

namespace character_animation_state_system_detail
{
// The first non-empty of the three, else the third (possibly empty).
std::string_view FirstNonEmpty(std::string_view first, std::string_view second, std::string_view third);

// Each resolver returns a view into `set` and sets `flip` for a left-facing side clip. Any facing value other than
// Up, Left and Right is treated as Down.
std::string_view ResolveIdleClip(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing,
                                 bool& flip);
std::string_view ResolveWalkClip(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing,
                                 bool& flip);
std::string_view ResolveDashClip(const CharacterAnimationSetComponent& set, CharacterFacingDirection facing,
                                 bool& flip);
} // namespace character_animation_state_system_detail
