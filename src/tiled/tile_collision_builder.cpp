// tile_collision_builder.cpp: the layer walk with inherited visibility, collidability, trigger and offset, the
// per-tile decision, the greedy same-material merge of full cells into rectangles (parallelograms on isometric maps;
// staggered and hexagonal cells stay one outline each), and the planned colliders made a batch at a time.
#include "tiled/tile_collision_builder.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "ecs/world.h"
#include "tiled/map_markers.h"
#include "tiled/map_paths.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/object_area.h"
#include "tiled/one_way_direction.h"
#include "tiled/property_bag.h"
#include "tiled/tile_fill.h"
#include "tiled/tile_layer_cells.h"
#include "tiled/tile_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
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
    Vector2 offset{0.0f, 0.0f};  // map pixels
    std::uint32_t tileLayer = 0; // the layer's index among the map's tile layers (tile_layer_cells.h)
};

struct FullTileColliderCell
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    bool trigger = false;
    float friction = 0.0f;
    float restitution = 0.0f;
    bool oneWay = false;
    Vector2 oneWayNormal{0.0f, 1.0f};
    bool breakable = false;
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
    bool oneWay = false;
    Vector2 oneWayNormal{0.0f, 1.0f};
    bool breakable = false;
};

// What one plan shares between its helpers. Colliders are planned first and made only once all of them are known
// to fit in the registry, so a map that is too large leaves nothing behind.
struct CollisionBuild
{
    const tiled::MapRuntime& map;
    std::vector<const tiled::LayerData*> tileLayers; // the map's tile layers in the order cells name them
    tiled::MapProjection projection;
    Vector2 origin;                                // world units: the map entity's position
    std::vector<const tiled::TileData*> tileByGid; // the map's described tiles by gid, up to kGidTableLimit
    std::vector<std::uint8_t> collidesAlone;       // by gid as above: 1 when the tile collides in any layer
    std::size_t room;                              // colliders the registry can take
    std::vector<PlannedTileCollider>& planned;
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

// Tiles with collision shapes or a collidable flag of their own collide whatever their layer says.
std::vector<std::uint8_t> TabulateCollidingAlone(const std::vector<const tiled::TileData*>& tileByGid)
{
    std::vector<std::uint8_t> table(tileByGid.size(), 0);
    for (std::size_t gid = 0; gid < table.size(); ++gid)
    {
        const tiled::TileData* tile = tileByGid[gid];
        table[gid] = tile != nullptr && (tile->runtimeFlags.collidable || !tile->collisionObjects.empty());
    }
    return table;
}

const tiled::TileData* FindTile(const CollisionBuild& build, std::uint32_t gid)
{
    return gid < build.tileByGid.size() ? build.tileByGid[gid] : build.map.FindTileByGid(gid);
}

// False only for a cell that cannot collide in a layer that is not collidable; beyond the table, the full test.
bool MayCollide(const CollisionBuild& build, const TilemapCollisionState& state, std::uint32_t gid)
{
    if (gid == 0) return false;
    return state.collidable || gid >= build.collidesAlone.size() || build.collidesAlone[gid] != 0;
}

// Exact float comparison on purpose: cells that differ at all in friction, restitution or the way a one-way cell
// lets bodies through must stay apart.
bool SameMaterial(const FullTileColliderCell& a, const FullTileColliderCell& b)
{
    return a.trigger == b.trigger && a.friction == b.friction && a.restitution == b.restitution &&
           a.breakable == b.breakable && a.oneWay == b.oneWay &&
           (!a.oneWay || (a.oneWayNormal.x == b.oneWayNormal.x && a.oneWayNormal.y == b.oneWayNormal.y));
}

TileColliderRules BlockRules(const TilemapCollisionState& state, const FullTileColliderRect& block)
{
    return {block.oneWay, block.oneWayNormal, block.breakable, {state.tileLayer, block.column, block.row},
            block.width,  block.height};
}

Vector2 PixelsToWorld(Vector2 pixels)
{
    return {pixels.x / kPixelsPerUnit, pixels.y / kPixelsPerUnit};
}

std::size_t RoomForColliders(const ecs::Registry& registry)
{
    return registry.room() > kEntitiesLeftAfterColliders ? registry.room() - kEntitiesLeftAfterColliders : 0;
}

std::string NoRoomMessage(std::size_t room)
{
    return "the map needs more colliders than the " + std::to_string(room) + " the entity registry has room for";
}

// Every table a plan of `map` reads, made once per plan.
CollisionBuild StartBuild(const tiled::MapRuntime& map, Vector2 origin, std::size_t room,
                          std::vector<PlannedTileCollider>& planned)
{
    std::vector<const tiled::TileData*> tileByGid = TabulateTiles(map);
    std::vector<std::uint8_t> collidesAlone = TabulateCollidingAlone(tileByGid);
    return {map,
            tiled::TileLayersInOrder(map),
            tiled::MakeMapProjection(map.Meta()),
            origin,
            std::move(tileByGid),
            std::move(collidesAlone),
            room,
            planned};
}

// Stops planning as soon as the registry is known to be too small, before anything is built for the map.
void PlanTileCollider(const CollisionBuild& build, Vector2 centre, Vector2 size, bool sensor, float friction,
                      float restitution, const ColliderPolygonComponent& outline = {}, TileSensorSource source = {},
                      const TileColliderRules& rules = {})
{
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    if (build.planned.size() >= build.room) throw std::length_error(NoRoomMessage(build.room));
    build.planned.push_back({centre, size, sensor, friction, restitution, outline, source, rules});
}

// A convex outline given in map pixels of the layer (offset not yet applied): its bounds become the box.
void PlanOutlineCollider(const CollisionBuild& build, const TilemapCollisionState& state, const Vector2* corners,
                         int count, bool sensor, float friction, float restitution, TileSensorSource source = {},
                         const TileColliderRules& rules = {})
{
    Vector2 low = corners[0];
    Vector2 high = corners[0];
    for (int i = 1; i < count; ++i)
    {
        low = {std::min(low.x, corners[i].x), std::min(low.y, corners[i].y)};
        high = {std::max(high.x, corners[i].x), std::max(high.y, corners[i].y)};
    }
    const Vector2 centre{0.5f * (low.x + high.x), 0.5f * (low.y + high.y)};
    ColliderPolygonComponent outline;
    outline.count = std::uint8_t(std::min<int>(count, int(outline.vertices.size())));
    for (std::size_t i = 0; i < outline.count; ++i)
        outline.vertices[i] = PixelsToWorld({corners[i].x - centre.x, corners[i].y - centre.y});
    PlanTileCollider(build, PixelsToWorld(centre + state.offset) + build.origin,
                     PixelsToWorld({high.x - low.x, high.y - low.y}), sensor, friction, restitution, outline, source,
                     rules);
}

// A door's target map is written relative to the map that holds the door.
std::string ResolveDoorTarget(const tiled::MapRuntime& map, const std::string* target)
{
    if (target == nullptr || target->empty()) return {};
    return tiled::ResolvePath(tiled::ParentFolder(map.Meta().mapPath), *target);
}

void AddSensor(ecs::Registry& registry, ecs::Entity entity, const tiled::MapRuntime& map, TileSensorSource source)
{
    auto& sensor = registry.emplace<SensorComponent>(entity);
    sensor.mapFile = std::filesystem::path(map.Meta().mapPath).filename().string();
    if (source.tileClass != nullptr) sensor.className = *source.tileClass;
    const tiled::ObjectData* object = source.object;
    if (object == nullptr) return;
    sensor.objectName = object->name;
    sensor.objectId = object->uid;
    sensor.className = object->className;
    if (!tiled::IsDoor(*object)) return;
    auto& door = registry.emplace<DoorComponent>(entity);
    door.targetMap = ResolveDoorTarget(map, tiled::FindStringProperty(object->properties, "target_map"));
    if (const std::string* spawn = tiled::FindStringProperty(object->properties, "target_spawn"))
        door.targetSpawn = *spawn;
}

// A breakable collider learns its map entity when the plan is installed: a plan may be made before its entity is.
ecs::Entity CreateTileColliderEntity(World& world, const tiled::MapRuntime& map, const PlannedTileCollider& planned)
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
    if (planned.outline.count >= 2) registry.emplace<ColliderPolygonComponent>(entity) = planned.outline;
    if (planned.sensor) AddSensor(registry, entity, map, planned.source);
    if (planned.rules.oneWay) registry.emplace<OneWayComponent>(entity).normal = planned.rules.oneWayNormal;
    if (planned.rules.breakable)
        registry.emplace<BreakableTileComponent>(entity) = {ecs::null, planned.rules.cell, planned.rules.columns,
                                                            planned.rules.rows};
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

// An isometric block of cells is a parallelogram: the top corner of its first cell, the right corner of the last
// cell of its first row, the bottom corner of its last cell and the left corner of the first cell of its last row.
void CreateIsometricBlockCollider(const CollisionBuild& build, const TilemapCollisionState& state,
                                  const FullTileColliderRect& block, const TileColliderRules& rules)
{
    const tiled::MapProjection& p = build.projection;
    const std::int64_t lastColumn = std::int64_t(block.column) + block.width - 1;
    const std::int64_t lastRow = std::int64_t(block.row) + block.height - 1;
    const Vector2 top = tiled::CellBoxCorner(p, block.column, block.row);
    const Vector2 right = tiled::CellBoxCorner(p, lastColumn, block.row);
    const Vector2 bottom = tiled::CellBoxCorner(p, lastColumn, lastRow);
    const Vector2 left = tiled::CellBoxCorner(p, block.column, lastRow);
    const Vector2 corners[] = {{left.x, left.y + 0.5f * p.tileHeight},
                               {top.x + 0.5f * p.tileWidth, top.y},
                               {right.x + p.tileWidth, right.y + 0.5f * p.tileHeight},
                               {bottom.x + 0.5f * p.tileWidth, bottom.y + p.tileHeight}};
    PlanOutlineCollider(build, state, corners, 4, block.trigger, block.friction, block.restitution, {}, rules);
}

void CreateMergedTileCollider(const CollisionBuild& build, Vector2 cellSize, const TilemapCollisionState& state,
                              const FullTileColliderRect& block, const TileColliderRules& rules)
{
    if (build.projection.orientation == tiled::Orientation::Isometric)
    {
        CreateIsometricBlockCollider(build, state, block, rules);
        return;
    }
    const Vector2 size{cellSize.x * float(block.width), cellSize.y * float(block.height)};
    const Vector2 centre{cellSize.x * (float(block.column) + 0.5f * float(block.width)) + state.offset.x,
                         cellSize.y * (float(block.row) + 0.5f * float(block.height)) + state.offset.y};
    PlanTileCollider(build, PixelsToWorld(centre) + build.origin, PixelsToWorld(size), block.trigger, block.friction,
                     block.restitution, {}, {}, rules);
}

// Sorts the solid cells of one layer into row-major order; a cell listed twice (overlapping chunks) keeps its
// first entry.
void SortIntoRows(std::vector<FullTileColliderCell>& cells)
{
    const auto rowMajor = [](const FullTileColliderCell& a, const FullTileColliderCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), rowMajor)) std::stable_sort(cells.begin(), cells.end(), rowMajor);
    const auto sameCell = [](const FullTileColliderCell& a, const FullTileColliderCell& b) {
        return a.row == b.row && a.column == b.column;
    };
    cells.erase(std::unique(cells.begin(), cells.end(), sameCell), cells.end());
}

