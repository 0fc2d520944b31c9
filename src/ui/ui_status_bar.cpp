// ui_status_bar.cpp: caption and drawing of the status bar.
#include "ui/ui_status_bar.h"

#include <utility>

UiStatusBar::UiStatusBar(float x, float y, float width, float height, std::string text)
    : UiElement(x, y, width, height), text(std::move(text))
{
}

void UiStatusBar::Draw()
{
    DrawStyled(STATUSBAR, [this](Rectangle area) {
        // The two parts are joined with nothing between them and rebuilt on every draw, so
        // SetPrefix and SetText show on the next frame.
        const std::string caption = prefix + text;
        GuiStatusBar(area, caption.c_str());
    });
}

void UiStatusBar::Update()
{
}

void UiStatusBar::SetText(std::string newText)
{
    text = std::move(newText);
}
void UiStatusBar::SetPrefix(std::string newPrefix)
{
    prefix = std::move(newPrefix);
}
void UiStatusBar::SetShowBorder(bool show)
{
    // This writes the shared style field. A later SetBorderWidth or SetStyle replaces it, and any
    // width set earlier is lost.
    style.borderWidth = show ? 1 : 0;
}
const std::string& UiStatusBar::GetText() const
{
    return text;
}
const std::string& UiStatusBar::GetPrefix() const
{
    return prefix;
}
