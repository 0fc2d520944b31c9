// tile_collision_builder.cpp: the layer walk with inherited visibility, collidability, trigger and offset, the
// per-tile decision, and the greedy same-material merge of full cells into rectangles.
#include "tiled/tile_collision_builder.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_placement.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Inherited down the layer tree; each child gets its own copy.
struct TilemapCollisionState
{
    bool visible = true;
    bool collidable = false;
    bool trigger = false;
    Vector2 offset{0.0f, 0.0f}; // map pixels
};

struct FullTileColliderCell
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    bool trigger = false;
    float friction = 0.0f;
    float restitution = 0.0f;
};

struct FullTileColliderRect
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t width = 1; // cells
    std::int32_t height = 1;
    bool trigger = false;
    float friction = 0.0f;
    float restitution = 0.0f;
};

// One collider to be made, in world units.
struct PlannedCollider
{
    Vector2 centre;
    Vector2 size;
    bool sensor = false;
    float friction = 0.0f;
    float restitution = 0.0f;
};

// What one rebuild shares between its helpers. Colliders are planned first and made only once all of them are
// known to fit in the registry, so a map that is too large leaves nothing behind.
struct CollisionBuild
{
    const tiled::MapRuntime& map;
    Vector2 origin;                                // world units: the map entity's position
    std::vector<const tiled::TileData*> tileByGid; // the map's described tiles by gid, up to kGidTableLimit
    std::size_t room;                              // colliders the registry can take
    std::vector<PlannedCollider>& planned;
};

// A tile layer asks for every cell's tile; a table beats the tileset search and hash lookup. Larger gids (rare
// and sparse) fall back to the search.
constexpr std::uint32_t kGidTableLimit = 1u << 16;

std::vector<const tiled::TileData*> TabulateTiles(const tiled::MapRuntime& map)
{
    std::uint32_t lastGid = 0;
    for (const tiled::TilesetData& tileset : map.Tilesets()) lastGid = std::max(lastGid, tileset.lastGid);
    std::vector<const tiled::TileData*> table(std::min(lastGid, kGidTableLimit - 1) + 1, nullptr);
    for (std::uint32_t gid = 1; gid < table.size(); ++gid) table[gid] = map.FindTileByGid(gid);
    return table;
}

const tiled::TileData* FindTile(const CollisionBuild& build, std::uint32_t gid)
{
    return gid < build.tileByGid.size() ? build.tileByGid[gid] : build.map.FindTileByGid(gid);
}

// Exact float comparison on purpose: cells that differ at all in friction or restitution must stay apart.
bool SameMaterial(const FullTileColliderCell& a, const FullTileColliderCell& b)
{
    return a.trigger == b.trigger && a.friction == b.friction && a.restitution == b.restitution;
}

