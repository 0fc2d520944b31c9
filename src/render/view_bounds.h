// view_bounds.h: the world rectangle a camera shows, and the overlap test both renderers cull with.
#pragma once

#include "platform/types.h"

// Same area, non-negative size: a negative width or height extends the rectangle to the left or up.
Rectangle NormalizeRectangle(Rectangle r);

// Strict on every side: rectangles that only touch along an edge do not intersect.
bool Intersects(Rectangle a, Rectangle b);

// The axis-aligned world box around what the screen shows; all four corners count, so rotation widens it.
Rectangle ComputeCameraWorldBounds(const Camera2D& camera);
