// window_placement.h: where a new window opens: inside its display's usable area (the screen less its panels and
// task bars) together with the title bar and borders the window manager adds, smaller than asked when it must be,
// never below its minimum size.
#pragma once

// A rectangle of screen pixels.
struct ScreenArea
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What the window manager adds around a window's inside, in pixels (0 where it says nothing).
struct WindowDecorations
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The window's inside, as SDL sizes and places windows: `width` x `height`, each side shrunk to what `usable` holds
// with the decorations around it but not below the minimum (nor below 1), centred there. A window larger than the
// area, kept so by its minimum, starts at the area's top left, so its title bar stays on the screen.
ScreenArea PlaceNewWindow(int width, int height, int minWidth, int minHeight, ScreenArea usable,
                          WindowDecorations decorations);
