// embedded_fonts.h: the TrueType files compiled into the game (DejaVu Sans and DejaVu Sans Bold from Debian's
// fonts-dejavu-core), so the default font and map text draw with no font file at run time. The build generates
// their sources with cmake/embed_font.cmake; font_faces.cpp opens them.
#pragma once

#include <span>

namespace platform_detail
{

std::span<const unsigned char> DejaVuSansTtf();
std::span<const unsigned char> DejaVuSansBoldTtf();

} // namespace platform_detail
