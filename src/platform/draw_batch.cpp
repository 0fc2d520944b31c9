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

constexpr int kSplitCopyArea = 128 * 128; // texels below which a copy goes whole: splitting costs more than it saves

bool GoesByBlocks(const BatchedQuad& quad, const TextureOpacity* opacity)
{
    return opacity != nullptr && !opacity->blocks.empty() && quad.flip == SDL_FLIP_NONE &&
           quad.source.w * quad.source.h >= kSplitCopyArea && float(quad.source.w) == quad.target.w &&
           float(quad.source.h) == quad.target.h;
}

// One run of blocks of one kind along a block row, copied at its place.
void CopyRun(const Context& context, SDL_Texture* texture, const BatchedQuad& quad, SDL_Rect run, bool blended)
{
    const SDL_Rect source{quad.source.x + run.x, quad.source.y + run.y, run.w, run.h};
    const SDL_FRect target{quad.target.x + float(run.x), quad.target.y + float(run.y), float(run.w), float(run.h)};
    SDL_SetTextureBlendMode(texture, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(context.renderer, texture, &source, &target);
}

// Whether the texel block under (x, y) of the quad's source may be left out (Clear) or copied unblended (Opaque).
BlockOpacity BlockUnder(const TextureOpacity& opacity, int x, int y)
{
    return BlockAt(opacity, x / kOpacityBlockSide, y / kOpacityBlockSide);
}

// The copy in runs of whole blocks of one kind, each row of blocks from left to right; the quad's edges cut the
// outer blocks. Blending is skipped only for an opaque, untinted copy.
void CopyByBlocks(const Context& context, SDL_Texture* texture, const BatchedQuad& quad, const TextureOpacity& opacity)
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
                CopyRun(context, texture, quad, {x, y, end - x, rowHeight}, kind == BlockOpacity::Mixed || !untinted);
            x = end;
        }
        y += rowHeight;
    }
}

void DrawAsCopies(const Context& context, const QuadBatch& batch)
{
    const TextureSlot* slot = FindTextureSlot(batch.textureId);
    const TextureOpacity* opacity = slot != nullptr ? &slot->opacity : nullptr;
    for (const BatchedQuad& quad : batch.quads)
    {
        SDL_SetTextureColorMod(batch.texture, quad.tint.r, quad.tint.g, quad.tint.b);
        SDL_SetTextureAlphaMod(batch.texture, quad.tint.a);
        if (GoesByBlocks(quad, opacity))
        {
            CopyByBlocks(context, batch.texture, quad, *opacity);
            continue;
        }
        SDL_SetTextureBlendMode(batch.texture, batch.blend);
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
