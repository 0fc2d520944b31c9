// screen_fade.h: the fade to black and back that covers a change of place (a door, a respawn). Drawing only: the
// game runs on underneath.
#pragma once

struct ScreenFade
{
    float duration = 0.0f; // seconds from clear to black and back; 0 when no fade runs
    float elapsed = 0.0f;
};

void StartScreenFade(ScreenFade& fade, float seconds);
void AdvanceScreenFade(ScreenFade& fade, float dt);
// 0 (clear) to 1 (black): rising over the first half, falling over the second.
float ScreenFadeDarkness(const ScreenFade& fade);
// Black over the whole window at the fade's darkness; nothing when clear.
void DrawScreenFade(const ScreenFade& fade);
