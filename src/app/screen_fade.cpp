// screen_fade.cpp: a triangle of darkness over time, drawn as one rectangle.
#include "app/screen_fade.h"

#include "platform/core.h"

#include <algorithm>
#include <cmath>

void StartScreenFade(ScreenFade& fade, float seconds)
{
    // A negative length becomes 0, which draws nothing.
    fade.duration = std::max(seconds, 0.0f);
    fade.elapsed = 0.0f;
}

void AdvanceScreenFade(ScreenFade& fade, float dt)
{
    if (fade.duration <= 0.0f) return;
    fade.elapsed += std::max(dt, 0.0f);
    // Resetting to the default sets duration back to 0, which marks the fade as over.
    if (fade.elapsed >= fade.duration) fade = {};
}

float ScreenFadeDarkness(const ScreenFade& fade)
{
    if (fade.duration <= 0.0f) return 0.0f;
    const float t = std::clamp(fade.elapsed / fade.duration, 0.0f, 1.0f);
    // This is a triangle: t = 0.25 gives 0.5, t = 0.5 gives 1, and t = 1 gives 0.
    return 1.0f - std::fabs(2.0f * t - 1.0f);
}

void DrawScreenFade(const ScreenFade& fade)
{
    const float darkness = ScreenFadeDarkness(fade);
    if (darkness <= 0.0f) return;
    // A darkness of 0.5 gives 127.5, which rounds to an alpha of 128.
    const auto alpha = static_cast<unsigned char>(std::lround(255.0f * darkness));
    DrawRectangle(0, 0, GetScreenWidth(), GetScreenHeight(), Color{0, 0, 0, alpha});
}
