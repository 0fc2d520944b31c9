// window_placement.cpp: a new window's size and place inside its display's usable area.
#include "platform/window_placement.h"

#include <algorithm>

namespace
{

// The side's length within `room`, not below the minimum nor below 1.
int FitSide(int wanted, int room, int minimum)
{
    return std::max({std::min(wanted, room), minimum, 1});
}

} // namespace

ScreenArea PlaceNewWindow(int width, int height, int minWidth, int minHeight, ScreenArea usable,
                          WindowDecorations decorations)
{
    const int roomWidth = usable.width - decorations.left - decorations.right;
    const int roomHeight = usable.height - decorations.top - decorations.bottom;
    ScreenArea inside;
    inside.width = FitSide(width, roomWidth, minWidth);
    inside.height = FitSide(height, roomHeight, minHeight);
    inside.x = usable.x + decorations.left + std::max(0, (roomWidth - inside.width) / 2);
    inside.y = usable.y + decorations.top + std::max(0, (roomHeight - inside.height) / 2);
    return inside;
}