Vector2 PixelsToWorld(Vector2 pixels)
{
    return {pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
}

// Stops planning as soon as the registry is known to be too small, before anything is built for the map.
void PlanTileCollider(const CollisionBuild& build, Vector2 centre, Vector2 size, bool sensor, float friction,
                      float restitution)
{
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    if (build.planned.size() >= build.room)
        throw std::length_error("the map needs more colliders than the " + std::to_string(build.room) +
                                " the entity registry has room for");
    build.planned.push_back({centre, size, sensor, friction, restitution});
}

ecs::Entity CreateTileColliderEntity(World& world, const PlannedCollider& planned)
{
    ecs::Registry& registry = world.Registry();
    // No sprite: the sprite renderer walks every entity that has one, each frame.
    const ecs::Entity entity = registry.create();
    registry.emplace<TransformComponent>(entity).position = planned.centre;
    registry.emplace<BoundsComponent>(entity).size = planned.size;
    auto& body = registry.emplace<Rigidbody2DComponent>(entity);
    body.type = BodyType::Static;
    body.sharedBody = true; // a map holds far too many colliders for a body each
    body.fixedRotation = true;
    body.gravityScale = 0.0f;
    auto& box = registry.emplace<BoxColliderComponent>(entity);
    box.isSensor = planned.sensor;
    box.friction = planned.friction;
    box.restitution = planned.restitution;
    try
    {
        world.CreatePhysicsBody(entity);
    }
    catch (...)
    {
        world.DestroyEntity(entity); // no half-made collider that no rebuild would ever find
        throw;
    }
    return entity;
}

void CreateMergedTileCollider(const CollisionBuild& build, Vector2 cellSize, const TilemapCollisionState& state,
                              const FullTileColliderRect& block)
{
    const Vector2 size{cellSize.x * float(block.width), cellSize.y * float(block.height)};
    const Vector2 centre{cellSize.x * (float(block.column) + 0.5f * float(block.width)) + state.offset.x,
                         cellSize.y * (float(block.row) + 0.5f * float(block.height)) + state.offset.y};
    PlanTileCollider(build, PixelsToWorld(centre) + build.origin, PixelsToWorld(size), block.trigger,
                     block.friction, block.restitution);
}

// The solid cells of one layer in row-major order, each row a contiguous span, and which cells a block has taken.
// Blocks grow by walking these spans, so merging costs time near linear in the cells, whatever the map's size.
struct CellRows
{
    struct Span
    {
        std::int32_t row = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<FullTileColliderCell> cells;
    std::vector<Span> spans;
    std::vector<std::uint8_t> taken;
};

// A cell listed twice (overlapping chunks) keeps its first entry.
CellRows SortIntoRows(std::vector<FullTileColliderCell> cells)
{
    const auto rowMajor = [](const FullTileColliderCell& a, const FullTileColliderCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), rowMajor)) std::stable_sort(cells.begin(), cells.end(), rowMajor);
    const auto sameCell = [](const FullTileColliderCell& a, const FullTileColliderCell& b) {
        return a.row == b.row && a.column == b.column;
    };
    cells.erase(std::unique(cells.begin(), cells.end(), sameCell), cells.end());

    CellRows rows;
    rows.cells = std::move(cells);
    rows.taken.assign(rows.cells.size(), 0);
    for (std::size_t i = 0; i < rows.cells.size(); ++i)
    {
        if (rows.spans.empty() || rows.spans.back().row != rows.cells[i].row) rows.spans.push_back({rows.cells[i].row, i, i});
        rows.spans.back().end = i + 1;
    }
    return rows;
}

// The span's first cell of a run of `width` free cells of the anchor's material from its column on, if it has one.
bool FindFreeRun(const CellRows& rows, const CellRows::Span& span, const FullTileColliderCell& anchor,
                 std::int32_t width, std::size_t& first)
{
    // Columns rise by at least one a cell, so a column sits no later than its distance from the span's first
    // column, and no earlier than its distance back from the last: in a row with few gaps that leaves a few cells.
    const std::int64_t length = std::int64_t(span.end - span.begin);
    const std::int64_t fromFirst = std::int64_t(anchor.column) - rows.cells[span.begin].column;
    const std::int64_t fromLast = std::int64_t(rows.cells[span.end - 1].column) - anchor.column;
    if (fromFirst < 0 || fromLast < 0) return false;
    const auto begin = rows.cells.begin() + std::ptrdiff_t(span.begin) + std::max<std::int64_t>(0, length - 1 - fromLast);
    const auto end = rows.cells.begin() + std::ptrdiff_t(span.begin) + std::min(length, fromFirst + 1);
    const auto found = std::lower_bound(begin, end, anchor.column, [](const FullTileColliderCell& cell, std::int32_t column) {
        return cell.column < column;
    });
    first = std::size_t(found - rows.cells.begin());
    if (first + std::size_t(width) > span.end) return false;
    for (std::int32_t k = 0; k < width; ++k)
    {
        const std::size_t i = first + std::size_t(k);
        if (rows.taken[i] || std::int64_t(rows.cells[i].column) != std::int64_t(anchor.column) + k) return false;
        if (!SameMaterial(rows.cells[i], anchor)) return false;
    }
    return true;
}

// Grows a block from the top-most, left-most free cell: right along its row, then down while whole rows match.
// Marks its cells taken.
FullTileColliderRect GrowBlock(CellRows& rows, std::size_t spanIndex, std::size_t anchorIndex)
{
    const FullTileColliderCell anchor = rows.cells[anchorIndex];
    FullTileColliderRect block{anchor.column, anchor.row, 1, 1, anchor.trigger, anchor.friction, anchor.restitution};
    const CellRows::Span& first = rows.spans[spanIndex];
    for (std::size_t i = anchorIndex + 1; i < first.end; ++i)
    {
        const FullTileColliderCell& cell = rows.cells[i];
        if (rows.taken[i] || std::int64_t(cell.column) != std::int64_t(anchor.column) + block.width) break;
        if (!SameMaterial(cell, anchor)) break;
        ++block.width;
    }
    std::fill_n(rows.taken.begin() + std::ptrdiff_t(anchorIndex), block.width, std::uint8_t{1});
    for (std::size_t next = spanIndex + 1; next < rows.spans.size(); ++next)
    {
        const CellRows::Span& span = rows.spans[next];
        std::size_t run = 0;
        if (std::int64_t(span.row) != std::int64_t(anchor.row) + block.height) break;
        if (!FindFreeRun(rows, span, anchor, block.width, run)) break;
        std::fill_n(rows.taken.begin() + std::ptrdiff_t(run), block.width, std::uint8_t{1});
        ++block.height;
    }
    return block;
}

