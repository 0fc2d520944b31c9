// gui.cpp: the GUI's style table, state and font, its text and icon drawing, and the four controls.
// Everything is drawn through core.h; the icon images live in gui_icons.cpp.
//
// [SECTION] Default style
// [SECTION] Boxes and icons
// [SECTION] Text
// [SECTION] Progress bar parts
// [SECTION] Style table, state and font
// [SECTION] Controls
#include "platform/gui.h"

#include "platform/core.h"
#include "platform/gui_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Properties below this id exist for every control; DEFAULT's own extend past it.
constexpr int kBasePropertyCount = 16;
constexpr int kIconTextGap = 4; // pixels between an icon and the text after it
constexpr std::size_t kMaxTextLines = 128;

// The colour of element e in state s is property e + 3 * s.
enum ColorElement
{
    kBorder = 0,
    kBase = 1,
    kText = 2,
};

std::array<std::array<int, kGuiPropertyCount>, kGuiControlCount> g_style{};
bool g_styleLoaded = false;
int g_state = STATE_NORMAL;
std::optional<Font> g_font; // empty: the platform's default font, fetched on use so it never goes stale

//------------------------------------------------------------------------------------------------------------------
// [SECTION] Default style
//------------------------------------------------------------------------------------------------------------------

constexpr int Rgba(unsigned int rgba)
{
    return static_cast<int>(rgba);
}

struct StyleValue
{
    int control = DEFAULT;
    int property = 0;
    int value = 0;
};

