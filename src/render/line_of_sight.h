// line_of_sight.h: what the player sees on a map whose bool property "line_of_sight" is true. From the player's
// centre, the cells whose tiles block vision ("blocks_vision") hide what lies behind them: the visibility polygon
// is computed from the blocking cells' outlines in view (every orientation), the rest of the view is darkened by
// the map's "shadow_color" (60% black by default), and whatever lies wholly in shadow is not drawn.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

#include <vector>

// One edge of a blocking cell, world pixels, ordered so the open side lies to its left on screen.
struct VisionSegment
{
    Vector2 a;
    Vector2 b;
};

// The player's view of one frame; inactive (nothing hidden, nothing drawn) without a line_of_sight map.
struct Visibility
{
    bool active = false;
    Vector2 eye{0.0f, 0.0f};      // world pixels
    Rectangle view{0, 0, 0, 0};   // world pixels: what the shadow covers
    std::vector<Vector2> polygon; // world pixels, around the eye by angle: the edge of what it sees
    Color shadow{0, 0, 0, 153};
};

// The edges of every blocking cell (of the visible tile layers of each loaded map with "line_of_sight") near
// `view`, world pixels, with the edges two blocking cells share and those facing away from `eye` left out.
std::vector<VisionSegment> CollectVisionBlockers(const ecs::Registry& registry, Rectangle view, Vector2 eye);

// The region seen from `eye` inside `view` past `blockers`, as its outline sorted by angle around the eye.
std::vector<Vector2> ComputeVisibilityPolygon(Vector2 eye, Rectangle view, const std::vector<VisionSegment>& blockers);

// The player's visibility in `view` (world pixels); inactive without a player or a map with "line_of_sight".
Visibility ComputePlayerVisibility(const ecs::Registry& registry, Rectangle view);

// Whether the box (world pixels) lies wholly in shadow; never while inactive.
bool IsHidden(const Visibility& visibility, Rectangle box);

// Darkens what the eye cannot see, in bands one screen pixel high at the camera's `zoom`; draw inside the world
// camera, after the world.
void DrawShadow(const Visibility& visibility, float zoom);
