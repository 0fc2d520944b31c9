// tile_chunk_cache.h: the chunk textures of a map's still tile layers, kept on the map entity between frames. A
// chunk is a square of a layer's picture drawn once at the camera's zoom; a frame copies the chunks in view instead
// of every tile. The cache owns the chunks' render textures, bounds their memory (the least recently seen go first)
// and forgets chunks whose picture changed: a new map (a reload), a new zoom, a resized window, or a cell marked
// stale by whatever changed it. How chunks are drawn and copied is tile_layer_chunks.h's.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// Which pixels are taken, one bit each, over a chunk's area; a build uses it to find tiles that overlap.
class CoverageMask
{
  public:
    void Reset(int width, int height);
    // Whether any pixel of the rectangle (whole pixels, cut to the mask) is taken.
    bool Hits(int left, int top, int right, int bottom) const;
    void Take(int left, int top, int right, int bottom);

  private:
    int width = 0;
    int height = 0;
    std::vector<std::uint64_t> bits; // row-major, rows padded to whole words
};

// A cell whose picture changes with the clock: drawn over its chunk each frame instead of into it.
struct AnimatedCell
{
    std::int64_t column = 0;
    std::int64_t row = 0;
    tiled::TileInstance cell; // as the chunk was drawn; a change to it marks the chunk stale
};

// A chunk being drawn over several frames: how far it got, and what it learned of the tiles so far.
struct ChunkBuild
{
    std::size_t cellsDone = 0; // cells of the chunk's walk already handled
    CoverageMask animated;     // pixels an animated cell may cover: no later tile may draw there
    CoverageMask drawn;        // pixels still tiles covered, for layers that are not opaque
};

struct TileChunk
{
    Rectangle area{};          // chunk pixels (the layer's picture at the zoom, whole pixels), cut to the picture
    RenderTexture2D texture{}; // none while nothing still has been drawn into it
    bool ready = false;        // drawn whole; otherwise stale or being drawn
    std::unique_ptr<ChunkBuild> build;
    std::vector<AnimatedCell> animated;
    std::uint64_t lastSeen = 0; // the frame that last showed it or kept it near the view
};

// One tile layer's chunks, keyed by chunk column and row.
struct LayerChunks
{
    Vector2 origin{};         // world pixels of the layer's top-left corner when its chunks were drawn
    Color tint{};             // the colour (without opacity) its chunks were drawn in
    Vector2 phase{};          // where the whole chunk pixels fall: chunk pixel = zoom x world pixel - phase
    Rectangle picture{};      // chunk pixels the layer's tiles can cover
    bool translucent = false; // drawn with an opacity below 1: its tiles must not overlap
    bool exact = true;        // false: chunks cannot show the layer exactly, so it is drawn cell by cell
    std::map<std::pair<std::int64_t, std::int64_t>, TileChunk> chunks;
};

// Chunk pixels a chunk's side spans: the game's window shows a dozen chunks of a layer at most.
inline constexpr int kTileChunkSide = 512;
// The chunk textures' memory bound: the view and a chunk around it of five full layers of the game's window.
inline constexpr std::size_t kTileChunkBytes = std::size_t{160} << 20;
// Tiles drawn into chunks near the view per frame, so that walking into new ground costs a little every frame
// rather than much in one.
inline constexpr int kChunkTilesPerFrame = 4096;

// What the cache holds now and has done, for --profile.
struct TileChunkStatistics
{
    std::size_t chunks = 0;   // chunk textures in memory
    std::size_t bytes = 0;    // their memory
    std::uint64_t builds = 0; // chunks drawn whole since the start
};

class TileChunkCache
{
  public:
    TileChunkCache() = default;
    TileChunkCache(const TileChunkCache&) = delete;
    TileChunkCache& operator=(const TileChunkCache&) = delete;
    ~TileChunkCache();

    // Starts drawing `map` at `zoom`: every chunk is forgotten when the map, the zoom or the window's size changed.
    // `newFrame` is true for the first drawing of a frame. The grid and the reach of the map's tiles tell
    // MarkCellStale which chunks a cell's tile shows in.
    void BeginDrawing(const std::shared_ptr<tiled::MapRuntime>& map, float zoom, bool newFrame,
                      const tiled::MapProjection& projection, tiled::AnchorReach reach);
    std::uint64_t Frame() const;
    int ChunkSide() const;
    // Tiles the frame may still draw into chunks near the view.
    int TilesLeftToBuild() const;
    void SpendTiles(int tiles);
    // The layer's chunks, forgotten first when the layer now lies elsewhere or in another colour.
    LayerChunks& Layer(const tiled::LayerData& layer, Vector2 origin, Color tint, float zoom);

    // Chunk textures: made or reused, and released into the memory bound.
    RenderTexture2D TakeTexture(int width, int height);
    void ReleaseTexture(RenderTexture2D& texture);
    // Gives up chunking the layer: its chunks are freed and it is drawn cell by cell until the map is marked stale.
    void GiveUp(LayerChunks& chunks);
    // Frees the least recently seen chunks, none seen this frame, until the textures fit `bytes` more beside those
    // of the other maps' caches.
    bool MakeRoom(std::size_t bytes);
    // A world draws several maps, each with its cache, under one memory bound: `bytes` are the other caches' now.
    // When they all come near the bound, each frees the chunks its last frame did not show or keep near the view.
    void ShareBound(std::size_t bytesElsewhere);
    void CountBuild();

    // Redraw every chunk, or those the tile of cell (column, row) can reach.
    void MarkAllStale();
    void MarkCellStale(std::int64_t column, std::int64_t row);

    TileChunkStatistics Statistics() const;
    // Benchmarks and tests measure other choices; each forgets every chunk.
    void SetByteLimit(std::size_t bytes);
    void SetChunkSide(int side);

  private:
    void ForgetAll();

    std::weak_ptr<tiled::MapRuntime> map;
    const tiled::MapRuntime* mapSeen = nullptr;
    float zoom = 0.0f;
    std::uint64_t frame = 0;
    std::size_t bytes = 0;
    std::size_t byteLimit = kTileChunkBytes;
    std::size_t elsewhere = 0; // chunk memory of the other maps drawn with this one
    std::uint64_t builds = 0;
    int chunkSide = kTileChunkSide;
    int tilesLeft = kChunkTilesPerFrame;
    tiled::MapProjection projection{};
    tiled::AnchorReach reach{};
    std::unordered_map<const tiled::LayerData*, LayerChunks> layers;
};

// The cache of one map entity, added by the tile-map renderer the first time it draws the map.
struct TileChunksComponent
{
    std::unique_ptr<TileChunkCache> cache = std::make_unique<TileChunkCache>();
    std::size_t brokenCellsSeen = 0; // of TilemapComponent::brokenCells, already marked stale
};

// Marks stale the chunks that show cells broken since the last call: the map entity's TilemapComponent lists them.
void FollowBrokenCells(ecs::Registry& registry, ecs::Entity mapEntity);

// For whatever changes a map's cells at run time (a broken tile, a door): the map entity's chunks are drawn again
// where they show the cell (column, row) of any layer, or wholly. Cheap; nothing is drawn until the chunks are seen.
void MarkTileChunksStale(ecs::Registry& registry, ecs::Entity mapEntity);
void MarkTileChunksStale(ecs::Registry& registry, ecs::Entity mapEntity, std::int64_t column, std::int64_t row);

// Every map entity's chunks, added up.
TileChunkStatistics SummarizeTileChunks(ecs::Registry& registry);
