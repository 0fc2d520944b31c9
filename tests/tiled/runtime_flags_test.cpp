// runtime_flags_test.cpp: which custom properties set which gameplay flag, and which are ignored.
#include "tiled/property_bag.h"
#include "tiled/runtime_flags.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Lets each test build a bag inline from a property list.
tiled::PropertyBag Bag(std::vector<tiled::Property> list)
{
    tiled::PropertyBag bag;
    bag.SetProperties(std::move(list));
    return bag;
}

// These four helpers always pair the declared type with the matching kind of value; a test that
// needs a mismatch spells the property out by hand.
tiled::Property Bool(const std::string& name, bool value)
{
    return {name, "", tiled::PropertyType::Boolean, value};
}
tiled::Property Int(const std::string& name, std::int32_t value)
{
    return {name, "", tiled::PropertyType::Int, value};
}
tiled::Property Float(const std::string& name, float value)
{
    return {name, "", tiled::PropertyType::Float, value};
}
tiled::Property String(const std::string& name, const std::string& value)
{
    return {name, "", tiled::PropertyType::String, value};
}

TEST(TileRuntimeFlags, DefaultsWithoutProperties)
{
    // The second argument is false, so only a property could make the tile collidable.
    const tiled::TileRuntimeFlags flags = tiled::ReadTileRuntimeFlags(Bag({}), false);
    EXPECT_FALSE(flags.collidable);
    EXPECT_FALSE(flags.trigger);
    EXPECT_EQ(flags.friction, 0.0f);
    // With no properties, slowMultiplier comes out 1 rather than 0, while friction comes out 0.
    EXPECT_EQ(flags.slowMultiplier, 1.0f);
}

TEST(TileRuntimeFlags, ReadsEveryFlag)
{
    const tiled::TileRuntimeFlags flags = tiled::ReadTileRuntimeFlags(
        Bag({Bool("collidable", true), Bool("one_way", true), Bool("blocks_vision", true), Bool("breakable", true),
             Bool("trigger", true), Int("friction", 2), Float("restitution", 0.5f), Float("damage", 3.0f),
             Float("slow_multiplier", 0.25f)}),
        false);
    EXPECT_TRUE(flags.collidable);
    EXPECT_TRUE(flags.oneWay);
    EXPECT_TRUE(flags.blocksVision);
    EXPECT_TRUE(flags.breakable);
    EXPECT_TRUE(flags.trigger);
    EXPECT_EQ(flags.friction, 2.0f); // an Int property converts to float
    EXPECT_EQ(flags.restitution, 0.5f);
    EXPECT_EQ(flags.damage, 3.0f);
    EXPECT_EQ(flags.slowMultiplier, 0.25f);
}

TEST(TileRuntimeFlags, CollisionShapesMakeATileCollidable)
{
    // The second argument true makes the tile collidable with no property at all, and even over an
    // explicit false "collidable".
    EXPECT_TRUE(tiled::ReadTileRuntimeFlags(Bag({}), true).collidable);
    EXPECT_TRUE(tiled::ReadTileRuntimeFlags(Bag({Bool("collidable", false)}), true).collidable);
}

TEST(TileRuntimeFlags, IgnoresPropertiesOfTheWrongTypeOrCase)
{
    // Each property has the right name but the wrong type, or the right type but the wrong case;
    // all three are ignored and the defaults stay.
    const tiled::TileRuntimeFlags flags =
        tiled::ReadTileRuntimeFlags(Bag({{"collidable", "", tiled::PropertyType::String, std::string("true")},
                                         Bool("Trigger", true),
                                         Bool("friction", true)}),
                                    false);
    EXPECT_FALSE(flags.collidable);
    EXPECT_FALSE(flags.trigger);
    EXPECT_EQ(flags.friction, 0.0f);
}

TEST(LayerRuntimeFlags, ReadsFlagsAndSortingLayerOnlyFromInt)
{
    // The layer reads its trigger from "is_trigger" and its sorting layer from an Int
    // "sortingLayer".
    const tiled::LayerRuntimeFlags flags = tiled::ReadLayerRuntimeFlags(
        Bag({Bool("collidable", true), Bool("foreground", true), Bool("is_trigger", true), Int("sortingLayer", 2)}));
    EXPECT_TRUE(flags.collidable);
    EXPECT_TRUE(flags.foreground);
    EXPECT_TRUE(flags.trigger);
    EXPECT_EQ(flags.sortingLayer, 2);
    // A Float 2.0 under "sortingLayer" is refused, leaving the default 0.
    EXPECT_EQ(tiled::ReadLayerRuntimeFlags(Bag({Float("sortingLayer", 2.0f)})).sortingLayer, 0);
}

TEST(LayerRuntimeFlags, ObjectsSortWithTheSpritesUnlessYSortIsFalse)
{
    // Each case is a label, a bag and the expected ySorted; only a Boolean false under the exact
    // name "ysort" turns sorting off.
    const std::tuple<const char*, tiled::PropertyBag, bool> cases[] = {
        {"no property", Bag({}), true},
        {"ysort false", Bag({Bool("ysort", false)}), false},
        {"ysort true", Bag({Bool("ysort", true)}), true},
        {"a string is not a bool", Bag({String("ysort", "false")}), true},
        {"names are exact", Bag({Bool("ySort", false)}), true}};
    // The label goes into the failure message so a failing case can be told apart.
    for (const auto& [name, bag, sorted] : cases) EXPECT_EQ(tiled::ReadLayerRuntimeFlags(bag).ySorted, sorted) << name;
}

TEST(ObjectRuntimeFlags, ReadsEitherTriggerNameAndSpawn)
{
    // A false "is_trigger" does not clear a true "trigger"; "collidable" is absent and stays
    // false, and a negative sortingLayer is kept as given.
    const tiled::ObjectRuntimeFlags flags = tiled::ReadObjectRuntimeFlags(
        Bag({Bool("is_trigger", false), Bool("trigger", true), Bool("spawn", true), Int("sortingLayer", -3)}));
    EXPECT_TRUE(flags.trigger);
    EXPECT_TRUE(flags.spawn);
    EXPECT_FALSE(flags.collidable);
    EXPECT_EQ(flags.sortingLayer, -3);
}

} // namespace
