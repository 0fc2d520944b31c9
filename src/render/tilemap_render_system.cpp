// tilemap_render_system.cpp: the tile-map passes called by RendererSystem.
#include "render/tilemap_render_system.h"

// Maps are drawn here once the tile-map renderer lands (branch tiled-render); until then the passes draw nothing.
void TilemapRenderSystem(ecs::Registry&, const Camera2D&, TilemapRenderPass, RenderQueue&)
{
}
