// object_outline.h: the outlines the game draws for map shape objects (rectangles, ellipses, polygons, polylines),
// turned clockwise about the object's position as the editor turns them. Tile and text objects are drawn elsewhere.
#pragma once

#include "platform/types.h"

#include <vector>

// `bounds` in world pixels; `pivot` is the object's position, `degrees` its rotation.
void DrawRectangleOutline(Rectangle bounds, Vector2 pivot, float degrees, Color color);
void DrawEllipseOutline(Rectangle bounds, Vector2 pivot, float degrees, Color color);
// `points` relative to `pivot`, the object's position; closed joins the last point to the first.
void DrawPointsOutline(const std::vector<Vector2>& points, Vector2 pivot, float degrees, Color color, bool closed);

// The axis-aligned box around `r` turned by `degrees` clockwise about `pivot`.
Rectangle TurnedBounds(Rectangle r, Vector2 pivot, float degrees);
