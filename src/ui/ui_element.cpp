// ui_element.cpp: setters, scaling, the style push and restore and the decorative texture of every widget.
#include "ui/ui_element.h"

#include "platform/core.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 100.0f;

// GUI property ids of the four states' colours, normal to disabled.
constexpr std::array<int, 4> kTextColorIds{TEXT_COLOR_NORMAL, TEXT_COLOR_FOCUSED, TEXT_COLOR_PRESSED,
                                           TEXT_COLOR_DISABLED};
constexpr std::array<int, 4> kBaseColorIds{BASE_COLOR_NORMAL, BASE_COLOR_FOCUSED, BASE_COLOR_PRESSED,
                                           BASE_COLOR_DISABLED};
constexpr std::array<int, 4> kBorderColorIds{BORDER_COLOR_NORMAL, BORDER_COLOR_FOCUSED, BORDER_COLOR_PRESSED,
                                             BORDER_COLOR_DISABLED};

std::array<int, 4> ReadColors(GuiControl control, const std::array<int, 4>& ids)
{
    std::array<int, 4> values{};
    for (std::size_t i = 0; i < ids.size(); ++i) values[i] = GuiGetStyle(control, ids[i]);
    return values;
}

void WriteColors(GuiControl control, const std::array<int, 4>& ids, const std::array<int, 4>& values)
{
    for (std::size_t i = 0; i < ids.size(); ++i) GuiSetStyle(control, ids[i], values[i]);
}

std::array<int, 4> ToInts(const std::array<Color, 4>& colors)
{
    std::array<int, 4> values{};
    for (std::size_t i = 0; i < colors.size(); ++i) values[i] = ColorToInt(colors[i]);
    return values;
}

// Where the texture lands for its mode: the scaled rectangle itself, or a uniformly scaled image aligned inside it.
Rectangle TextureDestination(Rectangle area, Rectangle source, UiTextureMode mode, float contentScale, Vector2 align)
{
    // Any mode other than Fit and NaturalSize, Stretch included, returns the scaled rectangle
    // unchanged, so the source region is stretched over all of it and the alignment is never read.
    if (mode != UiTextureMode::Fit && mode != UiTextureMode::NaturalSize) return area;
    const float sourceWidth = std::fabs(source.width); // a negative size only mirrors the image
    const float sourceHeight = std::fabs(source.height);
    // Fit takes the smaller ratio so both sides fit: a 32 x 16 source in a 100 x 100 area gives
    // min(3.125, 6.25) = 3.125, an image of 100 x 50. NaturalSize uses the content scale instead,
    // so the image can be larger than the area.
    const float factor =
        mode == UiTextureMode::Fit ? std::min(area.width / sourceWidth, area.height / sourceHeight) : contentScale;
    const float width = sourceWidth * factor;
    const float height = sourceHeight * factor;
    // The alignment sets the share of the leftover space put before the image. For the 100 x 50
    // image above at align 0.5, y is area.y + 50 * 0.5 = area.y + 25, which centres it. When
    // NaturalSize overhangs, the leftover is negative and the image spills past both edges in that
    // proportion.
    return {area.x + (area.width - width) * align.x, area.y + (area.height - height) * align.y, width, height};
}
} // namespace

// Only the rectangle comes from the arguments. The element starts visible, enabled, at scale 1,
// with the default UiStyle and no texture.
UiElement::UiElement(float x, float y, float width, float height) : bounds{x, y, width, height}
{
}

void UiElement::SetPosition(float x, float y)
{
    bounds.x = x;
    bounds.y = y;
}

void UiElement::SetSize(float width, float height)
{
    bounds.width = width;
    bounds.height = height;
}