void BuildMergedTileColliders(const CollisionBuild& build, Vector2 cellSize, const TilemapCollisionState& state,
                              std::vector<FullTileColliderCell> cells)
{
    if (cells.empty()) return;
    CellRows rows = SortIntoRows(std::move(cells));
    for (std::size_t spanIndex = 0; spanIndex < rows.spans.size(); ++spanIndex)
    {
        for (std::size_t i = rows.spans[spanIndex].begin; i < rows.spans[spanIndex].end; ++i)
        {
            if (rows.taken[i]) continue; // inside an earlier block
            CreateMergedTileCollider(build, cellSize, state, GrowBlock(rows, spanIndex, i));
        }
    }
}

// The tile's size as drawn: its own image's, else its tileset's, else (unknown to the map file) its cell's.
Vector2 DrawnTileSize(const tiled::MapRuntime& map, std::uint32_t gid, const tiled::TileData& tile)
{
    if (!tile.textureId.empty() && tile.imageSize.x > 0.0f && tile.imageSize.y > 0.0f) return tile.imageSize;
    const tiled::TilesetData* tileset = map.FindTilesetByGid(gid);
    if (tileset != nullptr && tileset->tileSize.x > 0.0f && tileset->tileSize.y > 0.0f) return tileset->tileSize;
    return map.Meta().tileSize;
}

// One box per collision shape, each the shape's bounding box, placed on the tile as drawn (see tile_placement.h)
// and carried through the cell's flips; the shape's kind and rotation are not consulted.
void CreateCollisionObjects(const CollisionBuild& build, const TilemapCollisionState& state, tiled::TileInstance cell,
                            std::int32_t column, std::int32_t row, const tiled::TileData& tile)
{
    const Vector2 size = DrawnTileSize(build.map, cell.gid, tile);
    const tiled::TilesetData* tileset = build.map.FindTilesetByGid(cell.gid);
    const Vector2 tileOffset = tileset != nullptr ? tileset->tileOffset : Vector2{0.0f, 0.0f};
    const Rectangle placed =
        tiled::PlaceTile(build.map.Meta().tileSize, column, row, size, tileOffset, cell.flipFlags);
    for (const tiled::ObjectData& object : tile.collisionObjects)
    {
        if (object.aabb.width <= 0.0f || object.aabb.height <= 0.0f) continue; // points and degenerate shapes
        const Rectangle r = tiled::FlipTileRect(object.aabb, size, cell.flipFlags);
        const Vector2 centre{state.offset.x + placed.x + r.x + 0.5f * r.width,
                             state.offset.y + placed.y + r.y + 0.5f * r.height};
        const bool sensor = state.trigger || tile.runtimeFlags.trigger || object.runtimeFlags.trigger;
        PlanTileCollider(build, PixelsToWorld(centre) + build.origin, PixelsToWorld({r.width, r.height}),
                         sensor, tile.runtimeFlags.friction, tile.runtimeFlags.restitution);
    }
}

void ProcessTileInstance(const CollisionBuild& build, const TilemapCollisionState& state, tiled::TileInstance instance,
                         std::int32_t column, std::int32_t row, std::vector<FullTileColliderCell>& cells)
{
    if (instance.gid == 0) return;
    const tiled::TileData* tile = FindTile(build, instance.gid);
    const bool hasShapes = tile != nullptr && !tile->collisionObjects.empty();
    const bool tileSolid = tile != nullptr && tile->runtimeFlags.collidable;
    if (!state.collidable && !tileSolid && !hasShapes) return;

    if (hasShapes)
    {
        CreateCollisionObjects(build, state, instance, column, row, *tile);
        return; // the shapes replace the full cell, even in a collidable layer
    }
    FullTileColliderCell cell{column, row, state.trigger, 0.0f, 0.0f};
    if (tile != nullptr)
    {
        cell.trigger = cell.trigger || tile->runtimeFlags.trigger;
        cell.friction = tile->runtimeFlags.friction;
        cell.restitution = tile->runtimeFlags.restitution;
    }
    cells.push_back(cell);
}

