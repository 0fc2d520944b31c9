// tile_layer_chunks.cpp: drawing a layer's chunks and copying them to the screen.
//
// A chunk shows exactly what the layer's cells show when drawn one by one, because the screen places every tile
// edge on the whole pixel nearest to where the camera puts it, and a chunk is the same picture moved by whole
// pixels: it needs every still tile's edges to fall on whole chunk pixels (they do at the game's zooms for tiles
// of whole pixels), no texel neither clear nor opaque (it would blend twice), and, for a layer drawn with some
// opacity, no two tiles covering the same pixel (the second would blend over the first, not over the ground).
// Animated cells are drawn over the chunk each frame, so no later tile may cover them. A layer that breaks one of
// these rules is drawn cell by cell, as before chunks.
// Sections: chunk pixels; building a chunk; the frame.
#include "render/tile_layer_chunks.h"

#include "platform/core.h"
#include "render/view_bounds.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr float kWholePixelSlack = 1.0f / 256.0f; // float rounding of an edge that lies on a whole pixel

//------------------------------------------------------------------------------------------------------------------
// Chunk pixels
//------------------------------------------------------------------------------------------------------------------

// A box in chunk pixels of the layer: zoom x world pixels, moved by the layer's phase.
struct PixelBox
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

PixelBox ToChunkPixels(const LayerChunks& chunks, float zoom, Rectangle world)
{
    return {zoom * world.x - chunks.phase.x, zoom * world.y - chunks.phase.y,
            zoom * (world.x + world.width) - chunks.phase.x, zoom * (world.y + world.height) - chunks.phase.y};
}

Rectangle ToWorld(const LayerChunks& chunks, float zoom, Rectangle area)
{
    return {(area.x + chunks.phase.x) / zoom, (area.y + chunks.phase.y) / zoom, area.width / zoom, area.height / zoom};
}

bool IsWhole(float value)
{
    return std::fabs(value - std::round(value)) <= kWholePixelSlack;
}

bool LiesOnWholePixels(const PixelBox& box)
{
    return IsWhole(box.left) && IsWhole(box.top) && IsWhole(box.right) && IsWhole(box.bottom);
}

struct ChunkRange
{
    std::int64_t firstX = 0;
    std::int64_t firstY = 0;
    std::int64_t lastX = -1;
    std::int64_t lastY = -1;
};

// The chunks a box of chunk pixels overlaps; none for an empty box.
ChunkRange ChunksOver(const PixelBox& box, int side)
{
    if (!(box.right > box.left) || !(box.bottom > box.top)) return {};
    const double limit = 1e12; // chunk indices of absurd views stay defined
    const auto index = [side, limit](double pixels) {
        return std::int64_t(std::clamp(std::floor(pixels / side), -limit, limit));
    };
    return {index(box.left), index(box.top), index(std::nextafter(box.right, box.left)),
            index(std::nextafter(box.bottom, box.top))};
}

