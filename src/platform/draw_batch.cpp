// draw_batch.cpp: carrying out a batch. Fills go as one SDL_RenderFillRectsF call, which draws what one
// SDL_RenderFillRectF call per fill draws. A GPU renderer gets one SDL_RenderGeometry call whose vertices are exactly
// those SDL builds for each copy (same corners, texel coordinates and triangle order), so the pixels do not change.
// The software renderer gets the same copies one by one: it would split the geometry into copies itself, and on the
// way truncate texel edges and lose the per-copy choice of skipping blending.
#include "platform/draw_batch.h"

#include "platform/sdl_context.h"

#include <algorithm>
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

constexpr int kSplitCopyArea = 128 * 128; // texels below which a copy goes whole: splitting costs more than it saves

bool GoesByBlocks(const BatchedQuad& quad, const TextureOpacity* opacity)
{
    return opacity != nullptr && !opacity->blocks.empty() && quad.flip == SDL_FLIP_NONE &&
           quad.source.w * quad.source.h >= kSplitCopyArea && float(quad.source.w) == quad.target.w &&
           float(quad.source.h) == quad.target.h;
}

BlockOpacity BlockUnder(const TextureOpacity& opacity, int x, int y)
{
    return BlockAt(opacity, x / kOpacityBlockSide, y / kOpacityBlockSide);
}

// The quad cut into runs of whole blocks of one kind, each row of blocks from left to right (the quad's edges cut
// the outer blocks): the clear runs left out, the opaque ones apart from the rest. Blending is skipped only for an
// untinted copy.
struct BlockRuns
{
    std::vector<BatchedQuad> opaque;
    std::vector<BatchedQuad> blended;
};

void AddRun(BlockRuns& runs, const BatchedQuad& quad, SDL_Rect run, bool blended)
{
    const BatchedQuad part{{quad.source.x + run.x, quad.source.y + run.y, run.w, run.h},
                           {quad.target.x + float(run.x), quad.target.y + float(run.y), float(run.w), float(run.h)},
                           SDL_FLIP_NONE,
                           quad.tint};
    (blended ? runs.blended : runs.opaque).push_back(part);
}

void SplitByBlocks(const BatchedQuad& quad, const TextureOpacity& opacity, BlockRuns& runs)
{
    const bool untinted = quad.tint.r == 255 && quad.tint.g == 255 && quad.tint.b == 255 && quad.tint.a == 255;
    const SDL_Rect& s = quad.source;
    for (int y = 0; y < s.h;)
    {
        const int rowHeight = std::min(kOpacityBlockSide - (s.y + y) % kOpacityBlockSide, s.h - y);
        for (int x = 0; x < s.w;)
        {
            const BlockOpacity kind = BlockUnder(opacity, s.x + x, s.y + y);
            int end = x;
            while (end < s.w && BlockUnder(opacity, s.x + end, s.y + y) == kind)
                end += kOpacityBlockSide - (s.x + end) % kOpacityBlockSide;
            end = std::min(end, s.w);
            if (kind != BlockOpacity::Clear)
                AddRun(runs, quad, {x, y, end - x, rowHeight}, kind == BlockOpacity::Mixed || !untinted);
            x = end;
        }
        y += rowHeight;
    }
}

void DrawGeometry(const Context& context, QuadBatch& batch, const std::vector<BatchedQuad>& quads, SDL_BlendMode blend)
{
    int width = 0;
    int height = 0;
    if (quads.empty() || SDL_QueryTexture(batch.texture, nullptr, nullptr, &width, &height) != 0) return;
    batch.vertices.clear();
    batch.indices.clear();
    for (const BatchedQuad& quad : quads) AppendQuadGeometry(batch, quad, width, height);
    SDL_SetTextureBlendMode(batch.texture, blend);
    SDL_RenderGeometry(context.renderer, batch.texture, batch.vertices.data(), int(batch.vertices.size()),
                       batch.indices.data(), int(batch.indices.size()));
}

