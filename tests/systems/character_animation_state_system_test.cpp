// Choosing the clip and the mirroring for a character's state and facing.
#include "systems/character_animation_state_system.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using enum CharacterFacingDirection;
using enum CharacterState;

// Fixture with one entity holding the four components the system reads and writes, so each test
// inspects the clip request and the mirror flag directly.
class CharacterAnimationStateSystemTest : public testing::Test
{
  protected:
    CharacterAnimationStateSystemTest()
    {
        entity = registry.create();
        registry.emplace<AnimationComponent>(entity);
        registry.emplace<SpriteComponent>(entity);
        registry.emplace<CharacterStateComponent>(entity);
        registry.emplace<CharacterAnimationSetComponent>(entity); // the defaults are the player's slots
    }

    AnimationComponent& Animation()
    {
        return registry.get<AnimationComponent>(entity);
    }
    SpriteComponent& Sprite()
    {
        return registry.get<SpriteComponent>(entity);
    }
    CharacterAnimationSetComponent& Set()
    {
        return registry.get<CharacterAnimationSetComponent>(entity);
    }

    // The whole state component is overwritten from the arguments, and then the system runs
    // exactly once.
    void Update(CharacterState state, CharacterFacingDirection facing)
    {
        registry.get<CharacterStateComponent>(entity) = {facing, state, {0, 1}};
        CharacterAnimationStateSystem(registry);
    }

    ecs::Registry registry;
    ecs::Entity entity;
};

// Every slot filled with its own name, so each step of a chain is visible.
CharacterAnimationSetComponent FullSet()
{
    return {"idleDown", "idleUp", "idleSide", "walkDown", "walkUp", "walkSide", "dashDown", "dashUp", "dashSide", true};
}
} // namespace

TEST_F(CharacterAnimationStateSystemTest, PlayerSlotsGiveTheClipTable)
{
    const struct
    {
        CharacterState state;
        CharacterFacingDirection facing;
        const char* clip;
        bool flip;
    } cases[] = {
        {Idle, Down, "Idle", false},    {Idle, Up, "Idle", false},        {Idle, Left, "Idle", true},
        {Idle, Right, "Idle", false},   {Walk, Down, "WalkDown", false},  {Walk, Up, "WalkUp", false},
        {Walk, Left, "WalkDown", true}, {Walk, Right, "WalkDown", false}, {Dash, Down, "WalkDown", false},
        {Dash, Up, "WalkUp", false},    {Dash, Left, "WalkDown", true},   {Dash, Right, "WalkDown", false},
    };
    for (const auto& c : cases)
    {
        Update(c.state, c.facing);
        // The enums are printed as integers so a failing row can be told apart.
        const std::string label = "state " + std::to_string(static_cast<int>(c.state)) + ", facing " +
                                  std::to_string(static_cast<int>(c.facing));
        EXPECT_EQ(Animation().requestedClip, c.clip) << label;
        EXPECT_EQ(Sprite().flipX, c.flip) << label;
    }
}

