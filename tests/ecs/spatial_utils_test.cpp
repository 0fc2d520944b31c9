// spatial_utils_test.cpp: pixel conversion, collider sizing, sprite source and destination rectangles.
#include "ecs/spatial_utils.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{

BoundsComponent PlayerBounds()
{
    BoundsComponent bounds;
    bounds.size = {3.2f, 3.0f};
    return bounds;
}

} // namespace

TEST(SpatialUtils, ConvertsWorldUnitsToPixelsWithoutOffsetOrFlip)
{
    // The expected pixels are the world values times 100, so these expectations hold only while
    // kPixelsPerUnit is 100. Negative and fractional inputs scale the same way, with no offset and
    // no y flip: -1.5 becomes -150 and 0.25 becomes 25.
    EXPECT_EQ(SpatialUtils::WorldToPixels({7.5f, 7.0f}, kPixelsPerUnit), (Vector2{750.0f, 700.0f}));
    EXPECT_EQ(SpatialUtils::WorldToPixels({-1.5f, 0.25f}, kPixelsPerUnit), (Vector2{-150.0f, 25.0f}));
}

TEST(SpatialUtils, ColliderSizeIsBoundsTimesColliderFraction)
{
    BoxColliderComponent collider;
    collider.size = {0.35f, 0.15f};
    collider.offset = {5.0f, 9.0f}; // must not leak into the size
    // Each axis is the bounds size times the collider fraction: 3.2 * 0.35 = 1.12 and 3.0 * 0.15 =
    // 0.45. The non-zero offset must leave both values unchanged.
    const Vector2 size = SpatialUtils::ComputeColliderWorldSize(PlayerBounds(), collider);
    EXPECT_FLOAT_EQ(size.x, 1.12f);
    EXPECT_FLOAT_EQ(size.y, 0.45f);
}

TEST(SpatialUtils, PlayerDestinationIsCentreBasedAndFlipNegatesWidth)
{
    TransformComponent transform;
    transform.position = {7.5f, 7.0f};
    transform.rotation = 1.0f; // rotation is the renderer's business, not part of the rectangle
    SpriteComponent sprite;

    // The destination keeps the transform position in pixels as its x and y, so the rectangle is
    // placed by its centre. Width and height are the bounds times 100: 320 x 300.
    const Rectangle plain = SpatialUtils::ComputeSpriteDestination(transform, PlayerBounds(), sprite, kPixelsPerUnit);
    EXPECT_EQ(plain, (Rectangle{750.0f, 700.0f, 320.0f, 300.0f}));

    sprite.flipX = true;
    const Rectangle flipped = SpatialUtils::ComputeSpriteDestination(transform, PlayerBounds(), sprite, kPixelsPerUnit);
    // Flipping only negates the width. Position and height match the unflipped rectangle.
    EXPECT_EQ(flipped, (Rectangle{750.0f, 700.0f, -320.0f, 300.0f}));

    // The origin is half the absolute width and height, so the flipped rectangle, whose width is
    // -320, still gets the same 160, 150 origin.
    EXPECT_EQ(SpatialUtils::ComputeSpriteOriginPixels(plain), (Vector2{160.0f, 150.0f}));
    EXPECT_EQ(SpatialUtils::ComputeSpriteOriginPixels(flipped), (Vector2{160.0f, 150.0f}));
}

TEST(SpatialUtils, DestinationAppliesSpriteOffsetAndScale)
{
    TransformComponent transform;
    transform.position = {1.0f, 2.0f};
    SpriteComponent sprite;
    sprite.offset = {0.5f, -0.25f};
    sprite.scale = {0.5f, 2.0f};
    BoundsComponent bounds;
    bounds.size = {2.0f, 1.0f};
    // The offset is added in world units before conversion and the scale applies only to the size:
    // x = (1 + 0.5) * 100 = 150, y = (2 - 0.25) * 100 = 175, w = 2 * 0.5 * 100 = 100, h = 1 * 2 *
    // 100 = 200.
    EXPECT_EQ(SpatialUtils::ComputeSpriteDestination(transform, bounds, sprite, kPixelsPerUnit),
              (Rectangle{150.0f, 175.0f, 100.0f, 200.0f}));

    // A zero scale gives a zero-size rectangle at the same place.
    sprite.scale = {0.0f, 0.0f}; // nothing clamps a zero scale
    EXPECT_EQ(SpatialUtils::ComputeSpriteDestination(transform, bounds, sprite, kPixelsPerUnit),
              (Rectangle{150.0f, 175.0f, 0.0f, 0.0f}));
}

TEST(SpatialUtils, EmptyOrNegativeSourceMeansWholeTexture)
{
    Texture texture;
    texture.id = 1;
    texture.width = 64;
    texture.height = 32;
    const Rectangle whole{0.0f, 0.0f, 64.0f, 32.0f};
    // Any source whose width or height is zero or negative falls back to the whole 64 x 32
    // texture. Its x and y are dropped as well, so the 16 or 8 origins do not survive.
    const std::pair<const char*, Rectangle> cases[] = {
        {"all zero", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"negative height", {16.0f, 0.0f, 16.0f, -1.0f}},
        {"negative width", {16.0f, 0.0f, -16.0f, 16.0f}},
        {"zero width", {8.0f, 8.0f, 0.0f, 16.0f}},
    };
    for (const auto& [name, source] : cases)
    {
        SpriteComponent sprite;
        sprite.sourceRect = source;
        // Streaming the case name into the failure message shows which source failed.
        EXPECT_EQ(SpatialUtils::ResolveSpriteSource(sprite, texture), whole) << name;
    }

    SpriteComponent framed;
    framed.sourceRect = {16.0f, 8.0f, 16.0f, 24.0f};
    // A source with a positive size is returned unchanged. This one ends exactly at the texture's
    // bottom edge, since 8 + 24 = 32.
    EXPECT_EQ(SpatialUtils::ResolveSpriteSource(framed, texture), framed.sourceRect);
}
