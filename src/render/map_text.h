// map_text.h: a map's text object drawn as the Tiled editor draws it: in its font family when the machine has it
// (else DejaVu Sans), bold and italic, at its pixel size, in its own colour, wrapped and aligned inside its box,
// underlined or struck out, turned with the object, cut off at the box's edges (upright text) as the editor does. tilemap_render_system.cpp queues it with the other objects.
#pragma once

#include "platform/types.h"
#include "tiled/map_runtime.h"

// `box` is the object's rectangle in world pixels; the text turns by `rotation` degrees about its top-left corner.
// `opacity` (0..1) multiplies the text colour's alpha.
void DrawMapText(const tiled::TextData& text, Rectangle box, float rotation, float opacity);