// DEFAULT's values first: writing them copies the base ones into every control, the overrides then differ.
constexpr StyleValue kDefaultStyle[] = {
    {DEFAULT, BORDER_COLOR_NORMAL, Rgba(0x838383ffu)},
    {DEFAULT, BASE_COLOR_NORMAL, Rgba(0xc9c9c9ffu)},
    {DEFAULT, TEXT_COLOR_NORMAL, Rgba(0x686868ffu)},
    {DEFAULT, BORDER_COLOR_FOCUSED, Rgba(0x5bb2d9ffu)},
    {DEFAULT, BASE_COLOR_FOCUSED, Rgba(0xc9effeffu)},
    {DEFAULT, TEXT_COLOR_FOCUSED, Rgba(0x6c9bbcffu)},
    {DEFAULT, BORDER_COLOR_PRESSED, Rgba(0x0492c7ffu)},
    {DEFAULT, BASE_COLOR_PRESSED, Rgba(0x97e8ffffu)},
    {DEFAULT, TEXT_COLOR_PRESSED, Rgba(0x368bafffu)},
    {DEFAULT, BORDER_COLOR_DISABLED, Rgba(0xb5c1c2ffu)},
    {DEFAULT, BASE_COLOR_DISABLED, Rgba(0xe6e9e9ffu)},
    {DEFAULT, TEXT_COLOR_DISABLED, Rgba(0xaeb7b8ffu)},
    {DEFAULT, BORDER_WIDTH, 1},
    {DEFAULT, TEXT_PADDING, 0},
    {DEFAULT, TEXT_ALIGNMENT, TEXT_ALIGN_CENTER},
    {DEFAULT, TEXT_SIZE, 10},
    {DEFAULT, TEXT_SPACING, 1},
    {DEFAULT, LINE_COLOR, Rgba(0x90abb5ffu)},
    {DEFAULT, BACKGROUND_COLOR, Rgba(0xf5f5f5ffu)},
    {DEFAULT, TEXT_LINE_SPACING, 15},
    {DEFAULT, TEXT_ALIGNMENT_VERTICAL, TEXT_ALIGN_MIDDLE},
    {DEFAULT, TEXT_WRAP_MODE, 0},
    {LABEL, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
    {BUTTON, BORDER_WIDTH, 2},
    {SLIDER, TEXT_PADDING, 4},
    {PROGRESSBAR, TEXT_PADDING, 4},
    {PROGRESSBAR, PROGRESS_PADDING, 1},
    {CHECKBOX, TEXT_PADDING, 4},
    {CHECKBOX, TEXT_ALIGNMENT, TEXT_ALIGN_RIGHT},
    {DROPDOWNBOX, TEXT_PADDING, 0},
    {DROPDOWNBOX, TEXT_ALIGNMENT, TEXT_ALIGN_CENTER},
    {TEXTBOX, TEXT_PADDING, 4},
    {TEXTBOX, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
    {VALUEBOX, TEXT_PADDING, 0},
    {VALUEBOX, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
    {SPINNER, TEXT_PADDING, 0},
    {SPINNER, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
    {STATUSBAR, TEXT_PADDING, 8},
    {STATUSBAR, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT},
    {SCROLLBAR, BORDER_WIDTH, 0},
};

bool IsStyleSlot(int control, int property)
{
    return control >= 0 && control < kGuiControlCount && property >= 0 && property < kGuiPropertyCount;
}

void EnsureStyleLoaded()
{
    if (!g_styleLoaded) GuiLoadStyleDefault();
}

Color StyleColor(int control, int property)
{
    return GetColor(static_cast<unsigned int>(GuiGetStyle(control, property)));
}

Color StateColor(int control, ColorElement element, int state)
{
    return StyleColor(control, element + 3 * std::clamp(state, 0, static_cast<int>(STATE_DISABLED)));
}

//------------------------------------------------------------------------------------------------------------------
// [SECTION] Boxes and icons
//------------------------------------------------------------------------------------------------------------------

// Truncates toward zero as a C cast does, but NaN gives 0 and absurd sizes stop at +-2^24 instead of overflowing.
int ToPixels(float value)
{
    constexpr float kLimit = 16777216.0f;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

void FillRect(int x, int y, int width, int height, Color color)
{
    if (width <= 0 || height <= 0 || color.a == 0) return;
    DrawRectangle(x, y, width, height, color);
}

// A box on whole pixels: the fill, then a border of `borderWidth` drawn inside the rectangle.
void DrawBox(Rectangle bounds, int borderWidth, Color border, Color fill)
{
    const int x = ToPixels(bounds.x);
    const int y = ToPixels(bounds.y);
    const int width = ToPixels(bounds.width);
    const int height = ToPixels(bounds.height);
    FillRect(x, y, width, height, fill);
    if (borderWidth <= 0) return;
    FillRect(x, y, width, borderWidth, border);
    FillRect(x, y + borderWidth, borderWidth, height - 2 * borderWidth, border);
    FillRect(x + width - borderWidth, y + borderWidth, borderWidth, height - 2 * borderWidth, border);
    FillRect(x, y + height - borderWidth, width, borderWidth, border);
}

// One rectangle per run of set pixels keeps an icon to a few draw calls.
void DrawIconRow(const GuiIconBits& bits, int row, int x, int y, Color color)
{
    int column = 0;
    while (column < kGuiIconSize)
    {
        int end = column;
        while (end < kGuiIconSize && GuiIconPixel(bits, end, row)) ++end;
        FillRect(x + column, y + row, end - column, 1, color);
        column = std::max(end, column + 1);
    }
}

void DrawIcon(int id, int x, int y, Color color)
{
    const GuiIconBits* bits = GuiIconImage(id);
    if (bits == nullptr) return;
    for (int row = 0; row < kGuiIconSize; ++row) DrawIconRow(*bits, row, x, y, color);
}

//------------------------------------------------------------------------------------------------------------------
// [SECTION] Text
//------------------------------------------------------------------------------------------------------------------

// A line of text split into its icon (-1 when there is none) and the text beside it.
struct TextLine
{
    int icon = -1;
    bool iconAfterText = false;
    std::string_view text;
};

// One to three decimal digits, as icon numbers are written.
std::optional<int> IconNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int number = 0;
    for (const char digit : digits)
    {
        if (digit < '0' || digit > '9') return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    return number;
}

// "#N#" at the start of a line ("##" is icon 0) puts the icon before the text. With `trailingIcon`, " #N#" at the
// end puts it after: the caption of a widget that asked for its icon on the right. Anything else is plain text.
TextLine SplitIcon(std::string_view line, bool trailingIcon)
{
    const std::size_t prefixEnd = line.size() >= 2 && line[0] == '#' ? line.find('#', 1) : std::string_view::npos;
    if (prefixEnd == 1) return {0, false, line.substr(2)};
    if (prefixEnd != std::string_view::npos && prefixEnd <= 4)
    {
        if (const auto icon = IconNumber(line.substr(1, prefixEnd - 1)))
            return {*icon, false, line.substr(prefixEnd + 1)};
    }
    if (!trailingIcon || line.size() < 4 || line.back() != '#') return {-1, false, line};
    const std::size_t suffixStart = line.rfind('#', line.size() - 2);
    if (suffixStart == std::string_view::npos || suffixStart == 0 || line[suffixStart - 1] != ' ')
        return {-1, false, line};
    const auto icon = IconNumber(line.substr(suffixStart + 1, line.size() - suffixStart - 2));
    if (!icon) return {-1, false, line};
    return {*icon, true, line.substr(0, suffixStart)};
}

// Lines end at '\n'; a '\r' ends what is shown of its line, so CR LF text looks like LF text.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (lines.size() < kMaxTextLines)
    {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        lines.push_back(line.substr(0, line.find('\r')));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Bytes taken by the UTF-8 sequence starting at text[at]; a broken sequence counts as one byte, as it draws.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if ((lead & 0xE0u) == 0xC0u) length = 2;
    if ((lead & 0xF0u) == 0xE0u) length = 3;
    if ((lead & 0xF8u) == 0xF0u) length = 4;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0u) != 0x80u) return 1;
    }
    return length;
}

int TextSize()
{
    return GuiGetStyle(DEFAULT, TEXT_SIZE);
}
int TextSpacing()
{
    return GuiGetStyle(DEFAULT, TEXT_SPACING);
}

// Pen advance over the text in the gui font: every glyph's advance plus the spacing after it, the last included.
int TextWidth(std::string_view text)
{
    const Font font = GuiGetFont();
    if (text.empty() || font.texture.id == 0) return 0;
    const std::string line(text);
    const auto spacing = static_cast<float>(TextSpacing());
    return ToPixels(MeasureTextEx(font, line.c_str(), static_cast<float>(TextSize()), spacing).x + spacing);
}

int LineWidth(const TextLine& line)
{
    int width = TextWidth(line.text);
    if (line.icon >= 0) width += kGuiIconSize + (line.text.empty() ? 0 : kIconTextGap);
    return width;
}

// Pen advance over one glyph, unrounded: the sum over a line stays exact.
float GlyphAdvance(std::string_view glyph)
{
    const std::string text(glyph);
    const auto spacing = static_cast<float>(TextSpacing());
    return MeasureTextEx(GuiGetFont(), text.c_str(), static_cast<float>(TextSize()), spacing).x + spacing;
}

// The glyphs whose pen position still lies within `width`: text never runs far past its box.
std::string_view FittingGlyphs(std::string_view text, float width)
{
    float pen = 0;
    std::size_t end = 0;
    while (end < text.size() && pen <= width)
    {
        const std::size_t length = Utf8Length(text, end);
        pen += GlyphAdvance(text.substr(end, length));
        end += length;
    }
    return text.substr(0, end);
}

struct TextBlock
{
    Rectangle bounds{};
    int alignment = TEXT_ALIGN_LEFT;
    int totalHeight = 0; // of all lines together
};

// Top-left of a line's text (or of its leading icon) for the block's alignment, on whole pixels.
Vector2 LinePosition(const TextBlock& block, int lineWidth, int offsetY)
{
    const Rectangle& bounds = block.bounds;
    float x = bounds.x;
    if (block.alignment == TEXT_ALIGN_CENTER) x = bounds.x + bounds.width / 2 - static_cast<float>(lineWidth / 2);
    if (block.alignment == TEXT_ALIGN_RIGHT) x = bounds.x + bounds.width - static_cast<float>(lineWidth);

    const int parity = ToPixels(bounds.height) % 2; // keeps odd-height boxes from centring a pixel high
    const int vertical = GuiGetStyle(DEFAULT, TEXT_ALIGNMENT_VERTICAL);
    float y = bounds.y + static_cast<float>(offsetY);
    if (vertical == TEXT_ALIGN_MIDDLE) y += bounds.height / 2 - static_cast<float>(block.totalHeight / 2 - parity);
    if (vertical == TEXT_ALIGN_BOTTOM) y += bounds.height - static_cast<float>(block.totalHeight - parity);
    return {static_cast<float>(ToPixels(x)), static_cast<float>(ToPixels(y))};
}

void DrawTextLine(const TextLine& line, const TextBlock& block, int offsetY, Color tint)
{
    Vector2 pen = LinePosition(block, LineWidth(line), offsetY);
    const Rectangle& bounds = block.bounds;
    // Icons centre on the whole box, whatever line they are on.
    const int iconY =
        ToPixels(bounds.y + bounds.height / 2 - kGuiIconSize / 2 + static_cast<float>(ToPixels(bounds.height) % 2));
    if (line.icon >= 0 && !line.iconAfterText)
    {
        DrawIcon(line.icon, ToPixels(pen.x), iconY, tint);
        pen.x += kGuiIconSize + kIconTextGap;
    }
    const std::string glyphs(FittingGlyphs(line.text, bounds.width));
    if (!glyphs.empty())
    {
        DrawTextEx(GuiGetFont(), glyphs.c_str(), pen, static_cast<float>(TextSize()), static_cast<float>(TextSpacing()),
                   tint);
    }
    if (line.icon >= 0 && line.iconAfterText)
        DrawIcon(line.icon, ToPixels(pen.x) + TextWidth(line.text) + kIconTextGap, iconY, tint);
}

// Lines split at '\n', each with its own leading icon, aligned as a block inside `bounds`; with `trailingIcon` the
// last line may end in " #N#" (SplitIcon).
void DrawGuiText(const char* text, Rectangle bounds, int alignment, Color tint, bool trailingIcon = false)
{
    if (text == nullptr || text[0] == '\0') return;
    const std::vector<std::string_view> lines = SplitLines(text);
    const int count = static_cast<int>(lines.size());
    const int size = TextSize();
    const TextBlock block{bounds, alignment, count * size + (count - 1) * size / 2};
    int offsetY = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        DrawTextLine(SplitIcon(lines[i], trailingIcon && i + 1 == lines.size()), block, offsetY, tint);
        offsetY += GuiGetStyle(DEFAULT, TEXT_LINE_SPACING);
    }
}

// The control's box less its border and padding on every side. raygui starts the box of right-aligned text the
// padding left of the border instead of right of it, so such text ends three paddings in from the right edge.
Rectangle TextBounds(int control, Rectangle bounds)
{
    const auto border = static_cast<float>(GuiGetStyle(control, BORDER_WIDTH));
    const auto padding = static_cast<float>(GuiGetStyle(control, TEXT_PADDING));
    const float left = GuiGetStyle(control, TEXT_ALIGNMENT) == TEXT_ALIGN_RIGHT ? border - padding : border + padding;
    const float inset = border + padding;
    return {bounds.x + left, bounds.y + inset, bounds.width - 2 * inset, bounds.height - 2 * inset};
}

//------------------------------------------------------------------------------------------------------------------
// [SECTION] Progress bar parts
//------------------------------------------------------------------------------------------------------------------

// Bands of the outline along the filled part, drawn in the focused border colour so the progress reads at a glance.
void DrawProgressOutline(Rectangle bounds, int borderWidth, int filledWidth, bool full)
{
    const Color normal = StateColor(PROGRESSBAR, kBorder, STATE_NORMAL);
    const Color focused = StateColor(PROGRESSBAR, kBorder, STATE_FOCUSED);
    DrawBox(bounds, borderWidth, full ? focused : normal, BLANK);
    if (full || filledWidth <= 0) return;
    const int x = ToPixels(bounds.x);
    const int y = ToPixels(bounds.y);
    const int height = ToPixels(bounds.height);
    FillRect(x, y, borderWidth + filledWidth, borderWidth, focused);
    FillRect(x, y + borderWidth, borderWidth, height - 2 * borderWidth, focused);
    FillRect(x, y + height - borderWidth, borderWidth + filledWidth, borderWidth, focused);
}

void DrawProgressTexts(Rectangle bounds, const char* textLeft, const char* textRight, Color tint)
{
    const int padding = GuiGetStyle(PROGRESSBAR, TEXT_PADDING);
    const int size = TextSize();
    const float y = bounds.y + bounds.height / 2 - static_cast<float>(size / 2);
    if (textLeft != nullptr)
    {
        const auto width = static_cast<float>(LineWidth(SplitIcon(textLeft, false)));
        const Rectangle left{bounds.x - width - static_cast<float>(padding), y, width, static_cast<float>(size)};
        DrawGuiText(textLeft, left, TEXT_ALIGN_RIGHT, tint);
    }
    if (textRight != nullptr)
    {
        const auto width = static_cast<float>(LineWidth(SplitIcon(textRight, false)));
        const Rectangle right{bounds.x + bounds.width + static_cast<float>(padding), y, width,
                              static_cast<float>(size)};
        DrawGuiText(textRight, right, TEXT_ALIGN_LEFT, tint);
    }
}
} // namespace