PixelBox Intersection(const PixelBox& a, const PixelBox& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The chunk's square cut to the layer's picture.
Rectangle ChunkArea(const LayerChunks& chunks, std::int64_t x, std::int64_t y, int side)
{
    const float left = std::max(float(x * side), chunks.picture.x);
    const float top = std::max(float(y * side), chunks.picture.y);
    const float right = std::min(float((x + 1) * side), chunks.picture.x + chunks.picture.width);
    const float bottom = std::min(float((y + 1) * side), chunks.picture.y + chunks.picture.height);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// The layer's picture in whole chunk pixels, widened outwards.
Rectangle LayerPicture(const TileSource& source, const ChunkedLayer& layer, const LayerChunks& chunks, float zoom)
{
    const PixelBox box = ToChunkPixels(chunks, zoom, TileLayerBounds(source, layer.layer.tileLayer, layer.origin));
    const float left = std::floor(box.left);
    const float top = std::floor(box.top);
    return {left, top, std::ceil(box.right) - left, std::ceil(box.bottom) - top};
}

//------------------------------------------------------------------------------------------------------------------
// Building a chunk
//------------------------------------------------------------------------------------------------------------------

enum class BuildResult
{
    Done,
    Unfinished, // out of tiles for this frame, or out of memory
    Inexact,    // the layer breaks a rule chunks need
};

// What one step of a chunk's build works with.
struct ChunkBuilder
{
    TileChunkCache& cache;
    const TileSource& source;
    const ChunkedLayer& layer;
    LayerChunks& chunks;
    TileChunk& chunk;
    float zoom;
    int tileBudget;       // tiles this step may draw; negative: no limit
    int drawn = 0;        // tiles drawn by this step
    bool drawing = false; // inside the chunk's texture mode
    bool stopped = false;
    bool inexact = false;
};

// A box in whole pixels of the chunk's own texture, widened outwards.
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

PixelRect InChunk(const ChunkBuilder& builder, const PixelBox& box)
{
    const Rectangle& area = builder.chunk.area;
    const auto whole = [](float pixels) { // a tile of an absurd map lies far outside, never out of an int's range
        return pixels == pixels ? int(std::clamp(pixels, -1.0e9f, 1.0e9f)) : 0;
    };
    return {whole(std::floor(box.left - area.x + kWholePixelSlack)),
            whole(std::floor(box.top - area.y + kWholePixelSlack)),
            whole(std::ceil(box.right - area.x - kWholePixelSlack)),
            whole(std::ceil(box.bottom - area.y - kWholePixelSlack))};
}

bool IsOutsideChunk(const ChunkBuilder& builder, const PixelRect& rect)
{
    return rect.right <= 0 || rect.bottom <= 0 || rect.left >= int(builder.chunk.area.width) ||
           rect.top >= int(builder.chunk.area.height);
}

// An animated cell's every frame, placed: what it may cover. It must not cover another animated cell.
bool NoteAnimatedCell(ChunkBuilder& builder, tiled::TileInstance cell, std::int64_t column, std::int64_t row)
{
    const tiled::TileData* tile = builder.source.map.FindTileByGid(cell.gid);
    PixelBox reach{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const tiled::TileAnimationFrame& frame : tile->animation)
    {
        PlacedTile placed;
        if (!PlaceCellTile(builder.source, builder.layer.origin, {frame.tileId, cell.flipFlags}, column, row, placed))
            continue;
        const PixelBox box = ToChunkPixels(builder.chunks, builder.zoom, PlacedTileBounds(placed));
        reach = {std::min(reach.left, box.left), std::min(reach.top, box.top), std::max(reach.right, box.right),
                 std::max(reach.bottom, box.bottom)};
    }
    const PixelRect rect = InChunk(builder, reach);
    if (!(reach.right > reach.left) || IsOutsideChunk(builder, rect)) return true;
    ChunkBuild& build = *builder.chunk.build;
    if (build.animated.Hits(rect.left, rect.top, rect.right, rect.bottom)) return false;
    build.animated.Take(rect.left, rect.top, rect.right, rect.bottom);
    builder.chunk.animated.push_back({column, row, cell});
    return true;
}

// Whether a still tile can go into the chunk as it would be drawn on the screen; takes its pixels when it can.
bool AdmitStillTile(ChunkBuilder& builder, const PlacedTile& placed, const PixelRect& rect)
{
    if (!LiesOnWholePixels(ToChunkPixels(builder.chunks, builder.zoom, placed.destination))) return false;
    if (IsTextureTranslucent(*placed.texture)) return false;
    ChunkBuild& build = *builder.chunk.build;
    if (!builder.chunk.animated.empty() && build.animated.Hits(rect.left, rect.top, rect.right, rect.bottom))
        return false;
    if (!builder.chunks.translucent) return true;
    if (build.drawn.Hits(rect.left, rect.top, rect.right, rect.bottom)) return false;
    build.drawn.Take(rect.left, rect.top, rect.right, rect.bottom);
    return true;
}

// The chunk's texture, drawn into from here on through a camera that puts world pixels on chunk pixels.
bool BeginChunkDrawing(ChunkBuilder& builder)
{
    if (builder.drawing) return true;
    TileChunk& chunk = builder.chunk;
    if (chunk.texture.id == 0) chunk.texture = builder.cache.TakeTexture(int(chunk.area.width), int(chunk.area.height));
    if (chunk.texture.id == 0) return false;
    BeginTextureMode(chunk.texture);
    BeginMode2D({{-(chunk.area.x + builder.chunks.phase.x), -(chunk.area.y + builder.chunks.phase.y)},
                 {0.0f, 0.0f},
                 0.0f,
                 builder.zoom});
    builder.drawing = true;
    return true;
}

// Handles one cell of the chunk's walk; false stops the walk.
bool BuildCell(ChunkBuilder& builder, tiled::TileInstance cell, std::int64_t column, std::int64_t row)
{
    if (IsAnimatedTile(builder.source.map, cell.gid))
    {
        builder.inexact = !NoteAnimatedCell(builder, cell, column, row);
        return !builder.inexact;
    }
    PlacedTile placed;
    if (!PlaceCellTile(builder.source, builder.layer.origin, cell, column, row, placed)) return true;
    const PixelRect rect = InChunk(builder, ToChunkPixels(builder.chunks, builder.zoom, PlacedTileBounds(placed)));
    if (IsOutsideChunk(builder, rect)) return true;
    if (!AdmitStillTile(builder, placed, rect))
    {
        builder.inexact = true;
        return false;
    }
    if (!BeginChunkDrawing(builder))
    {
        builder.stopped = true;
        return false;
    }
    const Color tint = builder.chunks.tint;
    DrawPlacedTile(placed, {tint.r, tint.g, tint.b, 255}); // the layer's opacity applies when the chunk is copied
    ++builder.drawn;
    return builder.tileBudget < 0 || builder.drawn < builder.tileBudget;
}

// Starts the chunk's build afresh: its texture, if it keeps one, is cleared.
void StartBuild(TileChunk& chunk)
{
    chunk.build = std::make_unique<ChunkBuild>();
    chunk.animated.clear();
    const int width = int(chunk.area.width);
    const int height = int(chunk.area.height);
    chunk.build->animated.Reset(width, height);
    chunk.build->drawn.Reset(width, height);
    if (chunk.texture.id == 0) return;
    BeginTextureMode(chunk.texture);
    ClearBackground(BLANK);
    EndTextureMode();
}

BuildResult ContinueBuild(TileChunkCache& cache, const TileSource& source, const ChunkedLayer& layer,
                          LayerChunks& chunks, TileChunk& chunk, float zoom, int tileBudget)
{
    if (!chunk.build) StartBuild(chunk);
    ChunkBuilder builder{cache, source, layer, chunks, chunk, zoom, tileBudget};
    std::size_t index = 0;
    const std::size_t done = chunk.build->cellsDone;
    ForEachCellReaching(source, layer.layer.tileLayer, layer.origin, ToWorld(chunks, zoom, chunk.area),
                        [&](tiled::TileInstance cell, std::int64_t column, std::int64_t row) {
                            if (++index <= done) return true;
                            const bool goOn = BuildCell(builder, cell, column, row);
                            if (!builder.inexact && !builder.stopped) chunk.build->cellsDone = index;
                            if (!goOn && !builder.inexact) builder.stopped = true;
                            return goOn;
                        });
    if (builder.drawing) EndTextureMode();
    cache.SpendTiles(builder.drawn);
    if (builder.inexact) return BuildResult::Inexact;
    if (builder.stopped) return BuildResult::Unfinished;
    chunk.build.reset();
    chunk.ready = true;
    cache.CountBuild();
    return BuildResult::Done;
}

//------------------------------------------------------------------------------------------------------------------
// The frame
//------------------------------------------------------------------------------------------------------------------

TileChunk& ChunkAt(LayerChunks& chunks, std::int64_t x, std::int64_t y, int side)
{
    const auto [found, added] = chunks.chunks.try_emplace({x, y});
    if (added) found->second.area = ChunkArea(chunks, x, y, side);
    return found->second;
}

// Every chunk in view drawn whole; false when one cannot be (the layer is then drawn cell by cell this frame).
bool CompleteChunksInView(TileChunkCache& cache, const TileSource& source, const ChunkedLayer& layer,
                          LayerChunks& chunks, const ChunkRange& range, float zoom)
{
    for (std::int64_t y = range.firstY; y <= range.lastY; ++y)
    {
        for (std::int64_t x = range.firstX; x <= range.lastX; ++x)
        {
            TileChunk& chunk = ChunkAt(chunks, x, y, cache.ChunkSide());
            chunk.lastSeen = cache.Frame();
            if (chunk.ready || chunk.area.width <= 0.0f || chunk.area.height <= 0.0f) continue;
            const BuildResult result = ContinueBuild(cache, source, layer, chunks, chunk, zoom, -1);
            if (result == BuildResult::Inexact) cache.GiveUp(chunks);
            if (result != BuildResult::Done) return false;
        }
    }
    return true;
}

void CopyChunksInView(const LayerChunks& chunks, const ChunkRange& range, float zoom, Color tint)
{
    for (std::int64_t y = range.firstY; y <= range.lastY; ++y)
    {
        for (std::int64_t x = range.firstX; x <= range.lastX; ++x)
        {
            const TileChunk& chunk = chunks.chunks.at({x, y});
            if (chunk.texture.id == 0) continue;
            const Rectangle world = ToWorld(chunks, zoom, chunk.area);
            DrawTextureUnscaled(chunk.texture.texture, {world.x, world.y}, {255, 255, 255, tint.a});
        }
    }
}

// The animated cells the chunks in view hold, each once, in the editor's order for an orthogonal map (they never
// overlap, so any order shows the same).
void DrawAnimatedCells(const TileSource& source, const ChunkedLayer& layer, const LayerChunks& chunks,
                       const ChunkRange& range, Rectangle cameraBounds)
{
    std::vector<AnimatedCell> cells;
    for (std::int64_t y = range.firstY; y <= range.lastY; ++y)
        for (std::int64_t x = range.firstX; x <= range.lastX; ++x)
        {
            const std::vector<AnimatedCell>& held = chunks.chunks.at({x, y}).animated;
            cells.insert(cells.end(), held.begin(), held.end());
        }
    if (cells.empty()) return;
    const auto place = [](const AnimatedCell& a) { return std::pair{a.row, a.column}; };
    std::sort(cells.begin(), cells.end(),
              [&](const AnimatedCell& a, const AnimatedCell& b) { return place(a) < place(b); });
    cells.erase(std::unique(cells.begin(), cells.end(),
                            [&](const AnimatedCell& a, const AnimatedCell& b) { return place(a) == place(b); }),
                cells.end());
    for (const AnimatedCell& animated : cells)
    {
        PlacedTile placed;
        if (!PlaceCellTile(source, layer.origin, animated.cell, animated.column, animated.row, placed)) continue;
        if (Intersects(PlacedTileBounds(placed), cameraBounds)) DrawPlacedTile(placed, layer.tint);
    }
}

// How far a chunk lies outside the view, in chunk pixels along its longer axis: the view reaches the nearest first.
float DistanceFromView(const TileChunk& chunk, const PixelBox& view)
{
    const Rectangle& a = chunk.area;
    const float dx = std::max({view.left - (a.x + a.width), a.x - view.right, 0.0f});
    const float dy = std::max({view.top - (a.y + a.height), a.y - view.bottom, 0.0f});
    return std::max(dx, dy);
}

// Chunks around the view, those the view comes to first first, drawn a few tiles a frame, so they are whole before
// they come into view.
void BuildChunksNearView(TileChunkCache& cache, const TileSource& source, const ChunkedLayer& layer,
                         LayerChunks& chunks, const ChunkRange& view, const PixelBox& viewPixels, float zoom)
{
    const ChunkRange near{view.firstX - 1, view.firstY - 1, view.lastX + 1, view.lastY + 1};
    const PixelBox picture{chunks.picture.x, chunks.picture.y, chunks.picture.x + chunks.picture.width,
                           chunks.picture.y + chunks.picture.height};
    const ChunkRange shown = ChunksOver(picture, cache.ChunkSide());
    std::vector<std::pair<std::int64_t, std::int64_t>> waiting;
    for (std::int64_t y = std::max(near.firstY, shown.firstY); y <= std::min(near.lastY, shown.lastY); ++y)
    {
        for (std::int64_t x = std::max(near.firstX, shown.firstX); x <= std::min(near.lastX, shown.lastX); ++x)
        {
            TileChunk& chunk = ChunkAt(chunks, x, y, cache.ChunkSide());
            // Kept over chunks further away, yet given up before any chunk in view.
            chunk.lastSeen = std::max(chunk.lastSeen, cache.Frame() - 1);
            if (!chunk.ready && chunk.area.width > 0.0f && chunk.area.height > 0.0f) waiting.emplace_back(x, y);
        }
    }
    const auto distance = [&](const std::pair<std::int64_t, std::int64_t>& key) {
        return DistanceFromView(chunks.chunks.at(key), viewPixels);
    };
    std::stable_sort(waiting.begin(), waiting.end(),
                     [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    for (const auto& [x, y] : waiting)
    {
        if (cache.TilesLeftToBuild() <= 0 || !chunks.exact) return;
        TileChunk& chunk = chunks.chunks.at({x, y});
        if (ContinueBuild(cache, source, layer, chunks, chunk, zoom, cache.TilesLeftToBuild()) == BuildResult::Inexact)
            cache.GiveUp(chunks);
    }
}

} // namespace

bool DrawTileLayerChunks(TileChunkCache& cache, const TileSource& source, const ChunkedLayer& layer,
                         const Camera2D& camera, Rectangle cameraBounds)
{
    const float zoom = camera.zoom;
    if (camera.rotation != 0.0f || !(zoom > 0.0f) || !std::isfinite(zoom)) return false;
    LayerChunks& chunks = cache.Layer(layer.layer, layer.origin, layer.tint, zoom);
    if (!chunks.exact) return false;
    chunks.translucent = layer.tint.a < 255;
    if (chunks.chunks.empty()) chunks.picture = LayerPicture(source, layer, chunks, zoom);
    const PixelBox picture{chunks.picture.x, chunks.picture.y, chunks.picture.x + chunks.picture.width,
                           chunks.picture.y + chunks.picture.height};
    const PixelBox view = ToChunkPixels(chunks, zoom, cameraBounds);
    const ChunkRange range = ChunksOver(Intersection(view, picture), cache.ChunkSide());
    if (!CompleteChunksInView(cache, source, layer, chunks, range, zoom)) return false;
    CopyChunksInView(chunks, range, zoom, layer.tint);
    DrawAnimatedCells(source, layer, chunks, range, cameraBounds);
    BuildChunksNearView(cache, source, layer, chunks, range, view, zoom);
    return true;
}
