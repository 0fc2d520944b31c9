// Where a new window opens: inside its display's usable area with its title bar, as large as asked where it fits.
#include "platform/core.h"
#include "platform/sdl_context.h"
#include "platform/window_placement.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

TEST(WindowPlacement, OpensInsideTheUsableAreaTitleBarIncluded)
{
    const struct
    {
        const char* name;
        ScreenArea usable;
        WindowDecorations decorations;
        ScreenArea inside;
    } cases[] = {
        {"room to spare: centred, as asked", {0, 0, 1920, 1050}, {30, 1, 1, 1}, {360, 139, 1200, 800}},
        {"an 800-pixel screen with a panel: shorter", {0, 30, 1280, 770}, {37, 0, 0, 0}, {40, 67, 1200, 733}},
        {"a netbook: narrower and shorter", {0, 0, 1024, 576}, {28, 2, 2, 2}, {2, 28, 1020, 546}},
        {"smaller than the minimum: the minimum, title bar on screen",
         {0, 0, 600, 360},
         {30, 0, 0, 0},
         {0, 30, 640, 400}},
        {"a second display to the right", {1920, 0, 1280, 1024}, {0, 0, 0, 0}, {1960, 112, 1200, 800}},
        {"no decorations said", {0, 0, 1366, 740}, {}, {83, 0, 1200, 740}},
    };
    for (const auto& c : cases)
    {
        const ScreenArea inside = PlaceNewWindow(1200, 800, 640, 400, c.usable, c.decorations);
        EXPECT_EQ(inside.x, c.inside.x) << c.name;
        EXPECT_EQ(inside.y, c.inside.y) << c.name;
        EXPECT_EQ(inside.width, c.inside.width) << c.name;
        EXPECT_EQ(inside.height, c.inside.height) << c.name;
    }
}

// Through SDL: the dummy video driver's one display is 1024 x 768 and its windows have no decorations, so a window
// asked at 1200 x 800 fits to the display's size at its corner.
TEST(WindowPlacement, FitsAWindowToItsDisplayThroughSdl)
{
    SetHeadlessMode(true);
    InitWindow(1200, 800, "placement test");
    ASSERT_TRUE(IsWindowReady());
    SDL_Window* window = platform_detail::GetContext().window;
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable), 0) << SDL_GetError();
    platform_detail::FitWindowToDisplay(window, 640, 400);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, std::min(1200, usable.w));
    EXPECT_EQ(height, std::min(800, usable.h));
    CloseWindow();
}
