// ground_system.cpp: the feet box in each map's pixels, the cells it overlaps layer by layer, their tiles' flags.
#include "systems/ground_system.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "tiled/cells_under_box.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_layer_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

// Upper limit for the slowest multiplier GroundSystem writes; a reading of 6 becomes 4, and a
// negative reading is raised to 0 by the same clamp.
constexpr float kMaxSlowMultiplier = 4.0f;

// What the tiles met so far say; a property counts once some tile sets it.
struct GroundReading
{
    // Starts at +infinity so that any finite tile value wins the min; if it is still infinite
    // after every map, no tile set it and GroundSystem writes 1.
    float slowest = std::numeric_limits<float>::infinity();
    // Starts at -infinity so that the first finite damage wins the max, negative (healing) values
    // included; if it is still infinite, GroundSystem writes 0.
    float worstDamage = -std::numeric_limits<float>::infinity();
};

// Scratch space kept across the maps and layers of one frame.
struct GroundScratch
{
    // Both vectors are filled by CellsUnderBox for each layer and reused, so one allocation serves
    // every layer of every map for every entity in the frame.
    std::vector<tiled::CellLine> lines;
    std::vector<tiled::CellCoord> cells;
};

void ReadTile(const tiled::TileData& tile, GroundReading& reading)
{
    const tiled::TileRuntimeFlags& flags = tile.runtimeFlags;
    if (flags.slowMultiplier != 1.0f && std::isfinite(flags.slowMultiplier))
        reading.slowest = std::min(reading.slowest, flags.slowMultiplier);
    if (flags.damage != 0.0f && std::isfinite(flags.damage))
        reading.worstDamage = std::max(reading.worstDamage, flags.damage);
}

// The cells a layer holds: the map's grid, or the union of an infinite map's chunks.
tiled::CellBounds LayerCells(const tiled::MapRuntime& map, const tiled::TileLayerData& layer)
{
    // A layer without chunks spans the fixed grid: a 20x15 map gives columns 0..19 and rows 0..14.
    if (layer.chunks.empty())
        return {0, 0, std::int64_t(map.Meta().tileCount.x) - 1, std::int64_t(map.Meta().tileCount.y) - 1};
    // The bounds start inverted, with first at the largest and last at the smallest value, so the
    // first chunk sets all four. For chunks at (-16,0) and (0,0), each 16x16, the result is
    // columns -16..15 and rows 0..15.
    tiled::CellBounds bounds{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                             std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    for (const tiled::ChunkData& chunk : layer.chunks)
    {
        bounds.firstColumn = std::min(bounds.firstColumn, std::int64_t(chunk.position.x));
        bounds.firstRow = std::min(bounds.firstRow, std::int64_t(chunk.position.y));
        bounds.lastColumn = std::max(bounds.lastColumn, std::int64_t(chunk.position.x + chunk.size.x) - 1);
        bounds.lastRow = std::max(bounds.lastRow, std::int64_t(chunk.position.y + chunk.size.y) - 1);
    }
    return bounds;
}

void ReadTileLayer(const tiled::MapRuntime& map, const tiled::MapProjection& projection,
                   const tiled::TileLayerData& layer, Rectangle box, GroundScratch& scratch, GroundReading& reading)
{
    // Passes the layer's own cell bounds with the box; the overlapped cells land in scratch.cells
    // and scratch.lines serves as its workspace.
    tiled::CellsUnderBox(projection, LayerCells(map, layer), box, scratch.lines, scratch.cells);
    const auto width = std::int64_t(map.Meta().tileCount.x);
    for (const tiled::CellCoord coord : scratch.cells)
    {
        const tiled::TileInstance* cell = tiled::FindCell(layer, width, coord.column, coord.row);
        // A missing cell or gid 0 is an empty spot and contributes nothing.
        if (cell == nullptr || cell->gid == 0) continue;
        // A gid with no TileData in the map adds nothing either.
        if (const tiled::TileData* tile = map.FindTileByGid(cell->gid)) ReadTile(*tile, reading);
    }
}

// Visible layers only, each shifted by its own and its groups' offsets.
void ReadLayers(const tiled::MapRuntime& map, const tiled::MapProjection& projection,
                const std::vector<tiled::LayerData>& layers, Rectangle box, GroundScratch& scratch,
                GroundReading& reading)
{
    for (const tiled::LayerData& layer : layers)
    {
        if (!layer.visible) continue;
        // Subtracting the layer's offset puts the box in the layer's unshifted pixels. A group
        // passes its shifted box down, so nested layers subtract their parents' offsets as well.
        const Rectangle shifted{box.x - layer.offset.x, box.y - layer.offset.y, box.width, box.height};
        if (layer.type == tiled::LayerType::Group)
            ReadLayers(map, projection, layer.children, shifted, scratch, reading);
        if (layer.type == tiled::LayerType::Tile)
            ReadTileLayer(map, projection, layer.tileLayer, shifted, scratch, reading);
    }
}

// The feet collider's box in world pixels.
Rectangle FeetBox(const TransformComponent& transform, const BoundsComponent& bounds, const BoxColliderComponent& box)
{
    // Size and centre are in world units (transform position plus collider offset); each is scaled
    // by kPixelsPerUnit to give pixels.
    const Vector2 size = SpatialUtils::ComputeColliderWorldSize(bounds, box);
    const Vector2 centre = transform.position + box.offset;
    return {(centre.x - 0.5f * size.x) * kPixelsPerUnit, (centre.y - 0.5f * size.y) * kPixelsPerUnit,
            size.x * kPixelsPerUnit, size.y * kPixelsPerUnit};
}

} // namespace

void GroundSystem(ecs::Registry& registry)
{
    // One scratch serves the whole frame; each entity keeps only its own GroundReading.
    GroundScratch scratch;
    registry.view<GroundContactComponent, const TransformComponent, const BoundsComponent, const BoxColliderComponent>()
        .each([&](GroundContactComponent& ground, const TransformComponent& transform, const BoundsComponent& bounds,
                  const BoxColliderComponent& collider) {
            const Rectangle feet = FeetBox(transform, bounds, collider);
            GroundReading reading;
            // Every map entity is visited for every grounded entity, so the work grows with
            // entities times maps.
            registry.view<const TilemapComponent, const TransformComponent>().each(
                [&](const TilemapComponent& tilemap, const TransformComponent& mapTransform) {
                    if (!tilemap.visible || !tilemap.map) return;
                    const Vector2 origin = SpatialUtils::WorldToPixels(mapTransform.position, kPixelsPerUnit);
                    // Moves the feet box into the pixels of the map whose entity stands at origin.
                    const Rectangle box{feet.x - origin.x, feet.y - origin.y, feet.width, feet.height};
                    const tiled::MapRuntime& map = *tilemap.map;
                    // The projection is rebuilt from the map's metadata for each map and each
                    // entity.
                    ReadLayers(map, tiled::MakeMapProjection(map.Meta()), map.Layers(), box, scratch, reading);
                });
            // Only the slow multiplier is clamped; damage is written as found, negative values
            // included.
            ground.slowMultiplier =
                std::isinf(reading.slowest) ? 1.0f : std::clamp(reading.slowest, 0.0f, kMaxSlowMultiplier);
            ground.damage = std::isinf(reading.worstDamage) ? 0.0f : reading.worstDamage;
        });
}
