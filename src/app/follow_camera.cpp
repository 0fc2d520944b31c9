// follow_camera.cpp: the follow and the clamp, axis by axis.
#include "app/follow_camera.h"

#include <algorithm>

namespace
{

// The target's coordinate along one axis: the view, `view` wide around it, kept within [low, low + size].
float ClampAxis(float target, float view, float low, float size)
{
    if (size <= view) return low + 0.5f * size;
    return std::clamp(target, low + 0.5f * view, low + size - 0.5f * view);
}

} // namespace

Camera2D FollowCamera(Vector2 target, Vector2 screen, float zoom, const std::optional<Rectangle>& clamp)
{
    Camera2D camera;
    camera.offset = {screen.x * 0.5f, screen.y * 0.5f};
    camera.target = target;
    camera.rotation = 0.0f;
    camera.zoom = zoom;
    if (!clamp || zoom <= 0.0f) return camera;
    camera.target.x = ClampAxis(target.x, screen.x / zoom, clamp->x, clamp->width);
    camera.target.y = ClampAxis(target.y, screen.y / zoom, clamp->y, clamp->height);
    return camera;
}
