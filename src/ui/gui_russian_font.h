// gui_russian_font.h: loads the TrueType font with the Cyrillic glyphs the interface needs and installs it as the
// GUI font; takes it out again at shutdown. The GUI itself is in platform/gui.h.
#pragma once

#include <string_view>
#include <vector>

// The code points the font is rasterised with, in order: printable ASCII, the Cyrillic block U+0400..U+04FF,
// guillemets, en and em dash, ellipsis and the numero sign (357 in all).
std::vector<int> BuildGuiCodepoints();

// True when a font from `path` is installed in the GUI, now or by an earlier call (a second call never reloads or
// resizes). A size of 0 or less means 24 pixels. On failure the GUI keeps the default font, which lacks Cyrillic.
// Call with the window open.
bool InitGuiRussianFont(std::string_view path, int size);

// Puts the default font back into the GUI, then unloads the font this module loaded, if any. Call before closing
// the window.
void ShutdownGuiRussianFont();
