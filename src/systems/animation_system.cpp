// animation_system.cpp: clip lookup, frame timing and the sprite's source rectangle.
#include "systems/animation_system.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace animation_system_detail
{
namespace
{
bool IsStrip(const AnimationClip& clip)
{
    return clip.frames.empty();
}

int FrameCount(const AnimationClip& clip)
{
    return IsStrip(clip) ? clip.frameCount : static_cast<int>(clip.frames.size());
}

void Restart(AnimationComponent& animation, const AnimationClip& clip)
{
    animation.activeClip = clip.name;
    animation.frameIndex = 0;
    animation.frameTimer = 0.0f;
    animation.restartRequested = false;
}

// Time of one whole pass over a looping clip; every frame of it is known to advance.
float CycleDuration(const AnimationClip& clip, int count)
{
    float total = 0.0f;
    for (int k = 0; k < count; ++k) total += ResolveFrameDuration(clip, k);
    return total;
}

// Spends the accumulated time on as many frames as it covers; the remainder carries over to the next update.
void Advance(AnimationComponent& animation, const AnimationClip& clip, int last)
{
    while (animation.frameTimer > 0.0f)
    {
        const float duration = ResolveFrameDuration(clip, animation.frameIndex);
        if (duration <= 0.0f || duration > animation.frameTimer) return;
        animation.frameTimer -= duration;
        ++animation.frameIndex;
        if (animation.frameIndex <= last) continue;
        if (clip.loop)
        {
            // Whole passes end where they began, so they are dropped at once: a long stall then costs one pass,
            // and cannot spin forever once the timer is so large that subtracting one frame leaves it unchanged.
            animation.frameIndex = 0;
            animation.frameTimer = std::fmod(animation.frameTimer, CycleDuration(clip, last + 1));
            continue;
        }
        animation.frameIndex = last;
        animation.frameTimer = 0.0f;
        animation.playing = false;
        return;
    }
}
} // namespace

const AnimationClip* FindClip(const AnimationComponent& animation, std::string_view name)
{
    if (animation.clips.empty()) return nullptr;
    const auto found = std::find_if(animation.clips.begin(), animation.clips.end(),
                                    [name](const AnimationClip& clip) { return clip.name == name; });
    return found != animation.clips.end() ? &*found : &animation.clips.front();
}

Rectangle BuildFrameSource(const AnimationClip& clip, int frameIndex)
{
    if (!IsStrip(clip))
    {
        const int last = static_cast<int>(clip.frames.size()) - 1;
        return clip.frames[static_cast<std::size_t>(std::clamp(frameIndex, 0, last))];
    }
    const Vector2 step = ResolveFrameStep(clip);
    const float k = static_cast<float>(frameIndex);
    return {clip.firstFrame.x + k * step.x, clip.firstFrame.y + k * step.y, clip.firstFrame.width,
            clip.firstFrame.height};
}

Vector2 ResolveFrameStep(const AnimationClip& clip)
{
    if (clip.frameStep.x == 0.0f && clip.frameStep.y == 0.0f) return {clip.firstFrame.width, 0.0f};
    return clip.frameStep;
}

float ResolveFrameDuration(const AnimationClip& clip, int frameIndex)
{
    if (!clip.frameDurations.empty())
    {
        const int last = static_cast<int>(clip.frameDurations.size()) - 1;
        return clip.frameDurations[static_cast<std::size_t>(std::clamp(frameIndex, 0, last))];
    }
    return clip.framesPerSecond > 0.0f ? 1.0f / clip.framesPerSecond : 0.0f;
}
} // namespace animation_system_detail

void AnimationSystem(ecs::Registry& registry, float dt)
{
    using namespace animation_system_detail;
    registry.view<AnimationComponent, SpriteComponent>().each(
        [dt](AnimationComponent& animation, SpriteComponent& sprite) {
            const AnimationClip* clip = FindClip(animation, animation.requestedClip);
            if (!clip) return;
            if (animation.activeClip != clip->name || animation.restartRequested) Restart(animation, *clip);

            const int count = FrameCount(*clip);
            if (count <= 0) return;
            if (IsStrip(*clip) && (clip->firstFrame.width <= 0.0f || clip->firstFrame.height <= 0.0f))
            {
                sprite.sourceRect = {0.0f, 0.0f, 0.0f, 0.0f}; // the renderer then draws the whole texture
                return;
            }

            const int last = count - 1;
            animation.frameIndex = std::clamp(animation.frameIndex, 0, last);
            if (animation.playing && dt > 0.0f && animation.playbackSpeed > 0.0f)
            {
                animation.frameTimer += animation.playbackSpeed * dt;
                Advance(animation, *clip, last);
            }
            sprite.sourceRect = BuildFrameSource(*clip, animation.frameIndex);
        });
}