// Each resolver tries three slots in a fixed order; emptying the slot just returned exposes the
// next one, and once all three are empty the result is the empty string.
TEST(CharacterAnimationStateSystemDetail, ChainsFallBackInTheirOrder)
{
    using namespace character_animation_state_system_detail;
    using Resolver = std::string_view (*)(const CharacterAnimationSetComponent&, CharacterFacingDirection, bool&);
    using Slot = std::string CharacterAnimationSetComponent::*;
    using S = CharacterAnimationSetComponent;
    const struct
    {
        const char* label;
        Resolver resolve;
        CharacterFacingDirection facing;
        Slot first, second, third;
    } chains[] = {
        {"idle down", ResolveIdleClip, Down, &S::idleDown, &S::idleUp, &S::walkDown},
        {"idle up", ResolveIdleClip, Up, &S::idleUp, &S::idleDown, &S::walkUp},
        {"idle left", ResolveIdleClip, Left, &S::idleSide, &S::idleDown, &S::walkSide},
        {"idle right", ResolveIdleClip, Right, &S::idleSide, &S::idleDown, &S::walkSide},
        {"walk down", ResolveWalkClip, Down, &S::walkDown, &S::walkUp, &S::idleDown},
        {"walk up", ResolveWalkClip, Up, &S::walkUp, &S::walkDown, &S::idleUp},
        {"walk left", ResolveWalkClip, Left, &S::walkSide, &S::walkDown, &S::idleSide},
        {"walk right", ResolveWalkClip, Right, &S::walkSide, &S::walkDown, &S::idleSide},
        {"dash down", ResolveDashClip, Down, &S::dashDown, &S::walkDown, &S::idleDown},
        {"dash up", ResolveDashClip, Up, &S::dashUp, &S::walkUp, &S::idleUp},
        {"dash left", ResolveDashClip, Left, &S::dashSide, &S::walkSide, &S::idleSide},
        {"dash right", ResolveDashClip, Right, &S::dashSide, &S::walkSide, &S::idleSide},
        {"out-of-range facing acts as down", ResolveWalkClip, static_cast<CharacterFacingDirection>(7), &S::walkDown,
         &S::walkUp, &S::idleDown},
    };
    for (const auto& c : chains)
    {
        S set = FullSet();
        // flip is an out-parameter, and it is checked only after the first call of each chain.
        bool flip = false;
        EXPECT_EQ(c.resolve(set, c.facing, flip), set.*c.first) << c.label;
        // Mirroring depends on the facing alone, whichever slot supplied the clip.
        EXPECT_EQ(flip, c.facing == Left) << c.label;
        set.*c.first = "";
        EXPECT_EQ(c.resolve(set, c.facing, flip), set.*c.second) << c.label;
        set.*c.second = "";
        EXPECT_EQ(c.resolve(set, c.facing, flip), set.*c.third) << c.label;
        set.*c.third = "";
        EXPECT_EQ(c.resolve(set, c.facing, flip), "") << c.label;
    }
}

TEST_F(CharacterAnimationStateSystemTest, NewClipIsRequestedWithARestart)
{
    // Starting from a stopped animation shows a new request also turns playback back on.
    Animation().playing = false;
    Update(Walk, Up);
    EXPECT_EQ(Animation().requestedClip, "WalkUp");
    EXPECT_TRUE(Animation().restartRequested);
    EXPECT_TRUE(Animation().playing);
}

TEST_F(CharacterAnimationStateSystemTest, SameClipIsNotRestarted)
{
    Update(Walk, Right);
    // With the flag cleared, the next Update shows whether it raises the flag again.
    Animation().restartRequested = false;
    Update(Walk, Right);
    EXPECT_FALSE(Animation().restartRequested) << "same state and facing";
    // The dash has no clip of its own, so it falls back to the walk's clip, and a request for the
    // same clip does not restart it.
    Update(Dash, Right);
    EXPECT_EQ(Animation().requestedClip, "WalkDown");
    EXPECT_FALSE(Animation().restartRequested) << "a dash without its own clip keeps the walk running";
    EXPECT_FALSE(Sprite().flipX);
}

TEST_F(CharacterAnimationStateSystemTest, TurningFromLeftToRightOnlyClearsTheMirror)
{
    Update(Walk, Left);
    ASSERT_TRUE(Sprite().flipX);
    // The flag is cleared so that the turn can be seen to change only the mirror, not restart the
    // clip.
    Animation().restartRequested = false;
    Update(Walk, Right);
    EXPECT_FALSE(Sprite().flipX);
    EXPECT_EQ(Animation().requestedClip, "WalkDown");
    EXPECT_FALSE(Animation().restartRequested);
}

TEST_F(CharacterAnimationStateSystemTest, EmptyChainKeepsTheRequestButStillMirrors)
{
    Animation().requestedClip = "Earlier";
    // Emptying all three slots of the walk-left chain leaves the resolver with nothing to offer.
    Set().walkSide = "";
    Set().walkDown = "";
    Set().idleSide = "";
    Update(Walk, Left);
    EXPECT_EQ(Animation().requestedClip, "Earlier");
    EXPECT_FALSE(Animation().restartRequested);
    EXPECT_TRUE(Sprite().flipX);
}

TEST_F(CharacterAnimationStateSystemTest, LeftIsUnmirroredWhenTheSetSaysSo)
{
    // With this flag off, Left gets the same unmirrored clip as Right.
    Set().flipWhenFacingLeft = false;
    Update(Walk, Left);
    EXPECT_FALSE(Sprite().flipX);
    EXPECT_EQ(Animation().requestedClip, "WalkDown");
}
