// follow_camera.h: the camera that keeps the player at the window's centre, and, for maps that ask for it with the
// bool property "camera_clamp", inside the map's bounds.
#pragma once

#include "platform/types.h"

#include <optional>

// A camera on `target` (world pixels) at `zoom`, centred in a `screen`-sized window. With `clamp` (world pixels)
// its target moves so that no part outside the rectangle shows; along an axis where the rectangle is smaller than
// the view, the rectangle is centred instead.
Camera2D FollowCamera(Vector2 target, Vector2 screen, float zoom, const std::optional<Rectangle>& clamp);
