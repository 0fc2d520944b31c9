// color.cpp: conversions between Color and packed 0xRRGGBBAA integers, and fading.
#include "platform/core.h"

#include <algorithm>
#include <cstdint>

int ColorToInt(Color color)
{
    const std::uint32_t packed = static_cast<std::uint32_t>(color.r) << 24 | static_cast<std::uint32_t>(color.g) << 16 |
                                 static_cast<std::uint32_t>(color.b) << 8 | color.a;
    return static_cast<int>(packed); // colours with red >= 128 come out negative, as callers of the packed form expect
}

Color GetColor(unsigned int hexValue)
{
    return {static_cast<unsigned char>(hexValue >> 24 & 0xFFu), static_cast<unsigned char>(hexValue >> 16 & 0xFFu),
            static_cast<unsigned char>(hexValue >> 8 & 0xFFu), static_cast<unsigned char>(hexValue & 0xFFu)};
}

Color Fade(Color color, float alpha)
{
    const float clamped = std::clamp(alpha, 0.0f, 1.0f);
    return {color.r, color.g, color.b, static_cast<unsigned char>(clamped * 255.0f)};
}