//------------------------------------------------------------------------------------------------------------------
// [SECTION] Style table, state and font
//------------------------------------------------------------------------------------------------------------------

void GuiLoadStyleDefault()
{
    g_style = {};
    g_styleLoaded = true; // before the writes below, which would otherwise load the style again
    for (const StyleValue& entry : kDefaultStyle) GuiSetStyle(entry.control, entry.property, entry.value);
    g_font.reset();
}

void GuiSetStyle(int control, int property, int value)
{
    if (!IsStyleSlot(control, property)) return;
    EnsureStyleLoaded();
    g_style[static_cast<std::size_t>(control)][static_cast<std::size_t>(property)] = value;
    if (control != DEFAULT || property >= kBasePropertyCount) return;
    for (auto& row : g_style) row[static_cast<std::size_t>(property)] = value;
}

int GuiGetStyle(int control, int property)
{
    if (!IsStyleSlot(control, property)) return 0;
    EnsureStyleLoaded();
    return g_style[static_cast<std::size_t>(control)][static_cast<std::size_t>(property)];
}

void GuiSetState(int state)
{
    g_state = state;
}

int GuiGetState()
{
    return g_state;
}

void GuiSetFont(Font font)
{
    if (font.texture.id == 0) return;
    EnsureStyleLoaded();
    if (font.texture.id == GetFontDefault().texture.id)
    {
        g_font.reset();
        return;
    }
    g_font = font;
}

