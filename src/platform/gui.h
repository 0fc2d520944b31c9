// gui.h: immediate-mode GUI controls (button, label, progress bar, status bar) with raygui's names and numbers,
// its global style table, state and font. Built only on core.h's drawing and input; the icon images are in gui_icons.h.
#pragma once

#include "platform/types.h"

// Controls that own a row of the style table.
enum GuiControl
{
    DEFAULT = 0,
    LABEL = 1,
    BUTTON = 2,
    TOGGLE = 3,
    SLIDER = 4,
    PROGRESSBAR = 5,
    CHECKBOX = 6,
    COMBOBOX = 7,
    DROPDOWNBOX = 8,
    TEXTBOX = 9,
    VALUEBOX = 10,
    SPINNER = 11,
    LISTVIEW = 12,
    COLORPICKER = 13,
    SCROLLBAR = 14,
    STATUSBAR = 15,
};

// Properties every control has. The colour of element e (border 0, base 1, text 2) in state s is e + 3 * s.
enum GuiControlProperty
{
    BORDER_COLOR_NORMAL = 0,
    BASE_COLOR_NORMAL = 1,
    TEXT_COLOR_NORMAL = 2,
    BORDER_COLOR_FOCUSED = 3,
    BASE_COLOR_FOCUSED = 4,
    TEXT_COLOR_FOCUSED = 5,
    BORDER_COLOR_PRESSED = 6,
    BASE_COLOR_PRESSED = 7,
    TEXT_COLOR_PRESSED = 8,
    BORDER_COLOR_DISABLED = 9,
    BASE_COLOR_DISABLED = 10,
    TEXT_COLOR_DISABLED = 11,
    BORDER_WIDTH = 12,
    TEXT_PADDING = 13,
    TEXT_ALIGNMENT = 14,
};

// Properties only DEFAULT has; they hold for every control.
enum GuiDefaultProperty
{
    TEXT_SIZE = 16,
    TEXT_SPACING = 17,
    LINE_COLOR = 18,
    BACKGROUND_COLOR = 19,
    TEXT_LINE_SPACING = 20,
    TEXT_ALIGNMENT_VERTICAL = 21,
    TEXT_WRAP_MODE = 22,
};

// PROGRESSBAR's own property: pixels between the border and the fill, top and bottom.
enum GuiProgressBarProperty
{
    PROGRESS_PADDING = 16,
};

enum GuiState
{
    STATE_NORMAL = 0,
    STATE_FOCUSED = 1,
    STATE_PRESSED = 2,
    STATE_DISABLED = 3,
};

enum GuiTextAlignment
{
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_CENTER = 1,
    TEXT_ALIGN_RIGHT = 2,
};

enum GuiTextAlignmentVertical
{
    TEXT_ALIGN_TOP = 0,
    TEXT_ALIGN_MIDDLE = 1,
    TEXT_ALIGN_BOTTOM = 2,
};

// Number of controls and property slots per control in the style table.
inline constexpr int kGuiControlCount = 16;
inline constexpr int kGuiPropertyCount = 24;

//------------------------------------------------------------------------------------------------------------------
// Style, state and font
//------------------------------------------------------------------------------------------------------------------

// Resets the whole style table to the default style and the font to the default font. The table loads itself on
// first use, so calling this is only needed to undo changes. The previous font is not freed: its loader owns it.
void GuiLoadStyleDefault();
// Writing a DEFAULT property below 16 also overwrites it in every other control. Out-of-range ids are ignored.
void GuiSetStyle(int control, int property, int value);
int GuiGetStyle(int control, int property); // 0 for out-of-range ids; colours as 0xRRGGBBAA

// The state every control starts from; FOCUSED or PRESSED from input only while it is NORMAL.
void GuiSetState(int state);
int GuiGetState();

// Fonts whose texture id is 0 are ignored. The font is borrowed: keep it loaded while it is set.
void GuiSetFont(Font font);
Font GuiGetFont(); // the font set, or the default font

//------------------------------------------------------------------------------------------------------------------
// Controls. Text is UTF-8, drawn in the gui font at DEFAULT's TEXT_SIZE. "#N#" at the start of a line draws icon N
// before the text (N: one to three digits); anything else is drawn as written.
//------------------------------------------------------------------------------------------------------------------

// Drawn FOCUSED while hovered and PRESSED while the left button is held over it. Returns 1 in the frame the left
// mouse button is released over it, else 0.
int GuiButton(Rectangle bounds, const char* text);
// GuiButton for a widget that asked for its icon after the text: a caption ending in " #N#" draws icon N there.
int GuiButtonIconRight(Rectangle bounds, const char* text);
// Text only, no box. Returns 0.
int GuiLabel(Rectangle bounds, const char* text);
// Fills the part of the bar that *value covers between minValue and maxValue; texts sit left and right outside the
// bar. A value above maxValue is written back as maxValue; a null value draws the middle of the range. Returns 0.
int GuiProgressBar(Rectangle bounds, const char* textLeft, const char* textRight, float* value, float minValue,
                   float maxValue);
// A bordered box with its text. Returns 0.
int GuiStatusBar(Rectangle bounds, const char* text);