// Whether the row's cells from `at` on are exactly the block's columns, in its material.
bool ContinuesBlock(const std::vector<FullTileColliderCell>& cells, std::size_t at, std::size_t rowEnd,
                    const FullTileColliderRect& block)
{
    if (at + std::size_t(block.width) > rowEnd) return false;
    const FullTileColliderCell material{
        0, 0, block.trigger, block.friction, block.restitution, block.oneWay, block.oneWayNormal, block.breakable};
    for (std::int32_t k = 0; k < block.width; ++k)
    {
        const FullTileColliderCell& cell = cells[at + std::size_t(k)];
        if (std::int64_t(cell.column) != std::int64_t(block.column) + k || !SameMaterial(cell, material)) return false;
    }
    return true;
}

// The greedy merge: from the top-most, left-most cell no block holds yet, a block grows right along its row, then
// down while the whole row below has its run of cells in its material. Only a block from further up can hold
// cells of a row, and blocks never overlap, so one sweep down the rows does the same: the blocks still growing
// claim their runs in each row first, then the row's unclaimed cells start new blocks. No cell is looked up, so
// the merge costs time linear in the cells. Blocks come out in the order of their top-left cells.
std::vector<FullTileColliderRect> MergeIntoBlocks(std::vector<FullTileColliderCell> cells)
{
    SortIntoRows(cells);
    std::vector<FullTileColliderRect> blocks;
    std::vector<std::size_t> growing;   // blocks that reached the row above, left to right
    std::vector<std::size_t> continued; // of those, the ones that go on into this row
    std::vector<std::size_t> started;   // blocks starting in this row
    std::vector<std::uint8_t> claimed;  // the row's cells held by a block from above
    for (std::size_t rowBegin = 0; rowBegin < cells.size();)
    {
        const std::int32_t row = cells[rowBegin].row;
        std::size_t rowEnd = rowBegin;
        while (rowEnd < cells.size() && cells[rowEnd].row == row) ++rowEnd;

        claimed.assign(rowEnd - rowBegin, 0);
        continued.clear();
        std::size_t at = rowBegin;
        for (const std::size_t index : growing)
        {
            FullTileColliderRect& block = blocks[index];
            if (std::int64_t(block.row) + block.height != row) continue; // rows in between had no cells
            while (at < rowEnd && cells[at].column < block.column) ++at;
            if (!ContinuesBlock(cells, at, rowEnd, block)) continue;
            std::fill_n(claimed.begin() + std::ptrdiff_t(at - rowBegin), block.width, std::uint8_t{1});
            ++block.height;
            continued.push_back(index);
        }

        started.clear();
        for (std::size_t i = rowBegin; i < rowEnd; ++i)
        {
            if (claimed[i - rowBegin]) continue;
            const FullTileColliderCell& anchor = cells[i];
            FullTileColliderRect block{anchor.column,
                                       row,
                                       1,
                                       1,
                                       anchor.trigger,
                                       anchor.friction,
                                       anchor.restitution,
                                       anchor.oneWay,
                                       anchor.oneWayNormal,
                                       anchor.breakable};
            while (i + 1 < rowEnd && !claimed[i + 1 - rowBegin] &&
                   std::int64_t(cells[i + 1].column) == std::int64_t(anchor.column) + block.width &&
                   SameMaterial(cells[i + 1], anchor))
            {
                ++block.width;
                ++i;
            }
            started.push_back(blocks.size());
            blocks.push_back(block);
        }

        growing.clear();
        std::merge(continued.begin(), continued.end(), started.begin(), started.end(), std::back_inserter(growing),
                   [&blocks](std::size_t a, std::size_t b) { return blocks[a].column < blocks[b].column; });
        rowBegin = rowEnd;
    }
    return blocks;
}

