// ui_button.cpp: drawing, tooltip, callbacks and colour presets of the push button.
#include "ui/ui_button.h"

#include "platform/core.h"

#include <algorithm>
#include <utility>

namespace
{
// An alpha of 220 out of 255 leaves the tooltip's background slightly see-through.
constexpr Color kTooltipBackground{40, 40, 40, 220};
constexpr int kTooltipMargin = 6;  // pixels around the text at scale 1
constexpr int kTooltipOffset = 12; // pixels from the pointer at scale 1

// Sets the GUI state for the button's drawing and puts the previous one back however the drawing ends.
class GuiStateScope
{
  public:
    // Saves the current state on construction and restores it in the destructor, so a callback
    // that throws inside the drawing lambda still leaves the GUI state as it was.
    explicit GuiStateScope(int state) : previous_(GuiGetState())
    {
        GuiSetState(state);
    }
    ~GuiStateScope()
    {
        GuiSetState(previous_);
    }
    // Copying is deleted because a copy would restore the saved state a second time.
    GuiStateScope(const GuiStateScope&) = delete;
    GuiStateScope& operator=(const GuiStateScope&) = delete;

  private:
    int previous_;
};
} // namespace

namespace ui_button_detail
{
// Example: icon 5 with "Open" gives "#5# Open", or "Open #5#" on the right; a negative icon
// returns the label unchanged. An empty label with an icon keeps its blank, as "#5# ".
std::string ButtonCaption(std::string_view label, int iconId, bool iconOnRight)
{
    if (iconId < 0) return std::string(label);
    std::string icon(1, '#');
    icon.append(std::to_string(iconId)).push_back('#');
    std::string caption;
    caption.reserve(label.size() + icon.size() + 1);
    if (iconOnRight) return caption.append(label).append(1, ' ').append(icon);
    return caption.append(icon).append(1, ' ').append(label);
}

// Example: mouse (790, 100), text 50 wide and 10 high, margin 6, offset 12, screen 800x600: the
// box is 62x22, x clamps from 802 to 738 and y is 112. A box wider than the screen makes maxX 0,
// pinning it at x 0.
Rectangle TooltipBox(Vector2 mouse, int textWidth, int textSize, int margin, int offset, int screenWidth,
                     int screenHeight)
{
    const auto width = static_cast<float>(textWidth + 2 * margin);
    const auto height = static_cast<float>(textSize + 2 * margin);
    const float maxX = std::max(0.0f, static_cast<float>(screenWidth) - width);
    const float maxY = std::max(0.0f, static_cast<float>(screenHeight) - height);
    return {std::clamp(mouse.x + static_cast<float>(offset), 0.0f, maxX),
            std::clamp(mouse.y + static_cast<float>(offset), 0.0f, maxY), width, height};
}
} // namespace ui_button_detail

UiButton::UiButton(float x, float y, float width, float height, std::string label, std::function<void()> onClick)
    : UiElement(x, y, width, height), label(std::move(label)), onClick(std::move(onClick))
{
}

void UiButton::Draw()
{
    DrawStyled(BUTTON, [this](Rectangle area) {
        // The disabled state only changes how the GUI control looks; whether onClick runs is
        // decided by `enabled` further down.
        const GuiStateScope state(enabled ? STATE_NORMAL : STATE_DISABLED);
        const std::string caption = ui_button_detail::ButtonCaption(label, iconId, iconOnRight);
        const bool iconAfterText = iconId >= 0 && iconOnRight;
        const bool clicked =
            (iconAfterText ? GuiButtonIconRight(area, caption.c_str()) : GuiButton(area, caption.c_str())) != 0;
        // Hover is tested against the area handed to the lambda, and does not depend on `enabled`,
        // so onHover also fires on disabled buttons.
        if (!tooltip.empty() && CheckCollisionPointRec(GetMousePosition(), area))
        {
            DrawTooltip();
            if (onHover) onHover();
        }
        // The tooltip and onHover have already run by now, so a click handler that changes the
        // label or tooltip shows its effect from the next frame.
        if (clicked && enabled && onClick) onClick();
    });
}

