// The follow camera: the player at the window's centre, and with a clamp the view kept on the map (a map smaller
// than the view centred along that axis).
#include "app/follow_camera.h"

#include <gtest/gtest.h>

TEST(FollowCamera, FollowsThePlayerOrKeepsTheViewOnTheMap)
{
    const Vector2 screen{1200.0f, 800.0f}; // at zoom 0.5 the view is 2400 x 1600 world pixels
    const Rectangle large{0.0f, 0.0f, 4000.0f, 3000.0f};
    const Rectangle narrow{-500.0f, 100.0f, 1000.0f, 3000.0f}; // narrower than the view, taller
    struct Case
    {
        const char* name;
        Vector2 player;
        std::optional<Rectangle> clamp;
        Vector2 target;
    };
    const Case cases[] = {
        {"no clamp: exactly the player", {-900.0f, 50.0f}, std::nullopt, {-900.0f, 50.0f}},
        {"top-left corner", {100.0f, 100.0f}, large, {1200.0f, 800.0f}},
        {"middle", {2000.0f, 1500.0f}, large, {2000.0f, 1500.0f}},
        {"bottom-right corner", {3990.0f, 2990.0f}, large, {2800.0f, 2200.0f}},
        {"narrow map: centred across, clamped along", {300.0f, 120.0f}, narrow, {0.0f, 900.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Camera2D camera = FollowCamera(c.player, screen, 0.5f, c.clamp);
        EXPECT_FLOAT_EQ(camera.target.x, c.target.x);
        EXPECT_FLOAT_EQ(camera.target.y, c.target.y);
        EXPECT_FLOAT_EQ(camera.offset.x, 600.0f);
        EXPECT_FLOAT_EQ(camera.offset.y, 400.0f);
        EXPECT_FLOAT_EQ(camera.zoom, 0.5f);
    }
}
