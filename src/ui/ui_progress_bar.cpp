// ui_progress_bar.cpp: value, range, percentage and drawing of the progress bar.
#include "ui/ui_progress_bar.h"

#include <cstdio>
#include <utility>

namespace
{
constexpr std::size_t kStateIndexPressed = 2;
} // namespace

UiProgressBar::UiProgressBar(float x, float y, float width, float height, float minValue, float maxValue, float value)
    : UiElement(x, y, width, height), value(value), minValue(minValue), maxValue(maxValue)
{
}

void UiProgressBar::Draw()
{
    DrawStyled(PROGRESSBAR, [this](Rectangle area) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.0f%%", static_cast<double>(GetPercent()));
        const std::string right = showPercent ? std::string(percent) : textRight;
        float shown = value; // the control may write back into it; the stored value never changes by drawing
        GuiProgressBar(area, textLeft.empty() ? nullptr : textLeft.c_str(), right.empty() ? nullptr : right.c_str(),
                       &shown, minValue, maxValue);
    });
}

void UiProgressBar::Update()
{
}

// Below the minimum first, then above the maximum: with min > max the result is max.
float UiProgressBar::ClampToRange(float v) const
{
    if (v < minValue) v = minValue;
    if (v > maxValue) v = maxValue;
    return v;
}

void UiProgressBar::SetValue(float newValue)
{
    value = ClampToRange(newValue);
}

void UiProgressBar::SetRange(float min, float max)
{
    minValue = min;
    maxValue = max;
    value = ClampToRange(value);
}

void UiProgressBar::SetTextLeft(std::string text)
{
    textLeft = std::move(text);
}

void UiProgressBar::SetTextRight(std::string text)
{
    textRight = std::move(text);
    showPercent = false;
}

void UiProgressBar::SetShowPercent(bool show)
{
    showPercent = show;
}
void UiProgressBar::SetFillColor(Color color)
{
    style.baseColor[kStateIndexPressed] = color;
}
float UiProgressBar::GetValue() const
{
    return value;
}
float UiProgressBar::GetMinValue() const
{
    return minValue;
}
float UiProgressBar::GetMaxValue() const
{
    return maxValue;
}

float UiProgressBar::GetPercent() const
{
    const float range = maxValue - minValue;
    if (!(range > 0)) return 0.0f;
    return (value - minValue) / range * 100.0f;
}