void BuildTileLayerCollision(const CollisionBuild& build, const tiled::LayerData& layer,
                             const TilemapCollisionState& state)
{
    const tiled::TileLayerData& data = layer.tileLayer;
    std::vector<FullTileColliderCell> cells;
    if (!data.chunks.empty())
    {
        for (const tiled::ChunkData& chunk : data.chunks)
        {
            const auto width = static_cast<std::int32_t>(chunk.size.x);
            if (width <= 0) continue;
            const auto left = static_cast<std::int32_t>(chunk.position.x);
            const auto top = static_cast<std::int32_t>(chunk.position.y);
            for (std::size_t i = 0; i < chunk.tiles.size(); ++i)
                ProcessTileInstance(build, state, chunk.tiles[i], left + std::int32_t(i % std::size_t(width)),
                                    top + std::int32_t(i / std::size_t(width)), cells);
        }
    }
    else
    {
        const auto width = static_cast<std::int32_t>(build.map.Meta().tileCount.x);
        if (width <= 0) return;
        for (std::size_t i = 0; i < data.tiles.size(); ++i)
            ProcessTileInstance(build, state, data.tiles[i], std::int32_t(i % std::size_t(width)),
                                std::int32_t(i / std::size_t(width)), cells);
    }
    BuildMergedTileColliders(build, build.map.Meta().tileSize, state, std::move(cells));
}

void TraverseLayerCollision(const CollisionBuild& build, const tiled::LayerData& layer,
                            const TilemapCollisionState& parent)
{
    TilemapCollisionState state = parent;
    state.visible = parent.visible && layer.visible;
    state.collidable = parent.collidable || layer.runtimeFlags.collidable;
    state.trigger = parent.trigger || layer.runtimeFlags.trigger;
    state.offset = parent.offset + layer.offset;
    if (!state.visible) return; // a hidden layer takes its whole subtree out of collision

    if (layer.type == tiled::LayerType::Group)
    {
        for (const tiled::LayerData& child : layer.children) TraverseLayerCollision(build, child, state);
        return;
    }
    if (build.map.Meta().orientation != tiled::Orientation::Orthogonal) return;
    if (layer.type != tiled::LayerType::Tile) return;
    BuildTileLayerCollision(build, layer, state);
}

// Newest first: a shared body's fixture list starts with its newest fixture, so each one unlinks at once.
void DestroyColliders(World& world, TilemapComponent& tilemap)
{
    for (auto collider = tilemap.colliderEntities.rbegin(); collider != tilemap.colliderEntities.rend(); ++collider)
        if (world.IsValid(*collider)) world.DestroyEntity(*collider);
    tilemap.colliderEntities.clear();
    tilemap.colliderGrid = {};
}

} // namespace

void RebuildTilemapCollision(World& world, ecs::Entity mapEntity)
{
    if (!world.IsValid(mapEntity)) return;
    ecs::Registry& registry = world.Registry();
    auto* tilemap = registry.try_get<TilemapComponent>(mapEntity);
    const auto* transform = registry.try_get<TransformComponent>(mapEntity);
    if (tilemap == nullptr || transform == nullptr) return;
    // Read before any collider goes: destroying entities may move the map entity's transform in its storage.
    const Vector2 origin = transform->position;

    DestroyColliders(world, *tilemap);
    if (!tilemap->map) return;

    const std::shared_ptr<tiled::MapRuntime> map = tilemap->map; // held, so no rebuild step can free it
    const std::size_t room = registry.room() > kEntitiesLeftAfterColliders
                                 ? registry.room() - kEntitiesLeftAfterColliders
                                 : 0;
    std::vector<PlannedCollider> planned;
    const CollisionBuild build{*map, origin, TabulateTiles(*map), room, planned};
    for (const tiled::LayerData& layer : map->Layers()) TraverseLayerCollision(build, layer, TilemapCollisionState{});

    tilemap->colliderEntities.reserve(planned.size());
    try
    {
        for (const PlannedCollider& collider : planned)
            tilemap->colliderEntities.push_back(CreateTileColliderEntity(world, collider));
    }
    catch (...)
    {
        DestroyColliders(world, *tilemap);
        throw;
    }
    tilemap->colliderGrid = BuildColliderGrid(registry, tilemap->colliderEntities);
}
