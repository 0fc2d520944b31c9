// Colour packing, point-in-rectangle tests and file checks.
#include "platform/core.h"

#include <gtest/gtest.h>
#include <string>

// Red goes in the top byte and alpha in the bottom, so {0x12, 0x34, 0x56, 0x78} packs to
// 0x12345678. GetColor unpacks the same layout, so each case must round-trip.
TEST(ColorToInt, PacksRedGreenBlueAlphaFromTheHighByte)
{
    const struct
    {
        Color color;
        unsigned int packed;
    } cases[] = {{{0x12, 0x34, 0x56, 0x78}, 0x12345678u}, {RED, 0xE62937FFu}, {BLANK, 0u}, {WHITE, 0xFFFFFFFFu}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(static_cast<unsigned int>(ColorToInt(c.color)), c.packed);
        EXPECT_EQ(GetColor(c.packed), c.color);
    }
    EXPECT_LT(ColorToInt(RED), 0) << "red >= 128 gives a negative int";
}

// {10, 20, 30, 40} covers x in [10, 40) and y in [20, 60). That puts (40, 30) and (20, 60)
// outside, and (39.9, 59.9) inside.
TEST(CheckCollisionPointRec, IncludesLeftAndTopEdgesOnly)
{
    const Rectangle rec{10.0f, 20.0f, 30.0f, 40.0f};
    const struct
    {
        Vector2 point;
        bool inside;
    } cases[] = {{{10.0f, 20.0f}, true},  {{39.9f, 59.9f}, true},  {{40.0f, 30.0f}, false},
                 {{20.0f, 60.0f}, false}, {{9.99f, 30.0f}, false}, {{25.0f, 19.9f}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckCollisionPointRec(c.point, rec), c.inside) << c.point.x << ", " << c.point.y;
    // A negative width and height are not turned around, so the rectangle covers nothing and (5,
    // 5) misses it.
    EXPECT_FALSE(CheckCollisionPointRec({5.0f, 5.0f}, {10.0f, 10.0f, -10.0f, -10.0f}));
}

TEST(FileExists, FindsFilesAndFolders)
{
    EXPECT_TRUE(FileExists((std::string(GLOAMREACH_SOURCE_DIR) + "/CMakeLists.txt").c_str()));
    EXPECT_TRUE(FileExists(GLOAMREACH_SOURCE_DIR));
    EXPECT_FALSE(FileExists((std::string(GLOAMREACH_SOURCE_DIR) + "/no_such_file").c_str()));
    // A null path reports false.
    EXPECT_FALSE(FileExists(nullptr));
}
