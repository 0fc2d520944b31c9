// ui_button.h: a push button with an optional icon, tooltip, hover and click callbacks, and colour presets.
// Hover, press and click are decided by the GUI control during Draw; the base behaviour is UiElement's.
#pragma once

#include "ui/ui_element.h"

#include <functional>
#include <string>
#include <string_view>

class UiButton : public UiElement
{
  public:
    UiButton(float x, float y, float width, float height, std::string label, std::function<void()> onClick);
    ~UiButton() override = default;

    // Draws the button and, in this order, its tooltip, onHover and onClick. Hidden: nothing at all.
    void Draw() override;
    void Update() override; // nothing to do: the button reacts inside Draw

    void SetLabel(std::string text);
    void SetTooltip(std::string text);  // empty removes the tooltip
    void SetIcon(int id, bool onRight); // a GUI icon number
    void RemoveIcon();                  // the icon's side is kept for the next SetIcon
    void SetOnClick(std::function<void()> callback);
    // Runs on every drawn frame the pointer is over a button that has a tooltip, enabled or not.
    void SetOnHover(std::function<void()> callback);
    const std::string& GetLabel() const;
    const std::string& GetTooltip() const;

    void SetStylePrimary();
    void SetStyleDanger();
    void SetStyleSuccess();
    void SetStyleGhost();

  private:
    void DrawTooltip() const;

    std::string label;
    std::string tooltip;
    int iconId = -1; // negative: no icon
    bool iconOnRight = false;
    std::function<void()> onClick;
    std::function<void()> onHover;
};

namespace ui_button_detail
{
// The text given to the GUI control: the label, with "#N#" and a blank before it (or after it, on the right).
std::string ButtonCaption(std::string_view label, int iconId, bool iconOnRight);

// The tooltip's box: `offset` pixels right of and below the pointer, `margin` pixels around the text, and moved
// back onto the screen where it would leave it (pinned to the left or top edge when larger than the screen).
Rectangle TooltipBox(Vector2 mouse, int textWidth, int textSize, int margin, int offset, int screenWidth,
                     int screenHeight);
} // namespace ui_button_detail
