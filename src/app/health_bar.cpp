// health_bar.cpp: the bar's look (red on a dark trough, no text) and when it shows.
#include "app/health_bar.h"

namespace
{

constexpr Color kHealthFill{200, 40, 40, 255};
constexpr Color kHealthTrough{40, 30, 30, 200};
constexpr Color kHealthBorder{20, 10, 10, 255};

} // namespace

UiProgressBar HealthBar::MakeHealthProgressBar()
{
    UiProgressBar bar(kHealthBarBounds.x, kHealthBarBounds.y, kHealthBarBounds.width, kHealthBarBounds.height, 0.0f,
                      100.0f, 100.0f);
    UiStyle style;
    style.baseColor.fill(kHealthTrough);
    style.borderColor.fill(kHealthBorder);
    bar.SetStyle(style);
    bar.SetFillColor(kHealthFill);
    // Hidden at first, in step with fullFor starting at the linger time, so a player at full
    // health never sees it on the first frame.
    bar.SetVisible(false);
    return bar;
}

void UpdateHealthBar(HealthBar& bar, const HealthComponent& health, float dt)
{
    bar.bar.SetRange(0.0f, health.maximum);
    bar.bar.SetValue(health.current);
    // Any health below the maximum resets the count to zero; at full it grows by dt, so two
    // seconds after health fills, HealthBarShown turns false.
    bar.fullFor = health.current < health.maximum ? 0.0f : bar.fullFor + dt;
    bar.bar.SetVisible(HealthBarShown(bar));
}

bool HealthBarShown(const HealthBar& bar)
{
    return bar.fullFor < kHealthBarLingerSeconds;
}
