// tile_chunk_cache.cpp: keeping chunks between frames, forgetting them when their picture changes, and the memory
// bound, least recently seen out.
#include "render/tile_chunk_cache.h"

#include "ecs/components.h"
#include "platform/core.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBitsPerWord = 64;

// Four bytes per pixel, the same count TakeTexture adds, so releasing a texture takes back exactly
// what taking it added to `bytes`.
std::size_t TextureBytes(const RenderTexture2D& texture)
{
    return std::size_t(texture.texture.width) * std::size_t(texture.texture.height) * 4u;
}

// Any difference here makes BeginDrawing forget every chunk, because MarkCellStale places a cell's
// tile from these fields and old chunk areas would no longer match.
bool SameGrid(const tiled::MapProjection& a, const tiled::MapProjection& b)
{
    return a.orientation == b.orientation && a.renderOrder == b.renderOrder && a.tileWidth == b.tileWidth &&
           a.tileHeight == b.tileHeight && a.staggerX == b.staggerX && a.staggerEven == b.staggerEven &&
           a.sideLengthX == b.sideLengthX && a.sideLengthY == b.sideLengthY;
}

bool SameReach(const tiled::AnchorReach& a, const tiled::AnchorReach& b)
{
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// The chunk keeps its map entry, and its texture unless the caller released it first; only
// `ready`, the build progress and the animated cells go.
void ForgetChunk(TileChunk& chunk)
{
    chunk.ready = false;
    chunk.build.reset();
    chunk.animated.clear();
}

} // namespace

//------------------------------------------------------------------------------------------------------------------
// Coverage mask
//------------------------------------------------------------------------------------------------------------------

void CoverageMask::Reset(int maskWidth, int maskHeight)
{
    // Negative sizes become 0 and give an empty mask. Each row is padded to whole 64-bit words,
    // e.g. 100 x 3 gives 2 words a row, 6 words in all.
    width = std::max(maskWidth, 0);
    height = std::max(maskHeight, 0);
    bits.assign(std::size_t((width + kBitsPerWord - 1) / kBitsPerWord) * std::size_t(height), 0);
}

bool CoverageMask::Hits(int left, int top, int right, int bottom) const
{
    // Right and bottom are exclusive; after clipping, an empty or inverted rectangle runs no loop
    // and reports false.
    left = std::max(left, 0), top = std::max(top, 0), right = std::min(right, width), bottom = std::min(bottom, height);
    const std::size_t words = std::size_t((width + kBitsPerWord - 1) / kBitsPerWord);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if ((bits[std::size_t(y) * words + std::size_t(x / kBitsPerWord)] >> (x % kBitsPerWord) & 1u) != 0)
                return true;
    return false;
}

void CoverageMask::Take(int left, int top, int right, int bottom)
{
    // Clipped like Hits, so a rectangle hanging off the mask takes only its part inside.
    left = std::max(left, 0), top = std::max(top, 0), right = std::min(right, width), bottom = std::min(bottom, height);
    const std::size_t words = std::size_t((width + kBitsPerWord - 1) / kBitsPerWord);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            bits[std::size_t(y) * words + std::size_t(x / kBitsPerWord)] |= std::uint64_t{1} << (x % kBitsPerWord);
}

//------------------------------------------------------------------------------------------------------------------
// The cache
//------------------------------------------------------------------------------------------------------------------

TileChunkCache::~TileChunkCache()
{
    // Releases every texture so the cache leaves no render texture loaded behind it.
    ForgetAll();
}

void TileChunkCache::BeginDrawing(const std::shared_ptr<tiled::MapRuntime>& drawn, float drawnZoom, bool newFrame,
                                  const tiled::MapProjection& grid, tiled::AnchorReach tileReach)
{
    // A map freed and another made at its address is still another map: the weak pointer has expired.
    const bool otherMap = map.expired() || map.lock() != drawn || mapSeen != drawn.get();
    // A different reach also changes which chunks a cell's tile can touch.
    const bool regridded = !SameGrid(projection, grid) || !SameReach(reach, tileReach);
    // The window size is checked only on a frame's first drawing, so a second pass in the same
    // frame does not throw away chunks the first pass just built.
    if (otherMap || regridded || drawnZoom != zoom || (newFrame && IsWindowResized())) ForgetAll();
    map = drawn;
    mapSeen = drawn.get();
    zoom = drawnZoom;
    projection = grid;
    reach = tileReach;
    // Later drawings of the same frame share its frame number and what is left of its tile budget.
    if (!newFrame) return;
    ++frame;
    tilesLeft = kChunkTilesPerFrame;
}

std::uint64_t TileChunkCache::Frame() const
{
    return frame;
}

