// spatial_utils.h: the scale between world units and pixels, and the pure helpers that size colliders and place
// sprites with it. Drawing itself lives in the renderer; these only compute rectangles.
#pragma once

#include "ecs/components.h"
#include "platform/types.h"

// One world unit (the physics library's meter) is this many pixels at camera zoom 1; +y points down in both spaces.
inline constexpr float kPixelsPerUnit = 100.0f;

namespace SpatialUtils
{

// A point or size in world units, scaled to pixels.
Vector2 WorldToPixels(Vector2 worldValue, float pixelsPerUnit);

// Per-axis product of a size and its factors.
Vector2 ScaleSize(Vector2 baseSize, Vector2 factors);

// The sprite's drawn size in world units: bounds size times sprite scale.
Vector2 ComputeSpriteWorldSize(const BoundsComponent& bounds, const SpriteComponent& sprite);

// The collider box's full size in world units: bounds size times collider size. The offset is never scaled.
Vector2 ComputeColliderWorldSize(const BoundsComponent& bounds, const BoxColliderComponent& collider);

// The axis-aligned world box around the collider box, turned with the entity about its position (offset included).
Rectangle ComputeColliderWorldBox(const TransformComponent& transform, const BoundsComponent& bounds,
                                  const BoxColliderComponent& collider);

// The sprite's source rectangle in texture pixels; an empty or negative source means the whole texture.
Rectangle ResolveSpriteSource(const SpriteComponent& sprite, const Texture& texture);

// Centre-based destination in pixels: x and y are the sprite centre. A flipped sprite gets a negative width.
Rectangle ComputeSpriteDestination(const TransformComponent& transform, const BoundsComponent& bounds,
                                   const SpriteComponent& sprite, float pixelsPerUnit);

// The rotation origin of a centre-based destination: half its absolute size.
Vector2 ComputeSpriteOriginPixels(Rectangle destination);

} // namespace SpatialUtils