// Staggered and hexagonal cells join into no convex shape larger than one cell: each gets its own outline.
void BuildCellOutlineColliders(const CollisionBuild& build, const TilemapCollisionState& state,
                               std::vector<FullTileColliderCell> cells)
{
    SortIntoRows(cells);
    for (const FullTileColliderCell& cell : cells)
    {
        Vector2 corners[6];
        const int count = tiled::CellOutline(build.projection, cell.column, cell.row, corners);
        if (count >= 3)
            PlanOutlineCollider(
                build, state, corners, count, cell.trigger, cell.friction, cell.restitution, {},
                {cell.oneWay, cell.oneWayNormal, cell.breakable, {state.tileLayer, cell.column, cell.row}});
    }
}

void BuildMergedTileColliders(const CollisionBuild& build, Vector2 cellSize, const TilemapCollisionState& state,
                              std::vector<FullTileColliderCell> cells)
{
    const tiled::Orientation orientation = build.projection.orientation;
    if (orientation == tiled::Orientation::Staggered || orientation == tiled::Orientation::Hexagonal)
    {
        BuildCellOutlineColliders(build, state, std::move(cells));
        return;
    }
    for (const FullTileColliderRect& block : MergeIntoBlocks(std::move(cells)))
        CreateMergedTileCollider(build, cellSize, state, block, BlockRules(state, block));
}