int TileChunkCache::ChunkSide() const
{
    return chunkSide;
}

int TileChunkCache::TilesLeftToBuild() const
{
    return tilesLeft;
}

void TileChunkCache::SpendTiles(int tiles)
{
    // Nothing clamps the budget, so it can go below zero.
    tilesLeft -= tiles;
}

LayerChunks& TileChunkCache::Layer(const tiled::LayerData& layer, Vector2 origin, Color tint, float layerZoom)
{
    // Layers are keyed by address, and the first call for a layer makes an empty entry. Moving or
    // recolouring frees its textures and sets `exact` back to true, giving a given-up layer
    // another chance.
    LayerChunks& chunks = layers[&layer];
    const bool moved = chunks.origin.x != origin.x || chunks.origin.y != origin.y;
    const bool recoloured = !(chunks.tint == tint);
    if (!chunks.chunks.empty() && (moved || recoloured))
    {
        for (auto& [key, chunk] : chunks.chunks) ReleaseTexture(chunk.texture);
        chunks.chunks.clear();
        chunks.exact = true;
    }
    chunks.origin = origin;
    chunks.tint = tint;
    // Whole chunk pixels sit where the layer's own corner does, so tiles that lie on whole pixels there land on
    // whole chunk pixels.
    const float x = layerZoom * origin.x;
    const float y = layerZoom * origin.y;
    // The phase is the fractional part of the zoomed corner, always in [0, 1): zoom 2 and origin.x
    // 10.3 give 20.6, phase 0.6; origin.x -0.625 gives -1.25, floor -2, phase 0.75.
    chunks.phase = {x - std::floor(x), y - std::floor(y)};
    return chunks;
}

RenderTexture2D TileChunkCache::TakeTexture(int width, int height)
{
    const std::size_t needed = std::size_t(width) * std::size_t(height) * 4u;
    // With no room, the empty texture (id 0) comes back and nothing is loaded.
    if (!MakeRoom(needed)) return {};
    const RenderTexture2D texture = LoadRenderTexture(width, height);
    // Only a loaded texture is counted, so a failed load costs nothing in the bound.
    if (IsRenderTextureReady(texture)) bytes += needed;
    return texture;
}

void TileChunkCache::ReleaseTexture(RenderTexture2D& texture)
{
    // Id 0 is no texture. The subtraction is clamped so `bytes` never wraps below zero.
    if (texture.id == 0) return;
    bytes -= std::min(bytes, TextureBytes(texture));
    UnloadRenderTexture(texture);
    texture = {};
}

void TileChunkCache::GiveUp(LayerChunks& chunks)
{
    for (auto& [key, chunk] : chunks.chunks) ReleaseTexture(chunk.texture);
    chunks.chunks.clear();
    // `exact` stays false until Layer sees the layer moved or recoloured or MarkAllStale runs.
    chunks.exact = false;
}

bool TileChunkCache::MakeRoom(std::size_t needed)
{
    while (bytes + elsewhere + needed > byteLimit)
    {
        // Each eviction scans every chunk of every layer. Chunks seen this frame are never chosen,
        // so when all that remain are current the loop ends with false.
        TileChunk* oldest = nullptr;
        for (auto& [layer, chunks] : layers)
            for (auto& [key, chunk] : chunks.chunks)
                if (chunk.texture.id != 0 && chunk.lastSeen < frame && (!oldest || chunk.lastSeen < oldest->lastSeen))
                    oldest = &chunk;
        if (oldest == nullptr) return false;
        ReleaseTexture(oldest->texture);
        ForgetChunk(*oldest);
    }
    return true;
}

void TileChunkCache::ShareBound(std::size_t bytesElsewhere)
{
    elsewhere = bytesElsewhere;
    // Acts only when one more full chunk would not fit beside every cache's textures.
    const std::size_t chunkBytes = std::size_t(chunkSide) * std::size_t(chunkSide) * 4u;
    if (bytes + elsewhere + chunkBytes <= byteLimit) return;
    for (auto& [layer, chunks] : layers)
    {
        for (auto& [key, chunk] : chunks.chunks)
        {
            // At frame 10 a chunk last seen at 9 stays and one last seen at 8 is freed.
            if (chunk.texture.id == 0 || chunk.lastSeen + 1 >= frame) continue; // shown or kept near last frame
            ReleaseTexture(chunk.texture);
            ForgetChunk(chunk);
        }
    }
}

void TileChunkCache::CountBuild()
{
    ++builds;
}

void TileChunkCache::MarkAllStale()
{
    for (auto& [layer, chunks] : layers)
    {
        chunks.exact = true; // what made the layer inexact may be gone
        // Textures stay loaded here; only the chunks' readiness, progress and animated cells go.
        for (auto& [key, chunk] : chunks.chunks) ForgetChunk(chunk);
    }
}

