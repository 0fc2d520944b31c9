// The player's shipped sheet: the clips the game asks for, their pacing, and feet that stand on the collider.
#include "animation/asperite_animation_loader.h"
#include "platform/core.h"
#include "resources/resource_manager.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The game draws the player 320 x 300 world pixels; its collider is 0.45 units tall, centred 1.21 units below
// the sprite's centre.
constexpr float kSpriteHeightPx = 300.0f;
// At 100 world pixels per unit, 1.21 units below the centre is 121 px, and half of the 0.45-unit
// collider is 22.5 px.
constexpr float kColliderCentreBelowPx = 121.0f;
constexpr float kColliderHalfHeightPx = 22.5f;

const AnimationClip* Find(const AnimationComponent& animation, const std::string& name)
{
    // Returns the first clip with the name, or nullptr; the pointer is into animation.clips and is
    // invalidated if that vector is changed.
    for (const AnimationClip& clip : animation.clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

// Lowest texel row of the frame with an opaque pixel, counted from the frame's top; -1 when empty.
int LowestOpaqueRow(const Image& image, const Rectangle& frame)
{
    // The scan starts at the bottom row so the first hit is the lowest; only fully opaque texels
    // (alpha 255) count as feet, so soft edges do not.
    for (int row = static_cast<int>(frame.height) - 1; row >= 0; --row)
        for (int col = 0; col < static_cast<int>(frame.width); ++col)
            if (GetImageColor(image, static_cast<int>(frame.x) + col, static_cast<int>(frame.y) + row).a == 255)
                return row;
    return -1;
}

// Any texel with non-zero alpha on the frame's outer ring fails the check, since that ring touches
// the neighbouring frames in the sheet.
bool BorderIsClear(const Image& image, const Rectangle& frame)
{
    const int left = static_cast<int>(frame.x);
    const int top = static_cast<int>(frame.y);
    const int right = left + static_cast<int>(frame.width) - 1;
    const int bottom = top + static_cast<int>(frame.height) - 1;
    for (int x = left; x <= right; ++x)
        if (GetImageColor(image, x, top).a != 0 || GetImageColor(image, x, bottom).a != 0) return false;
    for (int y = top; y <= bottom; ++y)
        if (GetImageColor(image, left, y).a != 0 || GetImageColor(image, right, y).a != 0) return false;
    return true;
}
} // namespace

TEST(PlayerSheet, HasTheClipsTheGameRequestsAtAWalkingPace)
{
    AsperiteAnimationLoader loader(ResourceManager::Instance());
    SpriteComponent sprite;
    AnimationComponent animation;
    // The shipped sheet is read from the source tree's assets, not from a fixture.
    loader.ApplyAnimation(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/Player.json", sprite, animation);
    EXPECT_EQ(sprite.textureId, "Player");

    for (const char* name : {"Idle", "WalkDown", "WalkUp"})
    {
        const AnimationClip* clip = Find(animation, name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GE(clip->frames.size(), 4u) << name;
        EXPECT_LE(clip->frames.size(), 8u) << name;
        for (const float duration : clip->frameDurations)
        {
            EXPECT_GE(duration, 0.08f) << name;
            EXPECT_LE(duration, 0.15f) << name;
        }
    }
}

TEST(PlayerSheet, FeetStandOnTheColliderInEveryFrame)
{
    AsperiteAnimationLoader loader(ResourceManager::Instance());
    SpriteComponent sprite;
    AnimationComponent animation;
    loader.ApplyAnimation(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/Player.json", sprite, animation);
    const Image image = LoadImage((std::string(GLOAMREACH_SOURCE_DIR) + "/assets/Player.png").c_str());
    ASSERT_NE(image.data, nullptr);

    for (const AnimationClip& clip : animation.clips)
        for (std::size_t i = 0; i < clip.frames.size(); ++i)
        {
            const Rectangle& frame = clip.frames[i];
            // Each frame is scaled to 300 world pixels tall. For a 100-texel frame that is 3 world
            // px per texel, so the collider centre is at row 50 + 121/3 ≈ 90.3 with a half height
            // of 7.5, and the feet must lie in rows 82.8 to 97.8.
            const float worldPerTexel = kSpriteHeightPx / frame.height;
            const float colliderCentre = frame.height / 2.0f + kColliderCentreBelowPx / worldPerTexel;
            const float colliderHalf = kColliderHalfHeightPx / worldPerTexel;
            // An empty frame gives -1, which is below any lower bound, so it fails as a frame
            // without feet.
            const int feet = LowestOpaqueRow(image, frame);
            EXPECT_GE(static_cast<float>(feet), colliderCentre - colliderHalf) << clip.name << " frame " << i;
            EXPECT_LE(static_cast<float>(feet), colliderCentre + colliderHalf) << clip.name << " frame " << i;
            EXPECT_TRUE(BorderIsClear(image, frame)) << clip.name << " frame " << i << " bleeds into its neighbours";
        }
    UnloadImage(image);
}