// The tile's size as drawn: its own image's, else its tileset's, else (unknown to the map file) its cell's.
Vector2 DrawnTileSize(const tiled::MapRuntime& map, std::uint32_t gid, const tiled::TileData& tile)
{
    if (!tile.textureId.empty() && tile.imageSize.x > 0.0f && tile.imageSize.y > 0.0f) return tile.imageSize;
    const tiled::TilesetData* tileset = map.FindTilesetByGid(gid);
    if (tileset != nullptr && tileset->tileSize.x > 0.0f && tileset->tileSize.y > 0.0f) return tileset->tileSize;
    return map.Meta().tileSize;
}

// Where the tile's own pixels land in its cell, as the renderer draws them: at their own size, or (a tileset drawn at
// the grid size) in the cell's box, filled by the tileset's fill mode. `turned` is the tile's size as it stands.
Rectangle PlaceDrawnTile(const CollisionBuild& build, const tiled::TilesetData* tileset, Vector2 size, Vector2 turned,
                         std::int32_t column, std::int32_t row, std::uint8_t flipFlags)
{
    const Vector2 tileOffset = tileset != nullptr ? tileset->tileOffset : Vector2{0.0f, 0.0f};
    const Vector2 anchor = tiled::CellTileAnchor(build.projection, column, row);
    if (tileset == nullptr || tileset->renderSize != tiled::TileRenderSize::Grid)
        return tiled::PlaceTile(anchor, size, tileOffset, flipFlags);
    const Rectangle cell = tiled::PlaceTile(anchor, build.map.Meta().tileSize, tileOffset, flipFlags);
    return tiled::FitTile(cell, turned, tileset->fillMode);
}

// Where a corner of a shape lands when the tile's picture turns `degrees` clockwise on screen about `centre`.
Vector2 TurnAbout(Vector2 corner, Vector2 centre, float degrees)
{
    const double radians = double(degrees) * 0.017453292519943295;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double dx = corner.x - centre.x;
    const double dy = corner.y - centre.y;
    return {centre.x + float(dx * cosine - dy * sine), centre.y + float(dx * sine + dy * cosine)};
}