void UiElement::SetBounds(Rectangle newBounds)
{
    bounds = newBounds;
}
void UiElement::SetVisible(bool isVisible)
{
    visible = isVisible;
}
void UiElement::SetEnabled(bool isEnabled)
{
    enabled = isEnabled;
}
// Replaces every colour and metric at once, so values set earlier through the single setters below
// are lost.
void UiElement::SetStyle(const UiStyle& newStyle)
{
    style = newStyle;
}
// Stored unscaled. GetScaledTextSize applies the content scale only when the style is pushed for
// drawing.
void UiElement::SetTextSize(int size)
{
    style.textSize = size;
}
// Stored as given. A width of 0 or less draws no border, because ScaleStyleMetric returns 0 before
// applying its minimum.
void UiElement::SetBorderWidth(int width)
{
    style.borderWidth = width;
}
void UiElement::SetRoundness(float value)
{
    style.roundness = value;
}
void UiElement::SetPadding(int value)
{
    style.padding = value;
}
void UiElement::SetTextAlignment(int alignment)
{
    style.textAlignment = alignment;
}

// The argument order matches the state order of the GUI property id arrays above, so index i is
// written to the matching state property.
void UiElement::SetBaseColor(Color normal, Color focused, Color pressed, Color disabled)
{
    style.baseColor = {normal, focused, pressed, disabled};
}

void UiElement::SetTextColor(Color normal, Color focused, Color pressed, Color disabled)
{
    style.textColor = {normal, focused, pressed, disabled};
}

void UiElement::SetBorderColor(Color normal, Color focused, Color pressed, Color disabled)
{
    style.borderColor = {normal, focused, pressed, disabled};
}

// Stored without checks. DrawCustomTexture skips a null pointer or an unloaded texture (id 0) each
// time it draws.
void UiElement::SetCustomTexture(Texture* texture)
{
    customTexture = texture;
}
void UiElement::ClearCustomTexture()
{
    customTexture = nullptr;
}

void UiElement::SetTextureSource(Rectangle source)
{
    // While hasTextureSource is set, only this region is drawn. A region with zero width or height
    // makes DrawCustomTexture draw nothing.
    textureSource = source;
    hasTextureSource = true;
}

void UiElement::ClearTextureSource()
{
    hasTextureSource = false;
}
void UiElement::SetTextureTint(Color tint)
{
    textureTint = tint;
}
void UiElement::SetTextureMode(UiTextureMode mode)
{
    textureMode = mode;
}

