// property_bag_test.cpp: lookups by name (last duplicate wins, exact case) and the typed readers, which take a
// value only when the property's declared type fits.
#include "tiled/property_bag.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Builds a property from a name, a declared type and a value that need not agree, so a test can
// pair a type with the wrong kind of value; the second member stays empty.
tiled::Property Make(const std::string& name, tiled::PropertyType type, tiled::PropertyValue value)
{
    return {name, "", type, std::move(value)};
}

TEST(PropertyBag, LastDuplicateWinsAndNamesAreCaseSensitive)
{
    tiled::PropertyBag bag;
    // An empty bag answers nullptr, the same answer every later lookup uses for an absent name.
    EXPECT_EQ(bag.Find("speed"), nullptr);
    // "speed" is listed twice, with 1 and then 2, and "other" sits between them; Find must return
    // the later entry's 2.
    bag.SetProperties({Make("speed", tiled::PropertyType::Int, 1), Make("other", tiled::PropertyType::Int, 5),
                       Make("speed", tiled::PropertyType::Int, 2)});
    ASSERT_NE(bag.Find("speed"), nullptr);
    EXPECT_EQ(std::get<std::int32_t>(bag.Find("speed")->value), 2);
    // Only the exact spelling matches: "Speed" differs from "speed" by case alone.
    EXPECT_EQ(bag.Find("Speed"), nullptr);
    bag.SetProperties({Make("other", tiled::PropertyType::Int, 7)});
    EXPECT_EQ(bag.Find("speed"), nullptr); // a new list replaces the old index
    // The replacing list's own value, 7, is found, not the 5 from the first list.
    EXPECT_EQ(std::get<std::int32_t>(bag.Find("other")->value), 7);
}

TEST(PropertyBag, LargeBagsFindByNameAsSmallOnesDo)
{
    std::vector<tiled::Property> list;
    // Forty entries over thirty names: i from 30 to 39 reuses p0 to p9, so those ten names each
    // appear twice.
    for (int i = 0; i < 40; ++i)
    {
        std::string name(1, 'p');
        name += std::to_string(i % 30);
        list.push_back(Make(name, tiled::PropertyType::Int, i));
    }
    tiled::PropertyBag bag;
    bag.SetProperties(list);
    // p5 is written at i = 5 and again at i = 35.
    EXPECT_EQ(std::get<std::int32_t>(bag.Find("p5")->value), 35) << "the last duplicate wins";
    // p20 appears once, at i = 20, since i = 50 lies past the loop.
    EXPECT_EQ(std::get<std::int32_t>(bag.Find("p20")->value), 20);
    EXPECT_EQ(bag.Find("P5"), nullptr);
    // i % 30 never reaches 30, so p30 was never added.
    EXPECT_EQ(bag.Find("p30"), nullptr);
    bag.SetProperties({Make("p5", tiled::PropertyType::Int, 1)});
    EXPECT_EQ(std::get<std::int32_t>(bag.Find("p5")->value), 1) << "a small list replaces the large one's index";
    // Every name of the forty-entry list is gone, not only the reused one.
    EXPECT_EQ(bag.Find("p20"), nullptr);
}

// Copying a Property must leave both copies pointing at one ClassValue object.
TEST(PropertyBag, CopiesShareTheClassValue)
{
    auto members = std::make_shared<tiled::ClassValue>();
    const tiled::Property original = Make("stats", tiled::PropertyType::Class, members);
    const tiled::Property copy = original;
    EXPECT_EQ(std::get<std::shared_ptr<tiled::ClassValue>>(copy.value).get(), members.get());
}

TEST(TypedPropertyReaders, TakeOnlyTheMatchingType)
{
    tiled::PropertyBag bag;
    // Each name pairs a declared type with a value; "mismatched" declares Int but holds a float.
    bag.SetProperties({Make("flag", tiled::PropertyType::Boolean, true),
                       Make("text flag", tiled::PropertyType::String, std::string("true")),
                       Make("count", tiled::PropertyType::Int, 2), Make("ratio", tiled::PropertyType::Float, 0.75f),
                       Make("mismatched", tiled::PropertyType::Int, 1.5f)}); // type and value disagree
    EXPECT_TRUE(tiled::ReadBoolProperty(bag, "flag", false));
    // A String holding "true" is not read as a Boolean, so the default comes back.
    EXPECT_FALSE(tiled::ReadBoolProperty(bag, "text flag", false));
    EXPECT_FALSE(tiled::ReadBoolProperty(bag, "count", false));
    EXPECT_EQ(tiled::ReadIntProperty(bag, "count", 9), 2);
    // The integer reader refuses a Float property.
    EXPECT_EQ(tiled::ReadIntProperty(bag, "ratio", 9), 9);
    EXPECT_EQ(tiled::ReadIntProperty(bag, "missing", 9), 9);
    EXPECT_EQ(tiled::ReadFloatProperty(bag, "ratio", 1.0f), 0.75f);
    // Of the readers tested, only the float reader widens: it accepts an Int and turns 2 into
    // 2.0f, yet still refuses a Boolean.
    EXPECT_EQ(tiled::ReadFloatProperty(bag, "count", 1.0f), 2.0f);
    EXPECT_EQ(tiled::ReadFloatProperty(bag, "flag", 1.0f), 1.0f);
    // Both numeric readers return their defaults when the declared type and the stored value
    // disagree, so each checks both.
    EXPECT_EQ(tiled::ReadIntProperty(bag, "mismatched", 9), 9);
    EXPECT_EQ(tiled::ReadFloatProperty(bag, "mismatched", 1.0f), 1.0f);
}

} // namespace
