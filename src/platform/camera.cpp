// camera.cpp: the 2D camera: world point `target` lands on screen point `offset`, zoomed and rotated around it.
// screen = offset + R(rotation) * zoom * (world - target); positive rotation turns the world clockwise on screen.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <cmath>
#include <numbers>

using namespace platform_detail;

namespace
{

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

} // namespace

void BeginMode2D(Camera2D camera)
{
    CameraState& state = GetContext().camera;
    const float radians = camera.rotation * kRadiansPerDegree;
    state.active = true;
    state.camera = camera;
    state.cosZoom = std::cos(radians) * camera.zoom;
    state.sinZoom = std::sin(radians) * camera.zoom;
}

void EndMode2D()
{
    GetContext().camera.active = false;
}

Vector2 GetWorldToScreen2D(Vector2 position, Camera2D camera)
{
    const float radians = camera.rotation * kRadiansPerDegree;
    const CameraState state{true, camera, std::cos(radians) * camera.zoom, std::sin(radians) * camera.zoom};
    return ToScreen(state, position);
}

// The inverse transform; a zoom of 0 has none and gives non-finite values, as the matrix inverse would.
Vector2 GetScreenToWorld2D(Vector2 position, Camera2D camera)
{
    const float radians = camera.rotation * kRadiansPerDegree;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float dx = (position.x - camera.offset.x) / camera.zoom;
    const float dy = (position.y - camera.offset.y) / camera.zoom;
    return {camera.target.x + cosine * dx + sine * dy, camera.target.y - sine * dx + cosine * dy};
}