void UiElement::SetTextureAlign(float x, float y)
{
    // The clamp keeps the alignment a share of the leftover space between 0 and 1, so the image
    // never moves outside the spread of positions from left to right.
    textureAlign = {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

void UiElement::SetTextureDrawOnTop(bool onTop)
{
    textureDrawOnTop = onTop;
}

void UiElement::SetScale(float sx, float sy)
{
    // SetScale(0, 250) stores {0.01, 100}. The lower bound keeps the scaled size and the content
    // scale above zero.
    scale = {std::clamp(sx, kMinScale, kMaxScale), std::clamp(sy, kMinScale, kMaxScale)};
}

void UiElement::SetScale(float s)
{
    SetScale(s, s);
}
void UiElement::SetScale(Vector2 factors)
{
    SetScale(factors.x, factors.y);
}

// The mutable reference lets a caller edit the style in place. The edits reach the GUI on the next
// ApplyStyle.
UiStyle& UiElement::GetStyle()
{
    return style;
}
const UiStyle& UiElement::GetStyle() const
{
    return style;
}
Rectangle UiElement::GetBounds() const
{
    return bounds;
}
bool UiElement::IsVisible() const
{
    return visible;
}
bool UiElement::IsEnabled() const
{
    return enabled;
}
Texture* UiElement::GetCustomTexture() const
{
    return customTexture;
}
UiTextureMode UiElement::GetTextureMode() const
{
    return textureMode;
}
Vector2 UiElement::GetScale() const
{
    return scale;
}

Rectangle UiElement::GetScaledBounds() const
{
    // Bounds {10, 20, 100, 30} at scale {2, 0.5} give {10, 20, 200, 15}. The top-left corner stays
    // fixed.
    return {bounds.x, bounds.y, bounds.width * scale.x, bounds.height * scale.y};
}

float UiElement::GetContentScale() const
{
    // At scale {2, 0.5} this returns 0.5, so text and borders shrink to half even though the width
    // doubled.
    return std::max(kMinScale, std::min(scale.x, scale.y));
}

int UiElement::ScaleStyleMetric(int value, int minimum) const
{
    // Returning early keeps a disabled metric at 0 instead of raising it to the minimum.
    if (value <= 0) return 0;
    // Border 3 at content scale 0.5 gives lround(1.5) = 2. Padding 4 at scale 0.1 gives
    // lround(0.4) = 0, which the minimum of 1 then raises.
    const auto scaled = static_cast<int>(std::lround(static_cast<double>(value) * GetContentScale()));
    return std::max(minimum, scaled);
}

int UiElement::GetScaledTextSize() const
{
    // With a minimum of 1, text never collapses to 0 pixels. Size 10 at content scale 0.5 gives 5.
    return ScaleStyleMetric(style.textSize, 1);
}

void UiElement::DrawCustomTexture(bool onTopPass) const
{
    // DrawStyled calls this once behind the control and once on top of it. Only the call whose
    // pass matches textureDrawOnTop draws.
    if (customTexture == nullptr || onTopPass != textureDrawOnTop) return;
    const Texture& texture = *customTexture;
    if (texture.id == 0 || texture.width <= 0 || texture.height <= 0) return;
    // Without a stored region, the whole texture is the source.
    const Rectangle source =
        hasTextureSource ? textureSource
                         : Rectangle{0, 0, static_cast<float>(texture.width), static_cast<float>(texture.height)};
    // Skipping a zero-sized region also means TextureDestination's Fit division never sees a zero
    // divisor.
    if (source.width == 0 || source.height == 0) return;
    const Rectangle destination =
        TextureDestination(GetScaledBounds(), source, textureMode, GetContentScale(), textureAlign);
    // The origin is the top-left and the rotation is 0, so the destination rectangle is used as
    // is. The tint multiplies the texture's colours; the default white leaves them unchanged.
    DrawTexturePro(texture, source, destination, {0, 0}, 0, textureTint);
}

// Every value is read before any is written, so the returned state is the table exactly as it
// stood. It must be passed back to ResetStyle with the same control.
UiElement::GuiStyleState UiElement::ApplyStyle(GuiControl control) const
{
    GuiStyleState saved;
    saved.textColor = ReadColors(control, kTextColorIds);
    saved.baseColor = ReadColors(control, kBaseColorIds);
    saved.borderColor = ReadColors(control, kBorderColorIds);
    saved.borderWidth = GuiGetStyle(control, BORDER_WIDTH);
    saved.textPadding = GuiGetStyle(control, TEXT_PADDING);
    saved.textAlignment = GuiGetStyle(control, TEXT_ALIGNMENT);
    // The text size is read and written on DEFAULT, not on the control, so until ResetStyle it
    // applies to every control drawn.
    saved.textSize = GuiGetStyle(DEFAULT, TEXT_SIZE);

    WriteColors(control, kTextColorIds, ToInts(style.textColor));
    WriteColors(control, kBaseColorIds, ToInts(style.baseColor));
    WriteColors(control, kBorderColorIds, ToInts(style.borderColor));
    // Border width and padding are scaled with a minimum of 1, but a style value of 0 still stays
    // 0.
    GuiSetStyle(control, BORDER_WIDTH, ScaleStyleMetric(style.borderWidth, 1));
    GuiSetStyle(control, TEXT_PADDING, ScaleStyleMetric(style.padding, 1));
    GuiSetStyle(control, TEXT_ALIGNMENT, style.textAlignment);
    GuiSetStyle(DEFAULT, TEXT_SIZE, GetScaledTextSize());
    return saved;
}

// Writes back the same properties ApplyStyle replaced. Any change another caller made to them in
// between is overwritten.
void UiElement::ResetStyle(GuiControl control, const GuiStyleState& saved) const
{
    WriteColors(control, kTextColorIds, saved.textColor);
    WriteColors(control, kBaseColorIds, saved.baseColor);
    WriteColors(control, kBorderColorIds, saved.borderColor);
    GuiSetStyle(control, BORDER_WIDTH, saved.borderWidth);
    GuiSetStyle(control, TEXT_PADDING, saved.textPadding);
    GuiSetStyle(control, TEXT_ALIGNMENT, saved.textAlignment);
    GuiSetStyle(DEFAULT, TEXT_SIZE, saved.textSize);
}
