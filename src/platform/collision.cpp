// collision.cpp: point-in-rectangle tests for screen and world shapes.
#include "platform/core.h"

// Left and top edges are inside, right and bottom edges outside, so touching rectangles never both claim a point.
bool CheckCollisionPointRec(Vector2 point, Rectangle rec)
{
    return point.x >= rec.x && point.x < rec.x + rec.width && point.y >= rec.y && point.y < rec.y + rec.height;
}
