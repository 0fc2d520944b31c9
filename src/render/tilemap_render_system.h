// tilemap_render_system.h: draws the tile maps of all map entities for one pass of the frame.
// Tile and image layers are drawn at once; object-layer objects go into the render queue to sort with sprites.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"
#include "render/render_queue.h"

// Draws and queues everything of `pass` for every map entity. Call inside BeginMode2D with the same camera;
// the caller flushes the appended items.
void TilemapRenderSystem(ecs::Registry& registry, const Camera2D& camera, TilemapRenderPass pass, RenderQueue& queue);