// One box per collision shape, each the shape's bounding box, placed on the tile as drawn (see tile_placement.h),
// carried through the cell's flips and scaled with a tile drawn at another size than its own; the shape's kind and
// rotation are not consulted. A hexagonal map's 60- and 120-degree turns turn the box with the picture, about its
// centre, into a four-cornered outline.
void CreateCollisionObjects(const CollisionBuild& build, const TilemapCollisionState& state, tiled::TileInstance cell,
                            std::int32_t column, std::int32_t row, const tiled::TileData& tile,
                            const TileColliderRules& rules)
{
    const bool hexagonal = build.projection.orientation == tiled::Orientation::Hexagonal;
    const std::uint8_t placement = hexagonal ? tiled::HexagonalPlacement(cell.flipFlags) : cell.flipFlags;
    const float turn = hexagonal ? tiled::HexagonalTurn(cell.flipFlags) : 0.0f;
    const Vector2 size = DrawnTileSize(build.map, cell.gid, tile);
    const bool transposed = (placement & tiled::kFlipDiagonal) != 0;
    const Vector2 turned = transposed ? Vector2{size.y, size.x} : size;
    const Rectangle placed =
        PlaceDrawnTile(build, build.map.FindTilesetByGid(cell.gid), size, turned, column, row, placement);
    const Vector2 scale{turned.x > 0.0f ? placed.width / turned.x : 1.0f,
                        turned.y > 0.0f ? placed.height / turned.y : 1.0f};
    const Vector2 pictureCentre{placed.x + 0.5f * placed.width, placed.y + 0.5f * placed.height};
    for (const tiled::ObjectData& object : tile.collisionObjects)
    {
        if (object.aabb.width <= 0.0f || object.aabb.height <= 0.0f) continue; // points and degenerate shapes
        const Rectangle flipped = tiled::FlipTileRect(object.aabb, size, placement);
        const Rectangle r{placed.x + flipped.x * scale.x, placed.y + flipped.y * scale.y, flipped.width * scale.x,
                          flipped.height * scale.y};
        const bool sensor = state.trigger || tile.runtimeFlags.trigger || object.runtimeFlags.trigger;
        const float friction = tile.runtimeFlags.friction;
        const float restitution = tile.runtimeFlags.restitution;
        if (turn != 0.0f)
        {
            const Vector2 corners[] = {TurnAbout({r.x, r.y}, pictureCentre, turn),
                                       TurnAbout({r.x + r.width, r.y}, pictureCentre, turn),
                                       TurnAbout({r.x + r.width, r.y + r.height}, pictureCentre, turn),
                                       TurnAbout({r.x, r.y + r.height}, pictureCentre, turn)};
            PlanOutlineCollider(build, state, corners, 4, sensor, friction, restitution, {nullptr, &tile.className},
                                sensor ? TileColliderRules{} : rules);
            continue;
        }
        const Vector2 centre{state.offset.x + r.x + 0.5f * r.width, state.offset.y + r.y + 0.5f * r.height};
        PlanTileCollider(build, PixelsToWorld(centre) + build.origin, PixelsToWorld({r.width, r.height}), sensor,
                         friction, restitution, {}, {nullptr, &tile.className}, sensor ? TileColliderRules{} : rules);
    }
}

TileColliderRules RulesOf(const CollisionBuild& build, const TilemapCollisionState& state, tiled::TileInstance instance,
                          std::int32_t column, std::int32_t row, const tiled::TileData* tile)
{
    TileColliderRules rules;
    if (tile == nullptr) return rules;
    rules.oneWay = tile->runtimeFlags.oneWay;
    if (rules.oneWay)
        rules.oneWayNormal =
            tiled::OneWayFaceNormal(build.projection, tiled::OneWayTileDirection(*tile), instance.flipFlags);
    rules.breakable = tile->runtimeFlags.breakable;
    rules.cell = {state.tileLayer, column, row};
    return rules;
}

void ProcessTileInstance(const CollisionBuild& build, const TilemapCollisionState& state, tiled::TileInstance instance,
                         std::int32_t column, std::int32_t row, std::vector<FullTileColliderCell>& cells)
{
    if (instance.gid == 0) return;
    const tiled::TileData* tile = FindTile(build, instance.gid);
    const bool hasShapes = tile != nullptr && !tile->collisionObjects.empty();
    const bool tileSolid = tile != nullptr && tile->runtimeFlags.collidable;
    if (!state.collidable && !tileSolid && !hasShapes) return;

    const TileColliderRules rules = RulesOf(build, state, instance, column, row, tile);
    if (hasShapes)
    {
        CreateCollisionObjects(build, state, instance, column, row, *tile, rules);
        return; // the shapes replace the full cell, even in a collidable layer
    }
    FullTileColliderCell cell{column, row, state.trigger, 0.0f, 0.0f};
    if (tile != nullptr)
    {
        cell.trigger = cell.trigger || tile->runtimeFlags.trigger;
        cell.friction = tile->runtimeFlags.friction;
        cell.restitution = tile->runtimeFlags.restitution;
    }
    cell.oneWay = !cell.trigger && rules.oneWay;
    cell.oneWayNormal = rules.oneWayNormal;
    cell.breakable = !cell.trigger && rules.breakable;
    cells.push_back(cell);
}

