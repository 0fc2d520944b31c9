// ui_progress_bar.h: a horizontal bar filled in proportion to a value within a range, with texts on either side.
// The base behaviour is UiElement's.
#pragma once

#include "ui/ui_element.h"

#include <string>

class UiProgressBar : public UiElement
{
  public:
    // The value is stored as given; only SetValue and SetRange clamp it.
    UiProgressBar(float x, float y, float width, float height, float minValue, float maxValue, float value);
    ~UiProgressBar() override = default;

    void Draw() override;
    void Update() override; // nothing to do: a progress bar takes no input

    void SetValue(float newValue);       // clamped into the range
    void SetRange(float min, float max); // stored as given; the value is clamped into it
    void SetTextLeft(std::string text);
    void SetTextRight(std::string text); // also turns the percentage off
    void SetShowPercent(bool show);      // the right-hand text becomes the percentage, e.g. "43%"
    void SetFillColor(Color color);      // the pressed base colour, which the bar is filled with
    float GetValue() const;
    float GetMinValue() const;
    float GetMaxValue() const;
    // (value - min) / (max - min) * 100, unclamped; 0 for an empty or inverted range.
    float GetPercent() const;

  private:
    float ClampToRange(float v) const;

    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    std::string textLeft;
    std::string textRight;
    bool showPercent = false;
};
