// button_table.h: the down/up state of a row of keys or buttons across polls, shared by the keyboard, the mouse
// and every gamepad. A press and release that both arrive before one poll still count: pressed for that frame,
// released at the next.
#pragma once

#include <array>
#include <cstddef>

namespace platform_detail
{

template <std::size_t N>
struct ButtonTable
{
    std::array<bool, N> down{};
    std::array<bool, N> previous{};          // `down` as the last poll left it
    std::array<bool, N> releaseAtNextPoll{}; // went down and up again inside one poll
};

// Called at the start of a poll: the last frame's state becomes the previous one, and taps from the last poll
// are let go now, so the frame after a tap reads it as released.
template <std::size_t N>
void BeginPoll(ButtonTable<N>& table)
{
    table.previous = table.down;
    for (std::size_t i = 0; i < N; ++i)
    {
        if (!table.releaseAtNextPoll[i]) continue;
        table.down[i] = false;
        table.releaseAtNextPoll[i] = false;
    }
}

// A release of a button that went down during this same poll is held over to the next poll: the press shows once.
template <std::size_t N>
void SetButtonDown(ButtonTable<N>& table, std::size_t index, bool down)
{
    if (index >= N) return;
    if (down)
    {
        table.down[index] = true;
        table.releaseAtNextPoll[index] = false;
        return;
    }
    if (table.down[index] && !table.previous[index])
    {
        table.releaseAtNextPoll[index] = true;
        return;
    }
    table.down[index] = false;
}

// Clears everything: a table whose device went away holds nothing, not even a pending tap.
template <std::size_t N>
void ReleaseAll(ButtonTable<N>& table)
{
    table.down.fill(false);
    table.releaseAtNextPoll.fill(false);
}

template <std::size_t N>
bool IsPressed(const ButtonTable<N>& table, std::size_t index)
{
    return index < N && table.down[index] && !table.previous[index];
}

template <std::size_t N>
bool IsReleased(const ButtonTable<N>& table, std::size_t index)
{
    return index < N && !table.down[index] && table.previous[index];
}

template <std::size_t N>
bool IsDown(const ButtonTable<N>& table, std::size_t index)
{
    return index < N && table.down[index];
}

} // namespace platform_detail