// A row-major run of cells from (left, top), `width` to a row. Most cells of a layer that is not collidable are
// passed over on one table look, before their column and row are needed.
void ScanTiles(const CollisionBuild& build, const TilemapCollisionState& state,
               const std::vector<tiled::TileInstance>& tiles, std::int32_t width, std::int32_t left, std::int32_t top,
               std::vector<FullTileColliderCell>& cells)
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    for (const tiled::TileInstance instance : tiles)
    {
        if (MayCollide(build, state, instance.gid))
            ProcessTileInstance(build, state, instance, left + column, top + row, cells);
        if (++column == width) column = 0, ++row;
    }
}

void BuildTileLayerCollision(const CollisionBuild& build, const tiled::LayerData& layer, TilemapCollisionState state)
{
    const tiled::TileLayerData& data = layer.tileLayer;
    state.tileLayer =
        std::uint32_t(std::find(build.tileLayers.begin(), build.tileLayers.end(), &layer) - build.tileLayers.begin());
    std::vector<FullTileColliderCell> cells;
    if (!data.chunks.empty())
    {
        for (const tiled::ChunkData& chunk : data.chunks)
        {
            const auto width = static_cast<std::int32_t>(chunk.size.x);
            if (width <= 0) continue;
            ScanTiles(build, state, chunk.tiles, width, static_cast<std::int32_t>(chunk.position.x),
                      static_cast<std::int32_t>(chunk.position.y), cells);
        }
    }
    else
    {
        const auto width = static_cast<std::int32_t>(build.map.Meta().tileCount.x);
        if (width <= 0) return;
        // Room for every cell up front: pages never written are never made resident, and no cell is copied twice.
        if (state.collidable) cells.reserve(data.tiles.size());
        ScanTiles(build, state, data.tiles, width, 0, 0, cells);
    }
    BuildMergedTileColliders(build, build.map.Meta().tileSize, state, std::move(cells));
}

// A polyline's segment as an edge: a box around it for its bounds (at least a pixel across, so a level segment has
// some), the two ends as its outline.
void PlanEdgeCollider(const CollisionBuild& build, const TilemapCollisionState& state, Vector2 a, Vector2 b)
{
    const Vector2 centre{0.5f * (a.x + b.x), 0.5f * (a.y + b.y)};
    ColliderPolygonComponent outline;
    outline.count = 2;
    outline.vertices[0] = PixelsToWorld({a.x - centre.x, a.y - centre.y});
    outline.vertices[1] = PixelsToWorld({b.x - centre.x, b.y - centre.y});
    const Vector2 size{std::max(std::fabs(b.x - a.x), 1.0f), std::max(std::fabs(b.y - a.y), 1.0f)};
    PlanTileCollider(build, PixelsToWorld(centre + state.offset) + build.origin, PixelsToWorld(size), false, 0.0f, 0.0f,
                     outline);
}

// A solid tile object collides in its tile's collision shapes, each the shape's box placed on the object's picture
// (flipped and scaled with it, turned with the object); without shapes, in its whole picture.
std::vector<tiled::ConvexPiece> TileObjectPieces(const CollisionBuild& build, const tiled::ObjectData& object)
{
    const tiled::TileData* tile = FindTile(build, object.tileId);
    if (tile == nullptr || tile->collisionObjects.empty())
        return tiled::ObjectAreaPieces(build.projection, object, {0.0f, 0.0f});
    const Vector2 size = DrawnTileSize(build.map, object.tileId, *tile);
    const Vector2 scale{size.x > 0.0f ? object.aabb.width / size.x : 1.0f,
                        size.y > 0.0f ? object.aabb.height / size.y : 1.0f};
    std::vector<tiled::ConvexPiece> pieces;
    for (const tiled::ObjectData& shape : tile->collisionObjects)
    {
        if (shape.aabb.width <= 0.0f || shape.aabb.height <= 0.0f) continue; // points and degenerate shapes
        const Rectangle flipped = tiled::FlipTileRect(shape.aabb, size, object.flipFlags);
        const Rectangle inPicture{flipped.x * scale.x, flipped.y * scale.y, flipped.width * scale.x,
                                  flipped.height * scale.y};
        pieces.push_back(tiled::TileObjectPiece(build.projection, object, inPicture, {0.0f, 0.0f}));
    }
    return pieces;
}

