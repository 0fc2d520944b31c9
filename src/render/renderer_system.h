// renderer_system.h: draws the world view of one frame: the tile-map passes, the sorted sprites and objects,
// and optionally the collider outlines. The screen-space overlay (text, UI) is drawn by the caller afterwards.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"
#include "render/tilemap_render_system.h"

#include <cstdint>

// Clears to the map's background colour (white without one) and draws the world through `camera`; call between
// BeginDrawing and EndDrawing. `debugColliders` outlines every box collider in view of an entity that has a sprite, and
// of the tile maps.
void RendererSystem(ecs::Registry& registry, const Camera2D& camera, bool debugColliders);

// The same through a camera with world pixel (0, 0) at the screen's top-left corner and zoom 1.
void RendererSystem(ecs::Registry& registry, bool debugColliders);

namespace renderer_system_detail
{

// RendererSystem with the tile animation clock given in whole milliseconds, so a still picture shows a chosen moment,
// the parallax chosen (a still picture of the whole map leaves every layer where the editor's export puts it) and how
// tile layers are drawn.
void RenderWorld(
    ecs::Registry& registry, const Camera2D& camera, bool debugColliders, std::uint32_t clockMs,
    tilemap_render_system_detail::ParallaxMode parallax = tilemap_render_system_detail::ParallaxMode::FollowCamera,
    tilemap_render_system_detail::TileDrawing tiles = tilemap_render_system_detail::TileDrawing::Chunks);

} // namespace renderer_system_detail
