// draw_batch.cpp: carrying out a batch. Fills go as one SDL_RenderFillRectsF call, which draws what one
// SDL_RenderFillRectF call per fill draws. A GPU renderer gets one SDL_RenderGeometry call whose vertices are exactly
// those SDL builds for each copy (same corners, texel coordinates and triangle order), so the pixels do not change.
// The software renderer gets the same copies one by one: it would split the geometry into copies itself, and on the
// way truncate texel edges and lose the per-copy choice of skipping blending.
#include "platform/draw_batch.h"

#include "platform/sdl_context.h"

#include <utility>

namespace platform_detail
{

namespace
{

constexpr int kQuadIndices[] = {0, 1, 2, 0, 2, 3}; // SDL's own order for a rectangle's two triangles

SDL_Vertex MakeVertex(float x, float y, SDL_Color color, float u, float v)
{
    return {{x, y}, color, {u, v}};
}

// The texels a copy reads are its source cut to the texture, as SDL_RenderCopy cuts them, and a mirrored copy swaps
// the corners, not the texel coordinates, as SDL_RenderCopyExF does.
void AppendQuadGeometry(QuadBatch& batch, const BatchedQuad& quad, int textureWidth, int textureHeight)
{
    const SDL_Rect whole{0, 0, textureWidth, textureHeight};
    SDL_Rect source{};
    if (!SDL_IntersectRect(&quad.source, &whole, &source)) return;
    const SDL_Color color{quad.tint.r, quad.tint.g, quad.tint.b, quad.tint.a};
    const float minU = float(source.x) / float(textureWidth);
    const float minV = float(source.y) / float(textureHeight);
    const float maxU = float(source.x + source.w) / float(textureWidth);
    const float maxV = float(source.y + source.h) / float(textureHeight);
    const SDL_FRect& t = quad.target;
    float left = t.x;
    float right = t.x + t.w;
    float top = t.y;
    float bottom = t.y + t.h;
    if ((quad.flip & SDL_FLIP_HORIZONTAL) != 0) std::swap(left, right);
    if ((quad.flip & SDL_FLIP_VERTICAL) != 0) std::swap(top, bottom);
    const int first = int(batch.vertices.size());
    batch.vertices.push_back(MakeVertex(left, top, color, minU, minV));
    batch.vertices.push_back(MakeVertex(right, top, color, maxU, minV));
    batch.vertices.push_back(MakeVertex(right, bottom, color, maxU, maxV));
    batch.vertices.push_back(MakeVertex(left, bottom, color, minU, maxV));
    for (const int index : kQuadIndices) batch.indices.push_back(first + index);
}

void DrawAsGeometry(const Context& context, QuadBatch& batch)
{
    int width = 0;
    int height = 0;
    if (SDL_QueryTexture(batch.texture, nullptr, nullptr, &width, &height) != 0 || width <= 0 || height <= 0) return;
    batch.vertices.clear();
    batch.indices.clear();
    for (const BatchedQuad& quad : batch.quads) AppendQuadGeometry(batch, quad, width, height);
    SDL_SetTextureBlendMode(batch.texture, batch.blend);
    SDL_RenderGeometry(context.renderer, batch.texture, batch.vertices.data(), int(batch.vertices.size()),
                       batch.indices.data(), int(batch.indices.size()));
}

void DrawAsCopies(const Context& context, const QuadBatch& batch)
{
    SDL_SetTextureBlendMode(batch.texture, batch.blend);
    for (const BatchedQuad& quad : batch.quads)
    {
        SDL_SetTextureColorMod(batch.texture, quad.tint.r, quad.tint.g, quad.tint.b);
        SDL_SetTextureAlphaMod(batch.texture, quad.tint.a);
        SDL_RenderCopyExF(context.renderer, batch.texture, &quad.source, &quad.target, 0.0, nullptr, quad.flip);
    }
}

void FlushQuads(Context& context)
{
    QuadBatch& batch = context.pending.quads;
    if (batch.texture == nullptr) return;
    if (!batch.quads.empty())
    {
        if (context.softwareRenderer)
            DrawAsCopies(context, batch);
        else
            DrawAsGeometry(context, batch);
        CountDrawCall(context);
    }
    batch.quads.clear();
    batch.texture = nullptr;
}

void FlushFills(Context& context)
{
    FillBatch& batch = context.pending.fills;
    if (batch.rects.empty()) return;
    SDL_SetRenderDrawColor(context.renderer, batch.color.r, batch.color.g, batch.color.b, batch.color.a);
    SDL_RenderFillRectsF(context.renderer, batch.rects.data(), int(batch.rects.size()));
    CountDrawCall(context);
    batch.rects.clear();
}

} // namespace

void QueueQuad(Context& context, SDL_Texture* texture, SDL_BlendMode blend, const BatchedQuad& quad)
{
    QuadBatch& batch = context.pending.quads;
    if (batch.texture != texture || batch.blend != blend)
    {
        FlushPendingDraws(context);
        batch.texture = texture;
        batch.blend = blend;
    }
    batch.quads.push_back(quad);
}

void QueueFill(Context& context, const SDL_FRect& rect, Color color)
{
    FillBatch& batch = context.pending.fills;
    if (batch.rects.empty() || !(batch.color == color))
    {
        FlushPendingDraws(context);
        batch.color = color;
    }
    batch.rects.push_back(rect);
}

void FlushPendingDraws(Context& context)
{
    if (context.renderer == nullptr) return;
    FlushQuads(context);
    FlushFills(context);
}

void DiscardPendingDraws(Context& context)
{
    context.pending.quads.quads.clear();
    context.pending.quads.texture = nullptr;
    context.pending.fills.rects.clear();
}

} // namespace platform_detail
