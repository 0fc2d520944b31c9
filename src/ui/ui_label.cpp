// ui_label.cpp: drawing of the text label and its background.
#include "ui/ui_label.h"

#include "platform/core.h"

#include <utility>

UiLabel::UiLabel(float x, float y, float width, float height, std::string text)
    : UiElement(x, y, width, height), text(std::move(text))
{
}

void UiLabel::Draw()
{
    // DrawStyled skips a hidden label and wraps this lambda in the LABEL style. The area passed in
    // is the scaled rectangle.
    DrawStyled(LABEL, [this](Rectangle area) {
        // The fill comes first so the text lands on top. It uses backgroundColor, not the style's
        // base colours.
        if (drawBackground) DrawRectangleRec(area, backgroundColor);
        GuiLabel(area, text.c_str());
    });
}

void UiLabel::Update()
{
}

void UiLabel::SetText(std::string newText)
{
    text = std::move(newText);
}

void UiLabel::SetDrawBackground(bool enabled, Color color)
{
    drawBackground = enabled;
    backgroundColor = color;
}

const std::string& UiLabel::GetText() const
{
    return text;
}