void TileChunkCache::MarkCellStale(std::int64_t column, std::int64_t row)
{
    // The reached rectangle uses each layer's own origin and phase (chunk pixel = zoom x world
    // pixel - phase), so layers lying at different corners mark different chunks for the same
    // cell.
    const Vector2 anchor = tiled::CellTileAnchor(projection, column, row);
    for (auto& [layer, chunks] : layers)
    {
        const Rectangle reached{zoom * (chunks.origin.x + anchor.x + reach.left) - chunks.phase.x,
                                zoom * (chunks.origin.y + anchor.y + reach.top) - chunks.phase.y,
                                zoom * (reach.right - reach.left), zoom * (reach.bottom - reach.top)};
        for (auto& [key, chunk] : chunks.chunks)
        {
            const Rectangle& a = chunk.area;
            // Edges are inclusive: a tile ending exactly on a chunk border still marks the chunk
            // beyond it.
            const bool touches = a.x <= reached.x + reached.width && reached.x <= a.x + a.width &&
                                 a.y <= reached.y + reached.height && reached.y <= a.y + a.height;
            if (touches) ForgetChunk(chunk);
        }
    }
}

TileChunkStatistics TileChunkCache::Statistics() const
{
    // Only entries holding a texture count; forgotten entries without one are left out.
    TileChunkStatistics statistics{0, bytes, builds};
    for (const auto& [layer, chunks] : layers)
        for (const auto& [key, chunk] : chunks.chunks) statistics.chunks += chunk.texture.id != 0 ? 1 : 0;
    return statistics;
}

void TileChunkCache::SetByteLimit(std::size_t limit)
{
    // Everything is freed first so no texture made under the old bound or side outlives the
    // change.
    ForgetAll();
    byteLimit = limit;
}

void TileChunkCache::SetChunkSide(int side)
{
    ForgetAll();
    // Sides below 16 are raised to 16.
    chunkSide = std::max(side, 16);
}

void TileChunkCache::ForgetAll()
{
    for (auto& [layer, chunks] : layers)
        for (auto& [key, chunk] : chunks.chunks) ReleaseTexture(chunk.texture);
    // Clearing the whole table also drops given-up flags, phases and keys; `bytes` is already back
    // to zero through ReleaseTexture.
    layers.clear();
}

//------------------------------------------------------------------------------------------------------------------
// Marks from outside the renderer
//------------------------------------------------------------------------------------------------------------------

void MarkTileChunksStale(ecs::Registry& registry, ecs::Entity mapEntity)
{
    // An invalid entity, or a map not yet drawn (no component), is left alone.
    if (!registry.valid(mapEntity)) return;
    if (auto* chunks = registry.try_get<TileChunksComponent>(mapEntity)) chunks->cache->MarkAllStale();
}

void MarkTileChunksStale(ecs::Registry& registry, ecs::Entity mapEntity, std::int64_t column, std::int64_t row)
{
    if (!registry.valid(mapEntity)) return;
    if (auto* chunks = registry.try_get<TileChunksComponent>(mapEntity)) chunks->cache->MarkCellStale(column, row);
}

void FollowBrokenCells(ecs::Registry& registry, ecs::Entity mapEntity)
{
    auto* chunks = registry.try_get<TileChunksComponent>(mapEntity);
    const auto* tilemap = registry.try_get<TilemapComponent>(mapEntity);
    if (chunks == nullptr || tilemap == nullptr) return;
    const std::vector<TileCellRef>& broken = tilemap->brokenCells;
    // Only entries past `brokenCellsSeen` are marked: seen 3 and a list of 5 marks entries 3 and
    // 4. A list now shorter, say 2, marks everything stale and walks it from 0.
    if (broken.size() < chunks->brokenCellsSeen) // a list started afresh: the map was loaded again
    {
        chunks->cache->MarkAllStale();
        chunks->brokenCellsSeen = 0;
    }
    for (std::size_t i = chunks->brokenCellsSeen; i < broken.size(); ++i)
        chunks->cache->MarkCellStale(broken[i].column, broken[i].row);
    chunks->brokenCellsSeen = broken.size();
}

TileChunkStatistics SummarizeTileChunks(ecs::Registry& registry)
{
    // Each map's cache is summed; with no map entity the totals stay zero.
    TileChunkStatistics total;
    registry.view<const TileChunksComponent>().each([&total](const TileChunksComponent& component) {
        const TileChunkStatistics one = component.cache->Statistics();
        total.chunks += one.chunks;
        total.bytes += one.bytes;
        total.builds += one.builds;
    });
    return total;
}
