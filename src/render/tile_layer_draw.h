// tile_layer_draw.h: a tile layer's cells drawn one copy each: which picture a gid shows now (animation, own images,
// tileset cuts), where a cell's tile lands (orientation, offsets, flips, fill modes), and the walk over the cells
// whose tile can reach a rectangle, in the editor's order. The tile-map renderer draws layers cell by cell with it;
// tile_layer_chunks.h draws its chunk textures with it.
#pragma once

#include "platform/types.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// The textures of a map's tilesets and tile images, found by id once per draw of the map rather than per tile.
// Borrowed from the resource manager; valid while the map's textures stay loaded (one frame).
class TileTextures
{
  public:
    explicit TileTextures(const tiled::MapRuntime& map);
    const Texture* OfTileset(const tiled::TilesetData& tileset) const; // null when not loaded
    const Texture* OfTileImage(const tiled::TileData& tile);           // null when not loaded
    const Texture* Missing() const;                                    // the game's missing-texture picture

  private:
    const tiled::MapRuntime* map;
    std::vector<const Texture*> tilesets; // by the tileset's place in map.Tilesets()
    std::unordered_map<const tiled::TileData*, const Texture*> tileImages;
    const Texture* missing = nullptr;
};

// What drawing one map's tiles needs for one frame.
struct TileSource
{
    const tiled::MapRuntime& map;
    tiled::MapProjection projection;
    tiled::AnchorReach reach; // of every tile the map can draw, about its cell's anchor
    std::uint32_t clockMs;    // the animation clock: one reading per frame keeps every animated tile in step
    TileTextures& textures;
};

// How to draw one tile id.
struct ResolvedTile
{
    const Texture* texture = nullptr;
    Rectangle source{0.0f, 0.0f, 0.0f, 0.0f};                       // texture pixels
    Vector2 destinationSize{0.0f, 0.0f};                            // pixels: the tile's own size
    Vector2 tileOffset{0.0f, 0.0f};                                 // the tileset's drawing offset, pixels
    tiled::TileRenderSize renderSize = tiled::TileRenderSize::Tile; // on tile layers
    tiled::FillMode fillMode = tiled::FillMode::Stretch;
};

// A cell's tile where it lands: the picture and its upright box in world pixels, with the flips that place and
// mirror it, and the turn (degrees, clockwise about the box's centre) of a hexagonal map's turned tile.
struct PlacedTile
{
    const Texture* texture = nullptr;
    Rectangle source{0.0f, 0.0f, 0.0f, 0.0f};
    Rectangle destination{0.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t flipFlags = 0;
    float turn = 0.0f;
};

// The tile id an animated tile shows at `clockMs` (frames may be animated themselves, up to a bound); gid itself
// when it does not animate.
std::uint32_t ResolveAnimatedTileGid(const tiled::MapRuntime& map, std::uint32_t gid, std::uint32_t clockMs);
// Whether the gid's picture changes with the clock.
bool IsAnimatedTile(const tiled::MapRuntime& map, std::uint32_t gid);
// False when the tile cannot be drawn: gid 0, a texture not loaded, a gap in an image collection. A gid no tileset
// holds, or past its tileset's picture, resolves to the missing-texture picture.
bool ResolveTile(const TileSource& source, std::uint32_t gid, ResolvedTile& data);
// The union of every drawable tile's rectangle about its cell's anchor, each upright and transposed (or turned).
tiled::AnchorReach ComputeTileReach(const tiled::MapRuntime& map, TileTextures& textures);

// Mirrors a source rectangle by the horizontal and vertical flip bits.
void ApplyFlipFlags(Rectangle& source, std::uint8_t flags);
// False when the cell's tile cannot be drawn. `layerOrigin` is the layer's top-left corner in world pixels.
bool PlaceCellTile(const TileSource& source, Vector2 layerOrigin, tiled::TileInstance cell, std::int64_t column,
                   std::int64_t row, PlacedTile& placed);
// The world box the placed tile covers on screen, turned with it.
Rectangle PlacedTileBounds(const PlacedTile& placed);
void DrawPlacedTile(const PlacedTile& placed, Color tint);

// Calls `visit` for every non-empty cell of the layer whose tile can reach `view` (world pixels; the layer's top-left
// corner is at `layerOrigin`), in the order the editor draws them, until `visit` returns false.
void ForEachCellReaching(const TileSource& source, const tiled::TileLayerData& layer, Vector2 layerOrigin,
                         Rectangle view,
                         const std::function<bool(tiled::TileInstance, std::int64_t, std::int64_t)>& visit);
// The world box the layer's tiles can cover; empty (zero size) for a layer without cells.
Rectangle TileLayerBounds(const TileSource& source, const tiled::TileLayerData& layer, Vector2 layerOrigin);