void UiButton::Update()
{
}

void UiButton::DrawTooltip() const
{
    const int textSize = GetScaledTextSize();
    // Margin and offset go through the same scaling as the text size, and MeasureText uses that
    // size too, so the box fits the text at every scale.
    const int margin = ScaleStyleMetric(kTooltipMargin, 1);
    const Rectangle box =
        ui_button_detail::TooltipBox(GetMousePosition(), MeasureText(tooltip.c_str(), textSize), textSize, margin,
                                     ScaleStyleMetric(kTooltipOffset, 1), GetScreenWidth(), GetScreenHeight());
    DrawRectangleRec(box, kTooltipBackground);
    // Drawn at once in the built-in font, which covers ASCII only; widgets drawn later cover it.
    DrawText(tooltip.c_str(), static_cast<int>(box.x) + margin, static_cast<int>(box.y) + margin, textSize, WHITE);
}

void UiButton::SetLabel(std::string text)
{
    label = std::move(text);
}
void UiButton::SetTooltip(std::string text)
{
    tooltip = std::move(text);
}

void UiButton::SetIcon(int id, bool onRight)
{
    iconId = id;
    iconOnRight = onRight;
}

// Only the id is cleared; iconOnRight keeps its value for the next SetIcon.
void UiButton::RemoveIcon()
{
    iconId = -1;
}
void UiButton::SetOnClick(std::function<void()> callback)
{
    onClick = std::move(callback);
}
void UiButton::SetOnHover(std::function<void()> callback)
{
    onHover = std::move(callback);
}
const std::string& UiButton::GetLabel() const
{
    return label;
}
const std::string& UiButton::GetTooltip() const
{
    return tooltip;
}

// Each preset sets base, text and border colours together, four of each, so switching presets
// replaces everything an earlier preset set.
void UiButton::SetStylePrimary()
{
    SetBaseColor({52, 120, 235, 255}, {70, 140, 255, 255}, {30, 90, 190, 255}, {180, 200, 240, 255});
    SetTextColor(WHITE, WHITE, WHITE, {200, 200, 200, 255});
    SetBorderColor({30, 90, 200, 255}, {40, 110, 220, 255}, {20, 60, 160, 255}, {150, 170, 210, 255});
}

void UiButton::SetStyleDanger()
{
    SetBaseColor({210, 50, 50, 255}, {235, 70, 70, 255}, {160, 30, 30, 255}, {240, 180, 180, 255});
    SetTextColor(WHITE, WHITE, WHITE, {200, 180, 180, 255});
    SetBorderColor({160, 30, 30, 255}, {190, 50, 50, 255}, {120, 20, 20, 255}, {210, 160, 160, 255});
}

void UiButton::SetStyleSuccess()
{
    SetBaseColor({50, 190, 80, 255}, {70, 210, 100, 255}, {30, 140, 55, 255}, {180, 230, 190, 255});
    SetTextColor(WHITE, WHITE, WHITE, {190, 210, 195, 255});
    SetBorderColor({30, 140, 55, 255}, {50, 170, 70, 255}, {20, 100, 40, 255}, {160, 210, 170, 255});
}

void UiButton::SetStyleGhost()
{
    // The first and fourth base colours are fully transparent, so in those states the button shows
    // only its text and border.
    SetBaseColor({0, 0, 0, 0}, {20, 20, 20, 40}, {20, 20, 20, 80}, {0, 0, 0, 0});
    SetTextColor({60, 60, 60, 255}, {20, 20, 20, 255}, {0, 0, 0, 255}, {180, 180, 180, 255});
    SetBorderColor({120, 120, 120, 255}, {80, 80, 80, 255}, {40, 40, 40, 255}, {180, 180, 180, 255});
}
