// ui_status_bar.h: a bordered strip showing a prefix and a text. The base behaviour is UiElement's.
#pragma once

#include "ui/ui_element.h"

#include <string>

class UiStatusBar : public UiElement
{
  public:
    UiStatusBar(float x, float y, float width, float height, std::string text);
    ~UiStatusBar() override = default;

    void Draw() override;
    void Update() override; // nothing to do: a status bar takes no input

    void SetText(std::string newText);
    void SetPrefix(std::string newPrefix); // shown right before the text, with nothing between
    void SetShowBorder(bool show);         // border width 1 or 0
    const std::string& GetText() const;
    const std::string& GetPrefix() const;

  private:
    std::string text;
    std::string prefix;
};
