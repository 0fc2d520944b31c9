// draw_batch.h: upright textured quads drawn one after another from one texture, upright fills drawn one after another
// in one colour, and untextured triangles (circles, turned fills, thick lines) drawn one after another reach the
// renderer together, as one draw each. Anything else drawn first flushes what is waiting, so the order of drawing
// never changes. Private to src/platform.
#pragma once

#include "platform/types.h"

#include <SDL.h>
#include <vector>

namespace platform_detail
{

struct Context;

// One upright quad: texels to whole screen pixels, mirrored by `flip`.
struct BatchedQuad
{
    SDL_Rect source{};  // texels, inside the texture
    SDL_FRect target{}; // screen pixels, whole
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Color tint{255, 255, 255, 255};
};

struct QuadBatch
{
    SDL_Texture* texture = nullptr; // null: nothing waits
    unsigned int textureId = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<BatchedQuad> quads;
    std::vector<SDL_Vertex> vertices; // kept between flushes, so a frame allocates nothing
    std::vector<int> indices;
};

struct FillBatch
{
    Color color{};
    std::vector<SDL_FRect> rects; // empty: nothing waits
};

struct ShapeBatch
{
    std::vector<SDL_Vertex> vertices; // empty: nothing waits
    std::vector<int> indices;
};

// At most one of them holds anything: each flushes the others before it takes a draw.
struct PendingDraws
{
    QuadBatch quads;
    FillBatch fills;
    ShapeBatch shapes;
};

// Adds a quad to the batch, first drawing what waits when it uses another texture, blend mode or kind of draw.
void QueueQuad(Context& context, unsigned int textureId, SDL_Texture* texture, SDL_BlendMode blend,
               const BatchedQuad& quad);
// Adds an upright fill (screen pixels, as the renderer takes them) to the batch, first drawing what waits when it
// is another colour or kind of draw.
void QueueFill(Context& context, const SDL_FRect& rect, Color color);
// Adds untextured triangles (screen pixels; indices count from the first of `vertices`) to the batch.
void QueueShape(Context& context, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount);
// Draws whatever waits; called before anything else reaches the renderer, and before the frame is shown or read.
void FlushPendingDraws(Context& context);
// Forgets what waits without drawing it (the renderer is going away).
void DiscardPendingDraws(Context& context);

} // namespace platform_detail
