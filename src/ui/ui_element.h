// ui_element.h: the base of every retained widget: rectangle, flags, style, scale and decorative texture, and the
// push and restore of the widget's style around its GUI control. The widgets themselves are in ui_button.h and beside.
#pragma once

#include "platform/gui.h"
#include "platform/types.h"
#include "ui/ui_style.h"
#include "ui/ui_texture_mode.h"

#include <array>

class UiElement
{
  public:
    // The GUI style values ApplyStyle replaced, in the order they are read and written back.
    struct GuiStyleState
    {
        std::array<int, 4> textColor{}; // normal, focused, pressed, disabled
        std::array<int, 4> baseColor{};
        std::array<int, 4> borderColor{};
        int borderWidth = 0;
        int textPadding = 0;
        int textAlignment = 0;
        int textSize = 0; // DEFAULT's, which holds for every control
    };

    UiElement(float x, float y, float width, float height);
    virtual ~UiElement() = default;

    // Handles input, draws and runs callbacks; call between BeginDrawing and EndDrawing.
    virtual void Draw() = 0;
    virtual void Update() = 0;

    void SetPosition(float x, float y);
    void SetSize(float width, float height);
    void SetBounds(Rectangle newBounds);
    void SetVisible(bool isVisible);
    void SetEnabled(bool isEnabled);
    void SetStyle(const UiStyle& newStyle);
    void SetTextSize(int size);
    void SetBorderWidth(int width);
    void SetRoundness(float value);
    void SetPadding(int value);
    void SetTextAlignment(int alignment);
    void SetBaseColor(Color normal, Color focused, Color pressed, Color disabled);
    void SetTextColor(Color normal, Color focused, Color pressed, Color disabled);
    void SetBorderColor(Color normal, Color focused, Color pressed, Color disabled);

    // The texture is borrowed: the caller keeps it loaded while it is set.
    void SetCustomTexture(Texture* texture);
    void ClearCustomTexture();
    void SetTextureSource(Rectangle source);
    void ClearTextureSource(); // back to the whole texture; the stored region is kept
    void SetTextureTint(Color tint);
    void SetTextureMode(UiTextureMode mode);
    void SetTextureAlign(float x, float y); // each clamped into 0 (left, top) to 1 (right, bottom)
    void SetTextureDrawOnTop(bool onTop);

    // Each factor clamped into 0.01 to 100.
    void SetScale(float sx, float sy);
    void SetScale(float s);
    void SetScale(Vector2 factors);

    UiStyle& GetStyle();
    const UiStyle& GetStyle() const;
    Rectangle GetBounds() const; // unscaled
    bool IsVisible() const;
    bool IsEnabled() const;
    Texture* GetCustomTexture() const;
    UiTextureMode GetTextureMode() const;
    Vector2 GetScale() const;

    // Position unscaled; the size grows from the top-left corner.
    Rectangle GetScaledBounds() const;
    // The smaller scale factor (never below 0.01): text and metrics keep their proportions under uneven scaling.
    float GetContentScale() const;
    // 0 for a value of 0 or less, else value times the content scale, rounded (halves away from zero), at least
    // `minimum`: a scaled-down border never vanishes.
    int ScaleStyleMetric(int value, int minimum) const;
    int GetScaledTextSize() const;
    // Draws the texture only in the pass it belongs to: behind the control (false) or over it (true).
    void DrawCustomTexture(bool onTopPass) const;
    // Pushes this element's style into the GUI style table for `control`; returns what it replaced.
    GuiStyleState ApplyStyle(GuiControl control) const;
    void ResetStyle(GuiControl control, const GuiStyleState& saved) const;

  protected:
    // The drawing every widget shares: nothing when hidden; otherwise the texture behind, the style pushed, the
    // control drawn on the scaled rectangle, the style restored (also if the control throws), the texture on top.
    template <typename DrawControl> void DrawStyled(GuiControl control, DrawControl&& drawControl) const;

    Rectangle bounds{};
    bool visible = true;
    bool enabled = true;
    UiStyle style{};
    Vector2 scale{1.0f, 1.0f};
    Texture* customTexture = nullptr; // not owned
    Rectangle textureSource{};
    bool hasTextureSource = false;
    Color textureTint{255, 255, 255, 255};
    UiTextureMode textureMode = UiTextureMode::Stretch;
    Vector2 textureAlign{0.5f, 0.5f};
    bool textureDrawOnTop = false;

  private:
    // Restores the style when the control's drawing ends, however it ends.
    class StyleScope
    {
      public:
        StyleScope(const UiElement& element, GuiControl control)
            : element_(element), control_(control), saved_(element.ApplyStyle(control))
        {
        }
        ~StyleScope()
        {
            element_.ResetStyle(control_, saved_);
        }
        StyleScope(const StyleScope&) = delete;
        StyleScope& operator=(const StyleScope&) = delete;

      private:
        const UiElement& element_;
        GuiControl control_;
        GuiStyleState saved_;
    };
};

template <typename DrawControl> void UiElement::DrawStyled(GuiControl control, DrawControl&& drawControl) const
{
    if (!visible) return;
    DrawCustomTexture(false);
    {
        const StyleScope scope(*this, control);
        drawControl(GetScaledBounds());
    }
    DrawCustomTexture(true);
}