void DrawCopies(const Context& context, SDL_Texture* texture, const std::vector<BatchedQuad>& quads,
                SDL_BlendMode blend)
{
    SDL_SetTextureBlendMode(texture, blend);
    for (const BatchedQuad& quad : quads)
    {
        SDL_SetTextureColorMod(texture, quad.tint.r, quad.tint.g, quad.tint.b);
        SDL_SetTextureAlphaMod(texture, quad.tint.a);
        SDL_RenderCopyExF(context.renderer, texture, &quad.source, &quad.target, 0.0, nullptr, quad.flip);
    }
}

// Quads in one blend mode: one geometry call on a GPU renderer, copies one by one on the software renderer.
void DrawQuads(const Context& context, QuadBatch& batch, const std::vector<BatchedQuad>& quads, SDL_BlendMode blend)
{
    if (context.softwareRenderer)
        DrawCopies(context, batch.texture, quads, blend);
    else
        DrawGeometry(context, batch, quads, blend);
}

// In order; a large copy at the texture's own size (a chunk of map tiles) goes by blocks, after what came before it.
// Its opaque and blended runs never overlap, so they may go apart.
void DrawBatch(const Context& context, QuadBatch& batch)
{
    const TextureSlot* slot = FindTextureSlot(batch.textureId);
    const TextureOpacity* opacity = slot != nullptr && !slot->opacityStale ? &slot->opacity : nullptr;
    std::vector<BatchedQuad> waiting;
    BlockRuns runs;
    for (const BatchedQuad& quad : batch.quads)
    {
        if (!GoesByBlocks(quad, opacity))
        {
            waiting.push_back(quad);
            continue;
        }
        DrawQuads(context, batch, waiting, batch.blend);
        waiting.clear();
        runs = {};
        SplitByBlocks(quad, *opacity, runs);
        DrawQuads(context, batch, runs.opaque, SDL_BLENDMODE_NONE);
        DrawQuads(context, batch, runs.blended, SDL_BLENDMODE_BLEND);
    }
    DrawQuads(context, batch, waiting, batch.blend);
}

void FlushQuads(Context& context)
{
    QuadBatch& batch = context.pending.quads;
    if (batch.texture == nullptr) return;
    if (!batch.quads.empty())
    {
        DrawBatch(context, batch);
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

// Each triangle goes to the renderer as it would alone: the software renderer only merges two triangles that make
// an upright rectangle, which a shape's triangles never do with another shape's.
void FlushShapes(Context& context)
{
    ShapeBatch& batch = context.pending.shapes;
    if (batch.vertices.empty()) return;
    SDL_RenderGeometry(context.renderer, nullptr, batch.vertices.data(), int(batch.vertices.size()),
                       batch.indices.data(), int(batch.indices.size()));
    CountDrawCall(context);
    batch.vertices.clear();
    batch.indices.clear();
}

} // namespace

void QueueQuad(Context& context, unsigned int textureId, SDL_Texture* texture, SDL_BlendMode blend,
               const BatchedQuad& quad)
{
    QuadBatch& batch = context.pending.quads;
    if (batch.texture != texture || batch.blend != blend)
    {
        FlushPendingDraws(context);
        batch.texture = texture;
        batch.textureId = textureId;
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

void QueueShape(Context& context, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount)
{
    ShapeBatch& batch = context.pending.shapes;
    if (batch.vertices.empty()) FlushPendingDraws(context);
    const int first = int(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), vertices, vertices + vertexCount);
    for (int i = 0; i < indexCount; ++i) batch.indices.push_back(first + indices[i]);
}

void FlushPendingDraws(Context& context)
{
    if (context.renderer == nullptr) return;
    FlushQuads(context);
    FlushFills(context);
    FlushShapes(context);
}

void DiscardPendingDraws(Context& context)
{
    context.pending.quads.quads.clear();
    context.pending.quads.texture = nullptr;
    context.pending.fills.rects.clear();
    context.pending.shapes.vertices.clear();
    context.pending.shapes.indices.clear();
}

} // namespace platform_detail
