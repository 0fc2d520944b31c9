// tilemap_render_system.h: draws the tile maps of all map entities for one pass of the frame.
// Tile and image layers are drawn at once; object-layer objects go into the render queue to sort with sprites.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"
#include "render/render_queue.h"

#include <cstdint>

// Draws and queues everything of `pass` for every map entity. Call inside BeginMode2D with the same camera;
// the caller flushes the appended items. Still tile layers are copied from chunk textures kept on the map entity
// (tile_chunk_cache.h, added on first drawing); other layers visit only the cells whose tile can reach the view.
void TilemapRenderSystem(ecs::Registry& registry, const Camera2D& camera, TilemapRenderPass pass, RenderQueue& queue);

namespace tilemap_render_system_detail
{

// How tile layers are drawn. All three give the same picture; the last two exist to prove that.
enum class TileDrawing
{
    Chunks,   // still layers through their chunks, the rest as InView
    InView,   // cell by cell, only cells whose tile can reach the camera bounds
    AllCells, // cell by cell, every cell, each culled on its own
};

// Where layers with a parallax factor other than 1 sit.
enum class ParallaxMode
{
    FollowCamera, // the game: shifted by (1 - factor) x (view centre - the map's parallax origin)
    Still,        // the editor's exported image: where the map file puts them
};

// The system with its choices open: how tile layers are drawn, the animation clock in whole milliseconds (the
// system itself reads GetTime) and the parallax.
void RenderTilemaps(ecs::Registry& registry, const Camera2D& camera, TilemapRenderPass pass, RenderQueue& queue,
                    TileDrawing drawing, std::uint32_t clockMs, ParallaxMode parallax = ParallaxMode::FollowCamera);

// The clock TilemapRenderSystem animates tiles with: GetTime in whole milliseconds, wrapped to 32 bits.
std::uint32_t AnimationClockMs();

} // namespace tilemap_render_system_detail
