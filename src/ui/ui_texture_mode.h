// ui_texture_mode.h: how a widget fits its decorative texture into its rectangle (UiElement draws it).
#pragma once

enum class UiTextureMode
{
    Stretch = 0,     // fills the scaled rectangle; the alignment is ignored
    Fit = 1,         // largest uniform size inside the scaled rectangle, then aligned
    NaturalSize = 2, // source size times the content scale, then aligned; may overhang the rectangle
};
