// spatial_utils.cpp: world-to-pixel conversion and sprite and collider sizing.
#include "ecs/spatial_utils.h"

#include <cmath>

namespace SpatialUtils
{

Vector2 WorldToPixels(Vector2 worldValue, float pixelsPerUnit)
{
    return {worldValue.x * pixelsPerUnit, worldValue.y * pixelsPerUnit};
}

Vector2 ScaleSize(Vector2 baseSize, Vector2 factors)
{
    return {baseSize.x * factors.x, baseSize.y * factors.y};
}

Vector2 ComputeSpriteWorldSize(const BoundsComponent& bounds, const SpriteComponent& sprite)
{
    return ScaleSize(bounds.size, sprite.scale);
}

Vector2 ComputeColliderWorldSize(const BoundsComponent& bounds, const BoxColliderComponent& collider)
{
    return ScaleSize(bounds.size, collider.size);
}

Rectangle ComputeColliderWorldBox(const TransformComponent& transform, const BoundsComponent& bounds,
                                  const BoxColliderComponent& collider)
{
    // A rotation of zero gives cosine 1 and sine 0, so the box is just the scaled collider centred
    // at position plus offset.
    const float cosine = std::cos(transform.rotation);
    const float sine = std::sin(transform.rotation);
    const Vector2 offset = collider.offset;
    // The offset is turned by the entity's rotation before it is added, so the centre moves around
    // the entity's position as it rotates.
    const Vector2 centre{transform.position.x + offset.x * cosine - offset.y * sine,
                         transform.position.y + offset.x * sine + offset.y * cosine};
    const Vector2 size = ComputeColliderWorldSize(bounds, collider);
    // These are the extents of the rotated box. For a size of 2 by 1 turned a quarter turn (cos 0,
    // sin 1), halfWidth is 0.5 and halfHeight is 1. The absolute values keep both extents
    // non-negative for any angle.
    const float halfWidth = 0.5f * (std::abs(size.x * cosine) + std::abs(size.y * sine));
    const float halfHeight = 0.5f * (std::abs(size.x * sine) + std::abs(size.y * cosine));
    return {centre.x - halfWidth, centre.y - halfHeight, 2.0f * halfWidth, 2.0f * halfHeight};
}

Rectangle ResolveSpriteSource(const SpriteComponent& sprite, const Texture& texture)
{
    // Written as "not greater than" so that a NaN size also falls back to the whole texture.
    const bool hasSource = sprite.sourceRect.width > 0.0f && sprite.sourceRect.height > 0.0f;
    if (hasSource) return sprite.sourceRect;
    return {0.0f, 0.0f, static_cast<float>(texture.width), static_cast<float>(texture.height)};
}

Rectangle ComputeSpriteDestination(const TransformComponent& transform, const BoundsComponent& bounds,
                                   const SpriteComponent& sprite, float pixelsPerUnit)
{
    // The sprite offset is added in world units and is not rotated with the transform.
    const Vector2 centre = WorldToPixels(transform.position + sprite.offset, pixelsPerUnit);
    const Vector2 size = WorldToPixels(ComputeSpriteWorldSize(bounds, sprite), pixelsPerUnit);
    // The width is negated only for flipX. ComputeSpriteOriginPixels takes absolute values, so the
    // origin stays positive.
    return {centre.x, centre.y, sprite.flipX ? -size.x : size.x, size.y};
}

Vector2 ComputeSpriteOriginPixels(Rectangle destination)
{
    // The fabs undoes the negative width that a flipped destination carries.
    return {std::fabs(destination.width) * 0.5f, std::fabs(destination.height) * 0.5f};
}

} // namespace SpatialUtils