Font GuiGetFont()
{
    return g_font ? *g_font : GetFontDefault();
}

//------------------------------------------------------------------------------------------------------------------
// [SECTION] Controls
//------------------------------------------------------------------------------------------------------------------

namespace
{
int DrawButton(Rectangle bounds, const char* text, bool trailingIcon)
{
    int state = g_state;
    int result = 0;
    if (state != STATE_DISABLED && CheckCollisionPointRec(GetMousePosition(), bounds))
    {
        state = IsMouseButtonDown(MOUSE_BUTTON_LEFT) ? STATE_PRESSED : STATE_FOCUSED;
        if (IsMouseButtonReleased(MOUSE_BUTTON_LEFT)) result = 1;
    }
    DrawBox(bounds, GuiGetStyle(BUTTON, BORDER_WIDTH), StateColor(BUTTON, kBorder, state),
            StateColor(BUTTON, kBase, state));
    DrawGuiText(text, TextBounds(BUTTON, bounds), GuiGetStyle(BUTTON, TEXT_ALIGNMENT), StateColor(BUTTON, kText, state),
                trailingIcon);
    return result;
}
} // namespace

int GuiButton(Rectangle bounds, const char* text)
{
    return DrawButton(bounds, text, false);
}

int GuiButtonIconRight(Rectangle bounds, const char* text)
{
    return DrawButton(bounds, text, true);
}

