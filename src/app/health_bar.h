// health_bar.h: the player's health as a bar under the GUI button, shown while health is below full and for a
// little while after it fills up again, so a healthy player sees none.
#pragma once

#include "ecs/components.h"
#include "ui/ui_progress_bar.h"

inline constexpr float kHealthBarLingerSeconds = 2.0f;                    // how long a full bar stays before it goes
inline constexpr Rectangle kHealthBarBounds{10.0f, 34.0f, 100.0f, 10.0f}; // just under the button
inline constexpr float kHealthBarClearance = 10.0f;                       // between the bar and the overlay under it

struct HealthBar
{
    UiProgressBar bar = MakeHealthProgressBar();
    float fullFor = kHealthBarLingerSeconds; // seconds health has been full; hidden from the linger time on

    static UiProgressBar MakeHealthProgressBar();
};

// Follows the health: the bar's value and range, and whether it shows.
void UpdateHealthBar(HealthBar& bar, const HealthComponent& health, float dt);
bool HealthBarShown(const HealthBar& bar);
