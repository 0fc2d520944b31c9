// ui_label.h: a line of text with an optional filled background. The base behaviour is UiElement's.
#pragma once

#include "ui/ui_element.h"

#include <string>

class UiLabel : public UiElement
{
  public:
    UiLabel(float x, float y, float width, float height, std::string text);
    ~UiLabel() override = default;

    void Draw() override;
    void Update() override; // nothing to do: a label takes no input

    void SetText(std::string newText);
    void SetDrawBackground(bool enabled, Color color);
    const std::string& GetText() const;

  private:
    std::string text;
    bool drawBackground = false;
    Color backgroundColor{240, 240, 240, 200};
};