// A solid object: a static collider in its own shape (convex pieces, a chain of edges for a polyline).
void PlanSolidObject(const CollisionBuild& build, const TilemapCollisionState& state, const tiled::ObjectData& object)
{
    const std::vector<Vector2> path = tiled::ObjectPathPoints(build.projection, object, {0.0f, 0.0f});
    for (std::size_t i = 1; i < path.size(); ++i) PlanEdgeCollider(build, state, path[i - 1], path[i]);
    if (!path.empty()) return;
    const std::vector<tiled::ConvexPiece> pieces =
        object.tileId != 0 ? TileObjectPieces(build, object)
                           : tiled::ObjectAreaPieces(build.projection, object, {0.0f, 0.0f});
    for (const tiled::ConvexPiece& piece : pieces)
        PlanOutlineCollider(build, state, piece.corners.data(), piece.count, false, 0.0f, 0.0f);
}

// Doors and trigger objects become sensors in their own shape (a convex piece each, so a concave zone is several);
// collidable objects become solid. Hidden ones too: a zone or an invisible wall need not show to work.
void BuildObjectLayerColliders(const CollisionBuild& build, const tiled::LayerData& layer,
                               const TilemapCollisionState& state)
{
    for (const tiled::ObjectData& object : layer.objectLayer.objects)
    {
        if (tiled::IsDoor(object) || object.runtimeFlags.trigger)
        {
            for (const tiled::ConvexPiece& piece : tiled::ObjectAreaPieces(build.projection, object, {0.0f, 0.0f}))
                PlanOutlineCollider(build, state, piece.corners.data(), piece.count, true, 0.0f, 0.0f,
                                    {&object, nullptr});
            continue;
        }
        if (object.runtimeFlags.collidable) PlanSolidObject(build, state, object);
    }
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
    if (build.map.Meta().orientation == tiled::Orientation::None) return; // named at load as not colliding
    if (layer.type == tiled::LayerType::Tile) BuildTileLayerCollision(build, layer, state);
    if (layer.type == tiled::LayerType::Object) BuildObjectLayerColliders(build, layer, state);
}

// Newest first: a shared body's fixture list starts with its newest fixture, so each one unlinks at once.
void DestroyNewestFirst(World& world, std::vector<ecs::Entity>& colliders)
{
    for (auto collider = colliders.rbegin(); collider != colliders.rend(); ++collider)
        if (world.IsValid(*collider)) world.DestroyEntity(*collider);
    colliders.clear();
}

void NameMapEntity(ecs::Registry& registry, const std::vector<ecs::Entity>& colliders, ecs::Entity mapEntity)
{
    for (const ecs::Entity collider : colliders)
        if (auto* breakable = registry.try_get<BreakableTileComponent>(collider)) breakable->mapEntity = mapEntity;
}

// The tile layer that tile layer number `index` is (depth first, hidden ones counted) and what it inherits.
const tiled::LayerData* FindTileLayer(const std::vector<tiled::LayerData>& layers, const TilemapCollisionState& parent,
                                      std::uint32_t& index, TilemapCollisionState& found)
{
    for (const tiled::LayerData& layer : layers)
    {
        TilemapCollisionState state = parent;
        state.visible = parent.visible && layer.visible;
        state.collidable = parent.collidable || layer.runtimeFlags.collidable;
        state.trigger = parent.trigger || layer.runtimeFlags.trigger;
        state.offset = parent.offset + layer.offset;
        if (layer.type == tiled::LayerType::Tile && index-- == 0)
        {
            found = state;
            return &layer;
        }
        if (layer.type != tiled::LayerType::Group) continue;
        if (const tiled::LayerData* inside = FindTileLayer(layer.children, state, index, found)) return inside;
    }
    return nullptr;
}

// Every collider of the map made for the block, taken out of the map's list and destroyed.
void DestroyBlockColliders(World& world, TilemapComponent& tilemap, const BreakableTileComponent& block)
{
    ecs::Registry& registry = world.Registry();
    const auto ofBlock = [&](ecs::Entity entity) {
        const auto* breakable = registry.try_get<BreakableTileComponent>(entity);
        return breakable != nullptr && *breakable == block;
    };
    std::vector<ecs::Entity> doomed;
    std::copy_if(tilemap.colliderEntities.begin(), tilemap.colliderEntities.end(), std::back_inserter(doomed), ofBlock);
    tilemap.colliderEntities.erase(
        std::remove_if(tilemap.colliderEntities.begin(), tilemap.colliderEntities.end(), ofBlock),
        tilemap.colliderEntities.end());
    for (const ecs::Entity entity : doomed) world.DestroyEntity(entity);
}

} // namespace

