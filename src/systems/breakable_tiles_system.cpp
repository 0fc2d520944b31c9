// breakable_tiles_system.cpp: the swept box in the block's layer, the cells under it emptied, the block rebuilt; the
// map's other colliders stay as they are, so a break costs the same on any size of map.
#include "systems/breakable_tiles_system.h"

#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "tiled/cells_under_box.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"
#include "tiled/tile_layer_cells.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{

// Box2D reports shapes as touching up to two skins apart (2 pixels): the sweep reaches this much further ahead, along
// the dash, and no further sideways, so a cell the dash only grazes stays.
constexpr float kTouchSlackPixels = 3.0f;

// The sweep in the pixels of the block's layer, reaching ahead along `heading` by the slack.
Rectangle SweepInLayer(const BreakTouch& touch, Vector2 heading, Vector2 mapOrigin, Vector2 layerOffset)
{
    const Vector2 corner =
        SpatialUtils::WorldToPixels(Vector2{touch.sweep.x, touch.sweep.y} - mapOrigin, kPixelsPerUnit);
    Rectangle sweep{corner.x - layerOffset.x, corner.y - layerOffset.y, touch.sweep.width * kPixelsPerUnit,
                    touch.sweep.height * kPixelsPerUnit};
    const float length = std::hypot(heading.x, heading.y);
    if (!(length > 0.0f)) return sweep;
    const float ahead = 0.1f * length; // a heading this close to an axis does not reach along it
    if (std::abs(heading.x) > ahead) sweep.width += kTouchSlackPixels;
    if (heading.x < -ahead) sweep.x -= kTouchSlackPixels;
    if (std::abs(heading.y) > ahead) sweep.height += kTouchSlackPixels;
    if (heading.y < -ahead) sweep.y -= kTouchSlackPixels;
    return sweep;
}

// Empties the block's cells under the sweep; the cells emptied, appended to `broken`.
int EmptySweptCells(tiled::MapRuntime& map, const BreakableTileComponent& block, Rectangle sweep,
                    std::vector<TileCellRef>& broken)
{
    const std::vector<tiled::LayerData*> layers = tiled::TileLayersInOrder(map);
    if (block.cell.tileLayer >= layers.size()) return 0;
    tiled::TileLayerData& layer = layers[block.cell.tileLayer]->tileLayer;
    const tiled::CellBounds bounds{block.cell.column, block.cell.row,
                                   std::int64_t(block.cell.column) + block.columns - 1,
                                   std::int64_t(block.cell.row) + block.rows - 1};
    std::vector<tiled::CellLine> lines;
    std::vector<tiled::CellCoord> cells;
    tiled::CellsUnderBox(tiled::MakeMapProjection(map.Meta()), bounds, sweep, lines, cells);
    int emptied = 0;
    for (const tiled::CellCoord coord : cells)
    {
        tiled::TileInstance* cell =
            tiled::FindCell(layer, std::int64_t(map.Meta().tileCount.x), coord.column, coord.row);
        if (cell == nullptr || cell->gid == 0) continue;
        *cell = {};
        broken.push_back({block.cell.tileLayer, std::int32_t(coord.column), std::int32_t(coord.row)});
        ++emptied;
    }
    return emptied;
}

} // namespace

namespace breakable_tiles_system_detail
{

int BreakTouched(World& world, const BreakTouch& touch, Vector2 heading)
{
    ecs::Registry& registry = world.Registry();
    if (!registry.valid(touch.collider)) return 0;
    const auto* breakable = registry.try_get<BreakableTileComponent>(touch.collider);
    if (breakable == nullptr || !registry.valid(breakable->mapEntity)) return 0;
    const BreakableTileComponent block = *breakable;
    auto* tilemap = registry.try_get<TilemapComponent>(block.mapEntity);
    if (tilemap == nullptr || !tilemap->map) return 0;
    const Vector2 origin = registry.get<TransformComponent>(block.mapEntity).position;
    const Rectangle sweep =
        SweepInLayer(touch, heading, origin, tiled::TileLayerOffset(*tilemap->map, block.cell.tileLayer));
    const int broken = EmptySweptCells(*tilemap->map, block, sweep, tilemap->brokenCells);
    if (broken == 0) return 0;
    try
    {
        RebuildTileBlockCollision(world, block.mapEntity, touch.collider);
    }
    catch (const std::length_error&)
    {
        // A registry too full for the block's pieces: the broken cells are gone all the same, and so is the block's
        // collider; the rest of the block no longer collides until the map loads again.
    }
    return broken;
}

} // namespace breakable_tiles_system_detail

void BreakableTilesSystem(World& world)
{
    ecs::Registry& registry = world.Registry();
    std::vector<ecs::Entity> breakers; // listed first: breaking destroys entities, which a view must not see
    registry.view<TileBreakerComponent>().each(
        [&](ecs::Entity entity, TileBreakerComponent&) { breakers.push_back(entity); });
    for (const ecs::Entity breaker : breakers)
    {
        std::vector<BreakTouch> touched;
        touched.swap(registry.get<TileBreakerComponent>(breaker).touched);
        const auto* dash = registry.try_get<DashComponent>(breaker);
        const Vector2 heading = dash != nullptr ? dash->direction : Vector2{0.0f, 0.0f};
        int broken = 0;
        for (const BreakTouch& touch : touched)
            broken += breakable_tiles_system_detail::BreakTouched(world, touch, heading);
        registry.get<TileBreakerComponent>(breaker).brokenThisFrame = broken;
    }
}
