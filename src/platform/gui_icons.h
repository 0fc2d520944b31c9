// gui_icons.h: the game's own 16 x 16 one-bit icons behind the "#N#" text prefix, under raygui's icon numbers.
// Drawing them is gui.cpp's job; this file only holds the images.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kGuiIconSize = 16; // pixels per side at icon scale 1

// Bit k (0 = least significant) of word j is pixel x = k % 16, y = 2 * j + k / 16.
using GuiIconBits = std::array<std::uint32_t, 8>;

// The image of icon `id`, or null when the id has none: such icons draw blank but still take their room.
const GuiIconBits* GuiIconImage(int id);

// True when pixel (x, y) of the image is set; false outside the 16 x 16 square.
bool GuiIconPixel(const GuiIconBits& bits, int x, int y);