int GuiLabel(Rectangle bounds, const char* text)
{
    DrawGuiText(text, TextBounds(LABEL, bounds), GuiGetStyle(LABEL, TEXT_ALIGNMENT), StateColor(LABEL, kText, g_state));
    return 0;
}

int GuiProgressBar(Rectangle bounds, const char* textLeft, const char* textRight, float* value, float minValue,
                   float maxValue)
{
    if (value != nullptr && *value > maxValue) *value = maxValue;
    const float shown = value != nullptr ? *value : minValue + (maxValue - minValue) / 2;
    const float range = maxValue - minValue;
    const float share = range > 0 ? (shown - minValue) / range : 0.0f;
    const float fraction = std::isnan(share) ? 0.0f : std::clamp(share, 0.0f, 1.0f);

    const int borderWidth = GuiGetStyle(PROGRESSBAR, BORDER_WIDTH);
    if (g_state == STATE_DISABLED)
    {
        DrawBox(bounds, borderWidth, StateColor(PROGRESSBAR, kBorder, STATE_DISABLED), BLANK);
    }
    else
    {
        const int padding = GuiGetStyle(PROGRESSBAR, PROGRESS_PADDING);
        const int innerWidth = ToPixels(bounds.width) - 2 * borderWidth;
        const int filledWidth = ToPixels(static_cast<float>(innerWidth) * fraction);
        DrawProgressOutline(bounds, borderWidth, filledWidth, fraction >= 1.0f);
        FillRect(ToPixels(bounds.x) + borderWidth, ToPixels(bounds.y) + borderWidth + padding, filledWidth,
                 ToPixels(bounds.height) - 2 * (borderWidth + padding), StateColor(PROGRESSBAR, kBase, STATE_PRESSED));
    }
    DrawProgressTexts(bounds, textLeft, textRight, StateColor(PROGRESSBAR, kText, g_state));
    return 0;
}

int GuiStatusBar(Rectangle bounds, const char* text)
{
    DrawBox(bounds, GuiGetStyle(STATUSBAR, BORDER_WIDTH), StateColor(STATUSBAR, kBorder, g_state),
            StateColor(STATUSBAR, kBase, g_state));
    DrawGuiText(text, TextBounds(STATUSBAR, bounds), GuiGetStyle(STATUSBAR, TEXT_ALIGNMENT),
                StateColor(STATUSBAR, kText, g_state));
    return 0;
}
