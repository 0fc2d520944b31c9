// animation_system.h: sprite animation playback. Plays each entity's requested clip, carrying leftover time from
// frame to frame, and writes the current frame's rectangle into the sprite.
#pragma once

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/types.h"

#include <string_view>

void AnimationSystem(ecs::Registry& registry, float dt);

namespace animation_system_detail
{
// The first clip named `name`; the first clip of all when the name is empty or unknown; null without clips.
const AnimationClip* FindClip(const AnimationComponent& animation, std::string_view name);

// The source rectangle of a frame: clamped into an explicit frame list, stepped (unclamped) along a strip.
Rectangle BuildFrameSource(const AnimationClip& clip, int frameIndex);

// The strip step; (0, 0) means frames side by side to the right.
Vector2 ResolveFrameStep(const AnimationClip& clip);

// Seconds the frame stays on screen; 0 or less never elapses.
float ResolveFrameDuration(const AnimationClip& clip, int frameIndex);
} // namespace animation_system_detail