void RebuildTileBlockCollision(World& world, ecs::Entity mapEntity, ecs::Entity collider)
{
    ecs::Registry& registry = world.Registry();
    if (!world.IsValid(collider) || !world.IsValid(mapEntity)) return;
    const auto* breakable = registry.try_get<BreakableTileComponent>(collider);
    auto* tilemap = registry.try_get<TilemapComponent>(mapEntity);
    if (breakable == nullptr || breakable->mapEntity != mapEntity || tilemap == nullptr || !tilemap->map) return;
    const BreakableTileComponent block = *breakable; // its collider goes first
    const Vector2 origin = registry.get<TransformComponent>(mapEntity).position;
    const std::shared_ptr<tiled::MapRuntime> map = tilemap->map;
    DestroyBlockColliders(world, *tilemap, block);

    std::uint32_t index = block.cell.tileLayer;
    TilemapCollisionState state;
    const tiled::LayerData* layer = FindTileLayer(map->Layers(), TilemapCollisionState{}, index, state);
    if (layer == nullptr || !state.visible) return;
    state.tileLayer = block.cell.tileLayer;
    TileColliderPlan plan;
    plan.map = map;
    const CollisionBuild build = StartBuild(*map, origin, RoomForColliders(registry), plan.planned);
    std::vector<FullTileColliderCell> cells;
    const auto width = std::int64_t(map->Meta().tileCount.x);
    for (std::int32_t row = block.cell.row; row < block.cell.row + block.rows; ++row)
        for (std::int32_t column = block.cell.column; column < block.cell.column + block.columns; ++column)
            if (const tiled::TileInstance* cell = tiled::FindCell(layer->tileLayer, width, column, row);
                cell != nullptr && MayCollide(build, state, cell->gid))
                ProcessTileInstance(build, state, *cell, column, row, cells);
    BuildMergedTileColliders(build, map->Meta().tileSize, state, std::move(cells));
    MakeTileColliders(world, plan, plan.planned.size());
    NameMapEntity(registry, plan.made, mapEntity);
    // Indexed with the grid's large colliders, which every look near a place returns: no grid rebuild per break.
    auto& rebuilt = registry.get<TilemapComponent>(mapEntity);
    rebuilt.colliderEntities.insert(rebuilt.colliderEntities.end(), plan.made.begin(), plan.made.end());
    rebuilt.colliderGrid.large.insert(rebuilt.colliderGrid.large.end(), plan.made.begin(), plan.made.end());
}

TileColliderPlan PlanTileColliders(const ecs::Registry& registry, std::shared_ptr<const tiled::MapRuntime> map,
                                   Vector2 origin)
{
    TileColliderPlan plan;
    plan.map = std::move(map);
    const CollisionBuild build = StartBuild(*plan.map, origin, RoomForColliders(registry), plan.planned);
    for (const tiled::LayerData& layer : plan.map->Layers())
        TraverseLayerCollision(build, layer, TilemapCollisionState{});
    return plan;
}

bool MakeTileColliders(World& world, TileColliderPlan& plan, std::size_t count)
{
    const std::size_t left = plan.planned.size() - plan.made.size();
    const std::size_t room = RoomForColliders(world.Registry());
    if (left > room)
    {
        DestroyTileColliders(world, plan);
        throw std::length_error(NoRoomMessage(room));
    }
    const std::size_t end = plan.made.size() + std::min(count, left);
    plan.made.reserve(plan.planned.size());
    try
    {
        while (plan.made.size() < end)
            plan.made.push_back(CreateTileColliderEntity(world, *plan.map, plan.planned[plan.made.size()]));
    }
    catch (...)
    {
        DestroyTileColliders(world, plan);
        throw;
    }
    return plan.made.size() == plan.planned.size();
}

void DestroyTileColliders(World& world, TileColliderPlan& plan)
{
    DestroyNewestFirst(world, plan.made);
}

void InstallTileColliders(ecs::Registry& registry, TileColliderPlan plan, ecs::Entity mapEntity)
{
    std::vector<PlannedTileCollider>().swap(plan.planned); // a big map's plan is megabytes the grid can use instead
    NameMapEntity(registry, plan.made, mapEntity);
    auto& tilemap = registry.get<TilemapComponent>(mapEntity);
    tilemap.colliderEntities = std::move(plan.made);
    tilemap.colliderGrid = BuildColliderGrid(registry, tilemap.colliderEntities);
}

void RebuildTilemapCollision(World& world, ecs::Entity mapEntity)
{
    if (!world.IsValid(mapEntity)) return;
    ecs::Registry& registry = world.Registry();
    auto* tilemap = registry.try_get<TilemapComponent>(mapEntity);
    const auto* transform = registry.try_get<TransformComponent>(mapEntity);
    if (tilemap == nullptr || transform == nullptr) return;
    // Read before any collider goes: destroying entities may move the map entity's transform in its storage.
    const Vector2 origin = transform->position;

    DestroyNewestFirst(world, tilemap->colliderEntities);
    tilemap->colliderGrid = {};
    if (!tilemap->map) return;

    TileColliderPlan plan = PlanTileColliders(registry, tilemap->map, origin);
    MakeTileColliders(world, plan, plan.planned.size());
    InstallTileColliders(registry, std::move(plan), mapEntity);
}
