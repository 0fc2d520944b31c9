// breakable_tiles_system.cpp: one cell emptied and its colliders removed; the map's other colliders stay as they are,
// so a break costs the same on any size of map.
#include "systems/breakable_tiles_system.h"

#include "ecs/components.h"
#include "ecs/world.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_layer_cells.h"

#include <algorithm>
#include <vector>

namespace
{

// Empties the cell in the model; false when it is not there or already empty.
bool EmptyCell(tiled::MapRuntime& map, TileCellRef ref)
{
    const std::vector<tiled::LayerData*> layers = tiled::TileLayersInOrder(map);
    if (ref.tileLayer >= layers.size()) return false;
    tiled::TileInstance* cell =
        tiled::FindCell(layers[ref.tileLayer]->tileLayer, std::int64_t(map.Meta().tileCount.x), ref.column, ref.row);
    if (cell == nullptr || cell->gid == 0) return false;
    *cell = {};
    return true;
}

// Every collider of the map that comes from the cell (a tile with several collision shapes has several). The
// collider grid keeps their stale handles, which its readers skip as invalid.
void DestroyCellColliders(World& world, ecs::Entity mapEntity, TileCellRef ref)
{
    ecs::Registry& registry = world.Registry();
    std::vector<ecs::Entity> doomed;
    auto& colliders = registry.get<TilemapComponent>(mapEntity).colliderEntities;
    const auto fromCell = [&](ecs::Entity entity) {
        const auto* breakable = registry.try_get<BreakableTileComponent>(entity);
        return breakable != nullptr && breakable->mapEntity == mapEntity && breakable->cell == ref;
    };
    std::copy_if(colliders.begin(), colliders.end(), std::back_inserter(doomed), fromCell);
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(), fromCell), colliders.end());
    for (const ecs::Entity entity : doomed) world.DestroyEntity(entity);
}

} // namespace

namespace breakable_tiles_system_detail
{

bool BreakTile(World& world, ecs::Entity collider)
{
    ecs::Registry& registry = world.Registry();
    if (!registry.valid(collider)) return false;
    const auto* breakable = registry.try_get<BreakableTileComponent>(collider);
    if (breakable == nullptr || !registry.valid(breakable->mapEntity)) return false;
    const BreakableTileComponent what = *breakable; // the collider goes below
    auto* tilemap = registry.try_get<TilemapComponent>(what.mapEntity);
    if (tilemap == nullptr || !tilemap->map || !EmptyCell(*tilemap->map, what.cell)) return false;
    tilemap->brokenCells.push_back(what.cell);
    DestroyCellColliders(world, what.mapEntity, what.cell);
    return true;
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
        std::vector<ecs::Entity> touched;
        touched.swap(registry.get<TileBreakerComponent>(breaker).touched);
        int broken = 0;
        for (const ecs::Entity collider : touched) broken += breakable_tiles_system_detail::BreakTile(world, collider);
        registry.get<TileBreakerComponent>(breaker).brokenThisFrame = broken;
    }
}
