// tile_layer_chunks.h: a tile layer drawn through its chunks: the chunks in view are drawn whole into their
// textures when they are not yet (those near the view a few cells a frame, before they come into it), copied to the
// screen unscaled, and the layer's animated cells drawn over them. Chunks show exactly what drawing the layer cell
// by cell shows, or the layer is not drawn through them: see tile_layer_chunks.cpp for what that asks of a layer.
#pragma once

#include "platform/types.h"
#include "render/tile_chunk_cache.h"
#include "render/tile_layer_draw.h"

// A tile layer as the tile-map renderer draws it this frame.
struct ChunkedLayer
{
    const tiled::LayerData& layer;
    Vector2 origin; // world pixels of the layer's top-left corner
    Color tint;     // with the layer's opacity in its alpha
};

// Draws the layer through its chunks; false when it must be drawn cell by cell instead (nothing drawn then).
// `cameraBounds` is the world box the camera shows.
bool DrawTileLayerChunks(TileChunkCache& cache, const TileSource& source, const ChunkedLayer& layer,
                         const Camera2D& camera, Rectangle cameraBounds);
