// tile_collision_builder_test.cpp: which tiles collide, how full cells merge, what rebuilding does to old
// colliders, and colliders made a batch at a time.
#include "ecs/components.h"
#include "ecs/world.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Gids of the single tileset MakeMap builds, whose first gid is 1, so each tile's id is its gid
// minus one; every gid here except kPlain has a TileData entry.
constexpr std::uint32_t kPlain = 1;      // a tile the map does not describe
constexpr std::uint32_t kRough = 2;      // friction 0.5
constexpr std::uint32_t kShaped = 3;     // two collision rectangles and a point
constexpr std::uint32_t kSolid = 4;      // "collidable" of its own
constexpr std::uint32_t kSensorTile = 5; // collidable trigger

// One collider as read back from its entity's components: centre from the transform, size from the
// bounds, and sensor, friction and restitution from the box collider, all in world units.
struct Collider
{
    Vector2 centre;
    Vector2 size;
    bool sensor;
    float friction;
    float restitution;
};

// Sets id to gid - 1, which holds for a tileset whose first gid is 1, as MakeMap's is.
tiled::TileData Tile(std::uint32_t gid)
{
    tiled::TileData tile;
    tile.id = gid - 1;
    tile.gid = gid;
    return tile;
}

// An object with only a box and a shape kind; every other field keeps its default, so it neither
// collides nor triggers unless a test sets its flags.
tiled::ObjectData Shape(Rectangle aabb, tiled::ObjectShape shape = tiled::ObjectShape::Rectangle)
{
    tiled::ObjectData object;
    object.aabb = aabb;
    object.shape = shape;
    return object;
}

// Position and size count cells and tiles run row by row: in the chunk test the 2 x 2 chunks list
// their top row first, and those plain cells land on row -1, the chunks' top row.
tiled::ChunkData Chunk(Vector2 position, Vector2 size, std::vector<tiled::TileInstance> tiles)
{
    tiled::ChunkData chunk;
    chunk.position = position;
    chunk.size = size;
    chunk.tiles = std::move(tiles);
    return chunk;
}

// A 32-pixel orthogonal map with one tileset of gids 1..8 and the tiles above.
std::shared_ptr<tiled::MapRuntime> MakeMap(int width, int height)
{
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileCount = {float(width), float(height)};
    // 32-pixel cells are 0.32 world units at 100 pixels to the unit, the figure every expected
    // centre and size below builds on.
    map->Meta().tileSize = {32.0f, 32.0f};
    tiled::TilesetData tileset;
    tileset.firstGid = 1;
    // lastGid 8 leaves gids 6 to 8 inside the tileset with no tile data, like kPlain.
    tileset.lastGid = 8;
    tileset.tileSize = {32.0f, 32.0f};

    tiled::TileData rough = Tile(kRough);
    rough.runtimeFlags.friction = 0.5f;
    // Tile data is keyed by gid here, not by the id that Tile sets.
    tileset.tiles[kRough] = rough;

    tiled::TileData shaped = Tile(kShaped);
    shaped.runtimeFlags.collidable = true;
    shaped.runtimeFlags.restitution = 0.25f;
    // Shapes are in tile pixels from the tile's top-left corner: the first covers the lower half
    // of the 32-pixel tile, the second a small box near its top-left, and the point has no area.
    shaped.collisionObjects.push_back(Shape({0.0f, 16.0f, 32.0f, 16.0f}));
    shaped.collisionObjects.push_back(Shape({4.0f, 2.0f, 8.0f, 6.0f}));
    shaped.collisionObjects.push_back(Shape({10.0f, 10.0f, 0.0f, 0.0f}, tiled::ObjectShape::Point));
    tileset.tiles[kShaped] = shaped;

    tiled::TileData solid = Tile(kSolid);
    solid.runtimeFlags.collidable = true;
    tileset.tiles[kSolid] = solid;

    tiled::TileData sensor = Tile(kSensorTile);
    sensor.runtimeFlags.collidable = true;
    sensor.runtimeFlags.trigger = true;
    tileset.tiles[kSensorTile] = sensor;

    map->Tilesets().push_back(tileset);
    return map;
}

// A tile layer of the map's size; cells lists (column, row, gid).
tiled::LayerData TileLayer(const tiled::MapRuntime& map, const std::vector<std::tuple<int, int, std::uint32_t>>& cells,
                           bool collidable)
{
    // Only the layer's collidable flag and its tiles are set; offsets, parallax and trigger keep
    // their defaults unless a test changes them.
    tiled::LayerData layer;
    layer.runtimeFlags.collidable = collidable;
    const int width = int(map.Meta().tileCount.x);
    layer.tileLayer.tiles.resize(std::size_t(width) * std::size_t(map.Meta().tileCount.y));
    // Cells go row-major: on an 8-wide map, column 2 of row 3 is index 3 * 8 + 2 = 26. A cell
    // listed twice takes the later gid.
    for (const auto& [column, row, gid] : cells) layer.tileLayer.tiles[std::size_t(row * width + column)].gid = gid;
    return layer;
}

// To a thousandth of a unit, so boxes computed along different paths compare equal.
float Round(float value)
{
    // For example 0.32 * 3 may come out as 0.96000004 on one path and 0.96 on another; both round
    // to 0.96.
    return std::round(value * 1000.0f) / 1000.0f;
}

// Every fixture in the physics world as {left, top, right, bottom} in world units, sorted.
std::vector<std::array<float, 4>> FixtureBoxes(b2World& physics)
{
    std::vector<std::array<float, 4>> boxes;
    // Walks every body in the Box2D world, not only the map's, so any other body's fixtures would
    // be counted too.
    for (b2Body* body = physics.GetBodyList(); body; body = body->GetNext())
    {
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
        {
            b2AABB box;
            // Child index 0 is the single child of a polygon or edge shape; the box comes out in
            // world coordinates through the body's transform.
            fixture->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
            const float skin = fixture->GetShape()->m_radius; // Box2D pads polygons by this much
            boxes.push_back({Round(box.lowerBound.x + skin), Round(box.lowerBound.y + skin),
                             Round(box.upperBound.x - skin), Round(box.upperBound.y - skin)});
        }
    }
    // Sorting drops body and fixture order, so two builds compare equal when they make the same
    // boxes in any order.
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// Each test gets a fresh world with zero gravity and one entity carrying an empty
// TilemapComponent; tests that loop over cases reuse this one world and rely on each Build
// replacing the previous colliders.
class TileCollisionBuilderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Init must come before any Build: without it the rebuild throws and makes nothing, as the
        // uninitialised-world test shows.
        world.Init({0.0f, 0.0f});
        mapEntity = world.CreateEntity();
        world.Registry().emplace<TilemapComponent>(mapEntity);
    }

    void Build(std::shared_ptr<tiled::MapRuntime> map)
    {
        // The map is moved into the component, which the rebuild reads it from; a reset map makes
        // the rebuild remove every collider.
        world.Registry().get<TilemapComponent>(mapEntity).map = std::move(map);
        RebuildTilemapCollision(world, mapEntity);
    }

    // The recorded colliders, read back from their components, sorted by position for stable comparison.
    std::vector<Collider> Colliders()
    {
        std::vector<Collider> result;
        // colliderEntities lists the entities the last rebuild made for this map entity.
        for (const ecs::Entity entity : world.Registry().get<TilemapComponent>(mapEntity).colliderEntities)
        {
            auto& registry = world.Registry();
            const auto& box = registry.get<BoxColliderComponent>(entity);
            result.push_back({registry.get<TransformComponent>(entity).position,
                              registry.get<BoundsComponent>(entity).size, box.isSensor, box.friction, box.restitution});
        }
        // Sorting by y, then x, matches the order in which the greedy-merge cases list their
        // expected boxes.
        std::sort(result.begin(), result.end(), [](const Collider& a, const Collider& b) {
            return a.centre.y != b.centre.y ? a.centre.y < b.centre.y : a.centre.x < b.centre.x;
        });
        return result;
    }

    // The recorded colliders' boxes as {left, top, right, bottom} in world units, sorted.
    std::vector<std::array<float, 4>> ComponentBoxes()
    {
        std::vector<std::array<float, 4>> boxes;
        // Edges are centre minus and plus half the size: a box centred at 1.6 with width 3.2 spans
        // 0 to 3.2. Rounding lets these match FixtureBoxes exactly.
        for (const Collider& c : Colliders())
            boxes.push_back({Round(c.centre.x - 0.5f * c.size.x), Round(c.centre.y - 0.5f * c.size.y),
                             Round(c.centre.x + 0.5f * c.size.x), Round(c.centre.y + 0.5f * c.size.y)});
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }

    // Each collider's outline as corners in map pixels, in the order stored; empty for a plain box. Sorted by
    // their first corners.
    std::vector<std::vector<std::array<float, 2>>> Outlines()
    {
        std::vector<std::vector<std::array<float, 2>>> outlines;
        auto& registry = world.Registry();
        for (const ecs::Entity entity : registry.get<TilemapComponent>(mapEntity).colliderEntities)
        {
            std::vector<std::array<float, 2>> corners;
            // Only colliders with an outline carry a ColliderPolygonComponent; a plain box has
            // none, so try_get yields null and its corner list stays empty.
            const auto* outline = registry.try_get<ColliderPolygonComponent>(entity);
            const Vector2 centre = registry.get<TransformComponent>(entity).position;
            // Vertices are relative to the collider's centre; adding the centre and multiplying by
            // 100 gives map pixels, so vertex (-0.16, -0.16) about centre (0.16, 0.16) lands at
            // (0, 0).
            for (std::size_t i = 0; outline != nullptr && i < outline->count; ++i)
                corners.push_back({Round((centre.x + outline->vertices[i].x) * 100.0f),
                                   Round((centre.y + outline->vertices[i].y) * 100.0f)});
            outlines.push_back(corners);
        }
        // Sorted lexicographically, which orders outlines by their first corner and then by later
        // ones.
        std::sort(outlines.begin(), outlines.end());
        return outlines;
    }

    // Whether a fixture of the map's colliders holds the point (world units).
    bool AnyFixtureHolds(Vector2 point)
    {
        auto& registry = world.Registry();
        for (const ecs::Entity entity : registry.get<TilemapComponent>(mapEntity).colliderEntities)
        {
            // shapeId holds the collider's fixture; TestPoint checks the point against the shape
            // as placed by its body's transform.
            const b2Fixture* fixture = registry.get<BoxColliderComponent>(entity).shapeId;
            if (fixture != nullptr && fixture->TestPoint({point.x, point.y})) return true;
        }
        return false;
    }

    World world;
    // Stays null until SetUp creates the map entity.
    ecs::Entity mapEntity = ecs::null;
};


// A tolerance of 1e-5 world units absorbs float rounding between the builder's arithmetic and the
// literal expectations.
void ExpectBox(const Collider& collider, Vector2 centre, Vector2 size, const std::string& label)
{
    EXPECT_NEAR(collider.centre.x, centre.x, 1e-5f) << label;
    EXPECT_NEAR(collider.centre.y, centre.y, 1e-5f) << label;
    EXPECT_NEAR(collider.size.x, size.x, 1e-5f) << label;
    EXPECT_NEAR(collider.size.y, size.y, 1e-5f) << label;
}

// Exactly one collider, covering `pixels` (map pixels; the world has 100 to the metre).
void ExpectOneBoxAt(const std::vector<Collider>& colliders, const Rectangle& r, const std::string& label)
{
    // Pixels become world units: {192, 352, 32, 32} expects centre (2.08, 3.68) and size (0.32,
    // 0.32).
    ASSERT_EQ(colliders.size(), 1u) << label;
    ExpectBox(colliders[0], {(r.x + 0.5f * r.width) / 100.0f, (r.y + 0.5f * r.height) / 100.0f},
              {r.width / 100.0f, r.height / 100.0f}, label);
}

} // namespace

TEST_F(TileCollisionBuilderTest, RunOfPlainTilesBecomesOneStaticFrictionlessBox)
{
    auto map = MakeMap(10, 1);
    std::vector<std::tuple<int, int, std::uint32_t>> run;
    // kPlain has no TileData, so these cells are solid only because the layer is collidable.
    for (int column = 0; column < 10; ++column) run.emplace_back(column, 0, kPlain);
    map->Layers().push_back(TileLayer(*map, run, true));
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 1u);
    // Ten 32-pixel cells merge into one 320 x 32 pixel box centred at (160, 16) pixels, that is
    // (1.6, 0.16).
    ExpectBox(colliders[0], {1.6f, 0.16f}, {3.2f, 0.32f}, "run");
    EXPECT_FALSE(colliders[0].sensor);
    // With no tile data behind them, the cells bring friction and restitution of 0.
    EXPECT_EQ(colliders[0].friction, 0.0f);
    EXPECT_EQ(colliders[0].restitution, 0.0f);

    const ecs::Entity entity = world.Registry().get<TilemapComponent>(mapEntity).colliderEntities[0];
    const b2Body* body = world.Registry().get<Rigidbody2DComponent>(entity).bodyId;
    ASSERT_NE(body, nullptr);
    // Map colliders hang on a static body, so the simulation never moves them.
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_FALSE(world.Registry().all_of<SpriteComponent>(entity)) << "map colliders carry no sprite";
}

TEST_F(TileCollisionBuilderTest, DifferentFrictionSplitsTheRun)
{
    auto map = MakeMap(10, 1);
    std::vector<std::tuple<int, int, std::uint32_t>> run;
    // The rough tile at column 4 has friction 0.5, unlike its plain neighbours, so the run splits
    // into three boxes.
    for (int column = 0; column < 10; ++column) run.emplace_back(column, 0, column == 4 ? kRough : kPlain);
    map->Layers().push_back(TileLayer(*map, run, true));
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 3u);
    // Columns 0 to 3 span 0 to 128 pixels: width 1.28, centre 0.64; column 4 is centred at 4.5 *
    // 0.32 = 1.44; columns 5 to 9 span 160 to 320 pixels, centre 2.4.
    ExpectBox(colliders[0], {0.64f, 0.16f}, {1.28f, 0.32f}, "columns 0 to 3");
    ExpectBox(colliders[1], {1.44f, 0.16f}, {0.32f, 0.32f}, "column 4");
    EXPECT_FLOAT_EQ(colliders[1].friction, 0.5f);
    ExpectBox(colliders[2], {2.4f, 0.16f}, {1.6f, 0.32f}, "columns 5 to 9");
    EXPECT_EQ(colliders[2].friction, 0.0f);
}

TEST_F(TileCollisionBuilderTest, GreedyMergeShapes)
{
    using Cells = std::vector<std::tuple<int, int, std::uint32_t>>;
    // One hand-worked layer: the cells to place and the boxes the merge must give.
    struct Case
    {
        const char* name;
        Cells cells;
        std::vector<std::pair<Vector2, Vector2>> boxes; // centre and size in world units, sorted by y then x
    };
    // First case worked out: columns 2 to 4 and rows 3 to 4 span 64 to 160 by 96 to 160 pixels, a
    // 0.96 x 0.64 box centred at (1.12, 1.28). Where the lower block starts further left, the
    // upper pair at columns 1 and 2 grows down through row 1 first, leaving (0, 1) on its own.
    const Case cases[] = {
        {"3 x 2 block at column 2, row 3",
         {{2, 3, kPlain}, {3, 3, kPlain}, {4, 3, kPlain}, {2, 4, kPlain}, {3, 4, kPlain}, {4, 4, kPlain}},
         {{{1.12f, 1.28f}, {0.96f, 0.64f}}}},
        {"L shape",
         {{0, 0, kPlain}, {1, 0, kPlain}, {0, 1, kPlain}},
         {{{0.32f, 0.16f}, {0.64f, 0.32f}}, {{0.16f, 0.48f}, {0.32f, 0.32f}}}},
        {"shorter second row stops the downward growth",
         {{0, 0, kPlain}, {1, 0, kPlain}, {2, 0, kPlain}, {0, 1, kPlain}, {1, 1, kPlain}},
         {{{0.48f, 0.16f}, {0.96f, 0.32f}}, {{0.32f, 0.48f}, {0.64f, 0.32f}}}},
        {"a tile's own collidable flag in a plain layer",
         {{5, 5, kSolid}, {6, 5, kSolid}},
         {{{1.92f, 1.76f}, {0.64f, 0.32f}}}},
        {"a block below may start further left than the block above",
         {{1, 0, kPlain}, {2, 0, kPlain}, {0, 1, kPlain}, {1, 1, kPlain}, {2, 1, kPlain}},
         {{{0.64f, 0.32f}, {0.64f, 0.64f}}, {{0.16f, 0.48f}, {0.32f, 0.32f}}}},
        {"a gap in the second row stops the downward growth",
         {{0, 0, kPlain}, {1, 0, kPlain}, {2, 0, kPlain}, {0, 1, kPlain}, {2, 1, kPlain}},
         {{{0.48f, 0.16f}, {0.96f, 0.32f}}, {{0.16f, 0.48f}, {0.32f, 0.32f}}, {{0.80f, 0.48f}, {0.32f, 0.32f}}}},
        {"sensor tiles do not merge with solid ones",
         {{0, 0, kSolid}, {1, 0, kSensorTile}},
         {{{0.16f, 0.16f}, {0.32f, 0.32f}}, {{0.48f, 0.16f}, {0.32f, 0.32f}}}},
    };
    for (const Case& c : cases)
    {
        auto map = MakeMap(8, 8);
        // Only the case whose name mentions "own collidable" builds a non-collidable layer, so
        // kSolid's own flag must make its cells solid.
        const bool layerCollidable = std::string(c.name).find("own collidable") == std::string::npos;
        map->Layers().push_back(TileLayer(*map, c.cells, layerCollidable));
        // Reuses the fixture's world; Build drops the previous case's colliders.
        Build(map);
        const auto colliders = Colliders();
        ASSERT_EQ(colliders.size(), c.boxes.size()) << c.name;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            ExpectBox(colliders[i], c.boxes[i].first, c.boxes[i].second,
                      std::string(c.name) + " #" + std::to_string(i));
    }
}

// The merge against the plainest greedy there is: a grid of cells, each block grown from the first free cell in
// row-major order, right while the cells match, then down while the whole row below matches and is free.
TEST_F(TileCollisionBuilderTest, GreedyMergeMatchesAPlainGreedyOnRandomLayers)
{
    constexpr int kWidth = 14;
    constexpr int kHeight = 10;
    constexpr float kCell = 0.32f; // world units
    // Plain fills three of the six slots, so about half of all cells are plain and one in six is
    // empty, which gives long runs as well as breaks.
    const std::uint32_t gids[] = {0, kPlain, kPlain, kPlain, kRough, kSensorTile};
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        // Seeding with the loop index makes every layer the same from run to run, so a failing
        // seed can be replayed.
        std::mt19937 random(seed);
        std::vector<std::uint32_t> grid(kWidth * kHeight);
        std::vector<std::tuple<int, int, std::uint32_t>> cells;
        for (int row = 0; row < kHeight; ++row)
        {
            for (int column = 0; column < kWidth; ++column)
            {
                // Odd seeds empty rows 3 and 7, so no block can grow across them.
                const bool emptyRow = seed % 2 == 1 && row % 4 == 3; // rows without cells break every block
                const std::uint32_t gid = emptyRow ? 0 : gids[random() % std::size(gids)];
                grid[std::size_t(row * kWidth + column)] = gid;
                if (gid != 0) cells.emplace_back(column, row, gid);
            }
        }

        // The reference merge works on gids; plain, rough and sensor tiles each carry different
        // flags, so equal gids here mean equal collider properties.
        std::vector<std::array<float, 4>> expected;
        std::vector<bool> taken(grid.size(), false);
        const auto freeAndSame = [&](int column, int row, std::uint32_t gid) {
            const std::size_t i = std::size_t(row * kWidth + column);
            // The index is computed first but read only after both bounds checks pass, thanks to
            // short-circuiting; columns and rows never go below 0 here.
            return column < kWidth && row < kHeight && !taken[i] && grid[i] == gid;
        };
        for (int row = 0; row < kHeight; ++row)
        {
            for (int column = 0; column < kWidth; ++column)
            {
                const std::uint32_t gid = grid[std::size_t(row * kWidth + column)];
                // Empty cells and cells already covered by an earlier block start nothing.
                if (gid == 0 || !freeAndSame(column, row, gid)) continue;
                // The block grows right while the next cell has the same gid and is still free.
                int width = 1;
                while (freeAndSame(column + width, row, gid)) ++width;
                int height = 1;
                // A row below counts only if every cell under the block's width matches and is
                // free; one gap or one different gid stops the downward growth, as in the
                // hand-worked cases.
                const auto rowMatches = [&](int below) {
                    for (int k = 0; k < width; ++k)
                        if (!freeAndSame(column + k, below, gid)) return false;
                    return true;
                };
                while (rowMatches(row + height)) ++height;
                // Marks the block's cells taken so later start cells skip them.
                for (int y = row; y < row + height; ++y)
                    for (int x = column; x < column + width; ++x) taken[std::size_t(y * kWidth + x)] = true;
                // Edges in world units from cell indices: a block from column 2 with width 3 spans
                // 0.64 to 1.6.
                expected.push_back({Round(kCell * float(column)), Round(kCell * float(row)),
                                    Round(kCell * float(column + width)), Round(kCell * float(row + height))});
            }
        }
        std::sort(expected.begin(), expected.end());

        auto map = MakeMap(kWidth, kHeight);
        map->Layers().push_back(TileLayer(*map, cells, true));
        Build(map);
        // The seed in the message identifies which random layer failed.
        EXPECT_EQ(ComponentBoxes(), expected) << "seed " << seed;
    }
}

TEST_F(TileCollisionBuilderTest, GroupsPassCollidabilityDownAndHiddenGroupsRemoveTheirChildren)
{
    auto map = MakeMap(4, 4);
    tiled::LayerData group;
    group.type = tiled::LayerType::Group;
    group.runtimeFlags.collidable = true;
    // This child layer is not collidable itself; the group's flag makes its cell solid.
    group.children.push_back(TileLayer(*map, {{0, 0, kPlain}}, false));
    tiled::LayerData hidden;
    hidden.type = tiled::LayerType::Group;
    hidden.visible = false;
    // This layer and its tile are both collidable, yet they sit under a hidden group, so they give
    // nothing.
    hidden.children.push_back(TileLayer(*map, {{3, 3, kSolid}}, true));
    group.children.push_back(hidden);
    map->Layers().push_back(group);
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 1u);
    // Only cell (0, 0) remains: a 32-pixel box centred at (0.16, 0.16).
    ExpectBox(colliders[0], {0.16f, 0.16f}, {0.32f, 0.32f}, "cell of the collidable group's child");
}

TEST_F(TileCollisionBuilderTest, TriggerLayerMakesCellsAndShapesSensors)
{
    // Runs once with the trigger on the layer and once on an enclosing group, each time with a
    // fresh map.
    for (const char* flag : {"layer", "group"})
    {
        auto map = MakeMap(4, 1);
        tiled::LayerData layer = TileLayer(*map, {{0, 0, kPlain}, {2, 0, kShaped}}, true);
        if (std::string(flag) == "layer")
        {
            layer.runtimeFlags.trigger = true;
            map->Layers().push_back(layer);
        }
        else
        {
            tiled::LayerData group;
            group.type = tiled::LayerType::Group;
            group.runtimeFlags.trigger = true;
            group.children.push_back(layer);
            map->Layers().push_back(group);
        }
        Build(map);
        const auto colliders = Colliders();
        // kPlain's cell gives one collider and kShaped's two rectangles give two, its point none;
        // every one is a sensor, though kShaped's own trigger flag is off.
        ASSERT_EQ(colliders.size(), 3u) << flag;
        for (const Collider& collider : colliders) EXPECT_TRUE(collider.sensor) << flag;
    }
}

// A 64-pixel grid with tiles larger than their cells, an offset tileset and an image-collection tile.
std::shared_ptr<tiled::MapRuntime> MakeDrawnPlacementMap()
{
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileCount = {8.0f, 8.0f};
    map->Meta().tileSize = {64.0f, 64.0f};
    // Each tileset holds one tile with id 0 whose gid is both the tileset's first and last gid, 1
    // to 5 in call order, so tileset index 0 is the tree and 3 the pillar.
    const auto addTileset = [&](std::uint32_t gid, Vector2 tileSize, Vector2 tileOffset, tiled::TileData tile) {
        tiled::TilesetData tileset;
        tileset.firstGid = gid;
        tileset.lastGid = gid;
        tileset.tileSize = tileSize;
        tileset.tileOffset = tileOffset;
        tile.id = 0;
        tile.gid = gid;
        tileset.tiles[gid] = std::move(tile);
        map->Tilesets().push_back(std::move(tileset));
    };
    tiled::TileData tree; // a trunk at the foot of a 192 x 192 tree, left of its middle
    tree.collisionObjects.push_back(Shape({64.0f, 160.0f, 32.0f, 32.0f}));
    addTileset(1, {192.0f, 192.0f}, {0.0f, 0.0f}, tree);
    tiled::TileData crate;
    crate.collisionObjects.push_back(Shape({0.0f, 0.0f, 16.0f, 16.0f}));
    // The crate's tileset offset of (4, -8) shifts its drawing, and its shape with it, 4 pixels
    // right and 8 up.
    addTileset(2, {64.0f, 64.0f}, {4.0f, -8.0f}, crate);
    tiled::TileData mark; // off every axis of symmetry, so each flip lands it elsewhere
    mark.collisionObjects.push_back(Shape({4.0f, 8.0f, 12.0f, 20.0f}));
    addTileset(3, {64.0f, 64.0f}, {0.0f, 0.0f}, mark);
    tiled::TileData pillar; // its own 64 x 128 image; solid at its foot
    // The pillar's image size of 64 x 128, not its tileset's 192 x 192, decides where it is drawn
    // and how its shape flips.
    pillar.textureId = "texture:pillar.png";
    pillar.imageSize = {64.0f, 128.0f};
    pillar.collisionObjects.push_back(Shape({0.0f, 96.0f, 64.0f, 32.0f}));
    addTileset(4, {192.0f, 192.0f}, {0.0f, 0.0f}, pillar);
    tiled::TileData boulder; // solid as a whole, no shapes
    boulder.runtimeFlags.collidable = true;
    // The boulder has no shapes, so only its collidable flag can make it solid, and then as its
    // whole cell.
    addTileset(5, {192.0f, 192.0f}, {0.0f, 0.0f}, boulder);
    return map;
}

// One tile layer on the 8 x 8 placement map holding one tile at (column, row).
void PlaceOneTile(tiled::MapRuntime& map, tiled::TileInstance tile, int column, int row)
{
    tiled::LayerData layer;
    // 64 cells for the 8 x 8 grid, indexed row * 8 + column; the layer is not collidable, so only
    // the tile's own shapes or flag can collide.
    layer.tileLayer.tiles.resize(64);
    layer.tileLayer.tiles[std::size_t(row * 8 + column)] = tile;
    map.Layers().push_back(std::move(layer));
}

TEST_F(TileCollisionBuilderTest, TileShapesLandWhereTheTileIsDrawnWithItsFlips)
{
    constexpr std::uint8_t H = tiled::kFlipHorizontal, V = tiled::kFlipVertical, D = tiled::kFlipDiagonal;
    // One placed tile, with its gid and flip flags, and the single box its shape must give.
    struct Case
    {
        const char* name;
        tiled::TileInstance tile;
        int column, row;
        Rectangle expected; // map pixels
    };
    // Turns are worked out as turns of the tile's square: a quarter turn clockwise takes (x, y) to (64 - y, x).
    const Case cases[] = {
        {"tree trunk at the foot of the cell, not 128 pixels below", {1, 0}, 2, 5, {192, 352, 32, 32}},
        {"tree mirrored: the trunk right of the middle", {1, H}, 2, 5, {224, 352, 32, 32}},
        {"tileset offset", {2, 0}, 1, 1, {68, 56, 16, 16}},
        {"unflipped", {3, 0}, 0, 0, {4, 8, 12, 20}},
        {"horizontal", {3, H}, 0, 0, {48, 8, 12, 20}},
        {"vertical", {3, V}, 0, 0, {4, 36, 12, 20}},
        {"half a turn", {3, H | V}, 0, 0, {48, 36, 12, 20}},
        {"transposed", {3, D}, 0, 0, {8, 4, 20, 12}},
        {"quarter turn clockwise", {3, H | D}, 0, 0, {36, 4, 20, 12}},
        {"quarter turn back", {3, V | D}, 0, 0, {8, 48, 20, 12}},
        {"the other diagonal", {3, H | V | D}, 0, 0, {36, 48, 20, 12}},
        {"tall image transposed: lies on its side, foot to the right", {4, D}, 3, 3, {288, 192, 32, 64}},
    };
    // Tree at column 2, row 5: the cell spans y 320 to 384 and the 192-pixel tile is drawn up from
    // its bottom, so the tile's top is at 192, the trunk at y 192 + 160 = 352 and x 128 + 64 =
    // 192. Mirrored, x becomes 128 + (192 - 64 - 32) = 224.
    for (const Case& c : cases)
    {
        auto map = MakeDrawnPlacementMap();
        PlaceOneTile(*map, c.tile, c.column, c.row);
        Build(map);
        // Transposed pillar: the 64 x 128 image lies 128 wide and 64 tall on its cell's bottom at
        // 256, so its top is at 192; the shape (0, 96, 64, 32) transposes to (96, 0, 32, 64),
        // giving (288, 192, 32, 64).
        ExpectOneBoxAt(Colliders(), c.expected, c.name);
    }
}

// A tileset drawn at the grid size (Tiled 1.9) draws its tiles in the 64-pixel cell: their shapes shrink with them.
TEST_F(TileCollisionBuilderTest, TilesDrawnAtTheGridSizeScaleTheirShapesWithThem)
{
    struct Case
    {
        const char* name;
        std::size_t tileset; // 0: the 192 x 192 tree, 3: the 64 x 128 pillar
        tiled::TileRenderSize size;
        tiled::FillMode mode;
        tiled::TileInstance tile;
        int column, row;
        Rectangle expected; // map pixels
    };
    const Case cases[] = {
        {"at its own size", 0, tiled::TileRenderSize::Tile, tiled::FillMode::Stretch, {1, 0}, 2, 5, {192, 352, 32, 32}},
        {"tree stretched to the cell: a third", 0, tiled::TileRenderSize::Grid, tiled::FillMode::Stretch, {1, 0}, 2, 5,
         {128.0f + 64.0f / 3.0f, 320.0f + 160.0f / 3.0f, 32.0f / 3.0f, 32.0f / 3.0f}},
        {"pillar fitted: half, centred", 3, tiled::TileRenderSize::Grid, tiled::FillMode::PreserveAspectFit, {4, 0}, 3,
         3, {208, 240, 32, 16}},
        {"pillar fitted lying on its side", 3, tiled::TileRenderSize::Grid, tiled::FillMode::PreserveAspectFit,
         {4, tiled::kFlipDiagonal}, 3, 3, {240, 208, 16, 32}},
    };
    // Tree stretched: scale 64 / 192 = 1/3, so the trunk (64, 160, 32, 32) becomes about (21.3,
    // 53.3, 10.7, 10.7) in the cell at (128, 320). Pillar fitted: 64 x 128 keeps its aspect at
    // scale 0.5, 32 x 64 centred 16 pixels in, so its shape (0, 96, 64, 32) becomes (0, 48, 32,
    // 16) and lands at (208, 240); on its side the 128 x 64 picture becomes 64 x 32 centred 16
    // pixels down, and the transposed shape (96, 0, 32, 64) halves to (48, 0, 16, 32), landing at
    // (240, 208).
    for (const Case& c : cases)
    {
        auto map = MakeDrawnPlacementMap();
        // Render size and fill mode are set on one tileset of a fresh map, so each case changes
        // only its own tile.
        map->Tilesets()[c.tileset].renderSize = c.size;
        map->Tilesets()[c.tileset].fillMode = c.mode;
        PlaceOneTile(*map, c.tile, c.column, c.row);
        Build(map);
        ExpectOneBoxAt(Colliders(), c.expected, c.name);
    }
}

TEST_F(TileCollisionBuilderTest, WholeTileCollidersFillTheirCellWhateverTheTilesSizeOrFlips)
{
    auto map = MakeDrawnPlacementMap();
    tiled::LayerData layer;
    layer.runtimeFlags.collidable = true;
    layer.tileLayer.tiles.resize(64);
    // Index 9 is column 1, row 1 of the 8-wide layer; the collidable boulder has no shapes, so it
    // fills its 64-pixel cell whatever its 192-pixel size and its flips.
    layer.tileLayer.tiles[9] = {5, tiled::kFlipDiagonal | tiled::kFlipHorizontal}; // the 192-pixel boulder, turned
    // Gid 6 lies past every tileset's last gid; in a collidable layer its cell still collides.
    layer.tileLayer.tiles[10] = {6, 0};                                             // a gid without a tile
    map->Layers().push_back(std::move(layer));
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 1u);
    // Cells (1, 1) and (2, 1) span x 64 to 192 and y 64 to 128 pixels: centre (1.28, 0.96), size
    // (1.28, 0.64).
    ExpectBox(colliders[0], {1.28f, 0.96f}, {1.28f, 0.64f}, "cells (1, 1) and (2, 1), merged");
}

TEST_F(TileCollisionBuilderTest, CollisionShapesReplaceTheCellAndPointsMakeNothing)
{
    auto map = MakeMap(4, 4);
    map->Layers().push_back(TileLayer(*map, {{1, 2, kShaped}}, true));
    Build(map);

    // Tile origin (32, 64) px: rectangles (0, 16, 32, 16) and (4, 2, 8, 6) relative to it.
    const auto colliders = Colliders();
    // Two colliders, not three: the point has no area, and the shapes take the cell's place, so no
    // full-cell box is added.
    ASSERT_EQ(colliders.size(), 2u);
    // The small rectangle spans (36, 66) to (44, 72) pixels, centre (40, 69); the bottom half
    // spans (32, 80) to (64, 96), centre (48, 88).
    ExpectBox(colliders[0], {0.40f, 0.69f}, {0.08f, 0.06f}, "small rectangle");
    ExpectBox(colliders[1], {0.48f, 0.88f}, {0.32f, 0.16f}, "bottom half");
    // The tile's restitution of 0.25 carries to its shape colliders.
    EXPECT_FLOAT_EQ(colliders[1].restitution, 0.25f);
    EXPECT_FALSE(colliders[1].sensor);
}

TEST_F(TileCollisionBuilderTest, ShapeTriggerMakesOnlyThatShapeASensor)
{
    auto map = MakeMap(2, 2);
    auto& shaped = map->Tilesets()[0].tiles[kShaped];
    // Index 1 is the small rectangle; only its trigger flag is set.
    shaped.collisionObjects[1].runtimeFlags.trigger = true;
    // The layer is not collidable; kShaped's own flag makes its shapes solid.
    map->Layers().push_back(TileLayer(*map, {{0, 0, kShaped}}, false));
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 2u);
    // Sorted by y, the small rectangle (centre y 5 pixels) comes before the bottom half (centre y
    // 24).
    EXPECT_TRUE(colliders[0].sensor) << "the small rectangle carries the trigger";
    EXPECT_FALSE(colliders[1].sensor);
}

TEST_F(TileCollisionBuilderTest, LayerOffsetsAndMapPositionMoveColliders)
{
    auto map = MakeMap(4, 4);
    tiled::LayerData group;
    group.type = tiled::LayerType::Group;
    group.offset = {10.0f, 0.0f};
    tiled::LayerData layer = TileLayer(*map, {{0, 0, kPlain}, {1, 1, kShaped}}, true);
    layer.offset = {6.0f, -32.0f};
    group.children.push_back(layer);
    map->Layers().push_back(group);
    // The map entity's position, (1, 2) world units, is added to every collider on top of the
    // offsets.
    world.Registry().get<TransformComponent>(mapEntity).position = {1.0f, 2.0f};
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 3u);
    // The group's 10 and the layer's 6 pixels add up to 16 in x, and the layer's -32 lifts
    // everything a cell: 0.16 and -0.32 world units. The full cell at (0, 0) is centred at (0.16,
    // 0.16) before that.
    ExpectBox(colliders[0], {1.0f + 0.16f + 0.16f, 2.0f + 0.16f - 0.32f}, {0.32f, 0.32f}, "full cell");
    // kShaped sits in cell (1, 1) with origin (32, 32) pixels, so its small shape is centred at
    // (40, 37) and its bottom half at (48, 56) before the offsets.
    ExpectBox(colliders[1], {1.0f + 0.16f + 0.40f, 2.0f - 0.32f + 0.37f}, {0.08f, 0.06f}, "small shape");
    ExpectBox(colliders[2], {1.0f + 0.16f + 0.48f, 2.0f - 0.32f + 0.56f}, {0.32f, 0.16f}, "bottom-half shape");
}

// Parallax shifts what the camera shows, never the world: a layer's colliders stay where its cells lie.
TEST_F(TileCollisionBuilderTest, ParallaxFactorsLeaveCollidersWhereTheCellsLie)
{
    const auto boxes = [&](Vector2 groupFactor, Vector2 layerFactor) {
        auto map = MakeMap(4, 4);
        // A parallax origin away from (0, 0), so factors applied about it would shift the boxes.
        map->Meta().parallaxOrigin = {100.0f, 50.0f};
        tiled::LayerData group;
        group.type = tiled::LayerType::Group;
        group.parallaxFactor = groupFactor;
        tiled::LayerData layer = TileLayer(*map, {{0, 0, kPlain}, {1, 0, kPlain}, {2, 3, kShaped}}, true);
        layer.parallaxFactor = layerFactor;
        group.children.push_back(layer);
        map->Layers().push_back(group);
        Build(map);
        return ComponentBoxes();
    };
    const auto still = boxes({1.0f, 1.0f}, {1.0f, 1.0f});
    ASSERT_EQ(still.size(), 3u);
    // Factors of 0.5, 0, 2 and -1 on the group or the layer all give the same boxes as factors of
    // 1.
    EXPECT_EQ(boxes({0.5f, 1.0f}, {1.0f, 0.0f}), still);
    EXPECT_EQ(boxes({1.0f, 1.0f}, {2.0f, -1.0f}), still);
}

TEST_F(TileCollisionBuilderTest, RebuildingReplacesTheOldCollidersAndTheirBodies)
{
    auto map = MakeMap(4, 1);
    // kPlain at column 0 and kSolid at column 2 are not adjacent, so they give two colliders.
    map->Layers().push_back(TileLayer(*map, {{0, 0, kPlain}, {2, 0, kSolid}}, true));
    Build(map);
    const std::vector<ecs::Entity> first = world.Registry().get<TilemapComponent>(mapEntity).colliderEntities;
    ASSERT_EQ(first.size(), 2u);
    // The Box2D world is reached through the first body before the rebuild destroys that body; the
    // world itself outlives it.
    b2World* physics = world.Registry().get<Rigidbody2DComponent>(first[0]).bodyId->GetWorld();

    RebuildTilemapCollision(world, mapEntity);

    EXPECT_EQ(Colliders().size(), 2u);
    // Every entity of the first build is destroyed, not reused.
    for (const ecs::Entity old : first) EXPECT_FALSE(world.IsValid(old));
    ASSERT_EQ(physics->GetBodyCount(), 1) << "neighbouring colliders share their region's static body";
    EXPECT_EQ(FixtureBoxes(*physics).size(), 2u);

    // With the map reset, a rebuild only removes: no colliders and no bodies remain.
    world.Registry().get<TilemapComponent>(mapEntity).map.reset();
    RebuildTilemapCollision(world, mapEntity);
    EXPECT_TRUE(Colliders().empty());
    EXPECT_EQ(physics->GetBodyCount(), 0);
}

TEST_F(TileCollisionBuilderTest, RebuildsBeforeAndAfterAStepGiveTheSameBoxes)
{
    auto map = MakeMap(12, 6);
    std::vector<std::tuple<int, int, std::uint32_t>> cells;
    // (column * 7 + row * 3) % 5 == 0 leaves scattered gaps and column 6 is rough, so the layer
    // needs many boxes of both frictions.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 12; ++column)
            if ((column * 7 + row * 3) % 5 != 0) cells.emplace_back(column, row, column == 6 ? kRough : kPlain);
    // Cell (11, 5) gives 77 + 15 = 92 and 92 % 5 = 2, so it is already listed as plain; TileLayer
    // writes cells in list order, so kShaped replaces it.
    cells.emplace_back(11, 5, kShaped);
    map->Layers().push_back(TileLayer(*map, cells, true));
    Build(map);
    const std::size_t colliders = Colliders().size();
    const ecs::Entity any = world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.front();
    // The same Box2D world is kept across rebuilds, so its fixtures can be compared before and
    // after.
    b2World& physics = *world.Registry().get<Rigidbody2DComponent>(any).bodyId->GetWorld();
    const std::vector<std::array<float, 4>> built = FixtureBoxes(physics);
    // One fixture per collider entity.
    ASSERT_EQ(built.size(), colliders);
    EXPECT_EQ(built, ComponentBoxes()) << "every fixture sits where its components say";

    RebuildTilemapCollision(world, mapEntity);
    EXPECT_EQ(FixtureBoxes(physics), built) << "rebuilt before any step";
    // A simulation step runs in between, so the second rebuild starts from stepped bodies.
    world.Step(1.0f / 60.0f, 4);
    RebuildTilemapCollision(world, mapEntity);
    EXPECT_EQ(FixtureBoxes(physics), built) << "rebuilt after a step";
    EXPECT_EQ(ComponentBoxes(), built);
}

// Solid objects collide in their own shape: a turned rectangle, tile objects in their tile's shapes (flipped and
// scaled with the picture) or their whole picture, a polyline as a chain of edges; an object without the flag not.
TEST_F(TileCollisionBuilderTest, CollidableObjectsBecomeSolidInTheirOwnShape)
{
    auto map = MakeMap(8, 8);
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Object;
    const auto solid = [](tiled::ObjectData object) {
        object.runtimeFlags.collidable = true;
        return object;
    };
    tiled::ObjectData shaped = solid(Shape({64.0f, 64.0f, 32.0f, 32.0f}));
    // tileId holds a gid here, so kShaped's shapes are placed on the object's picture.
    shaped.tileId = kShaped;
    // A tile object's position is its picture's bottom-left corner: the box (64, 64, 32, 32) ends
    // at y 96.
    shaped.position = {64.0f, 96.0f};
    // The 64-pixel picture is twice the tile's 32 pixels, so its shapes scale by 2.
    tiled::ObjectData bigFlipped = solid(Shape({128.0f, 128.0f, 64.0f, 64.0f}));
    bigFlipped.tileId = kShaped;
    bigFlipped.position = {128.0f, 192.0f};
    bigFlipped.flipFlags = 0x4;
    // kSolid has no shapes but is collidable, so its whole 32-pixel picture is solid.
    tiled::ObjectData plainTile = solid(Shape({0.0f, 224.0f, 32.0f, 32.0f}));
    plainTile.tileId = kSolid;
    plainTile.position = {0.0f, 256.0f};
    tiled::ObjectData turned = solid(Shape({200.0f, 20.0f, 40.0f, 10.0f}));
    turned.position = {200.0f, 20.0f};
    // Turned 90 degrees about its corner at (200, 20), the 40 x 10 box spans x 190 to 200 and y 20
    // to 60, where the probe at (195, 40) pixels finds it.
    turned.rotation = 90.0f;
    tiled::ObjectData fence = solid(Shape({100.0f, 250.0f, 50.0f, 40.0f}, tiled::ObjectShape::Polyline));
    fence.position = {100.0f, 250.0f};
    // Points are relative to the object's position, so the fence runs from (100, 250) to (150,
    // 250) and on to (150, 290).
    fence.points.points = {{0, 0}, {50, 0}, {50, 40}};
    // Without the collidable flag the sign makes no collider.
    tiled::ObjectData sign = Shape({300.0f, 300.0f, 16.0f, 16.0f});
    sign.position = {300.0f, 300.0f};
    layer.objectLayer.objects = {shaped, bigFlipped, plainTile, turned, fence, sign};
    map->Layers().push_back(layer);
    Build(map);

    // Probes are pixels over 100: (0.80, 0.90) is pixel (80, 90), inside the lower shape at (64,
    // 80) to (96, 96); pixel (80, 76) falls between the small shape's bottom at 72 and the lower
    // shape's top at 80.
    const std::tuple<const char*, Vector2, bool> probes[] = {
        {"the tile's lower shape", {0.80f, 0.90f}, true},
        {"the tile's small shape", {0.72f, 0.69f}, true},
        {"between the tile's shapes", {0.80f, 0.76f}, false},
        {"the flipped, doubled lower shape, now on top", {1.60f, 1.40f}, true},
        {"below it, where it was before the flip", {1.60f, 1.80f}, false},
        {"the flipped, doubled small shape", {1.44f, 1.82f}, true},
        {"a tile without shapes: its whole picture", {0.16f, 2.40f}, true},
        {"the rectangle turned a quarter about its corner", {1.95f, 0.40f}, true},
        {"where the rectangle lay unturned", {2.20f, 0.25f}, false},
        {"an object without the flag", {3.08f, 3.08f}, false}};
    for (const auto& [label, point, solidThere] : probes) EXPECT_EQ(AnyFixtureHolds(point), solidThere) << label;

    const std::vector<std::array<float, 2>> firstEdge{{100.0f, 250.0f}, {150.0f, 250.0f}};
    const std::vector<std::array<float, 2>> secondEdge{{150.0f, 250.0f}, {150.0f, 290.0f}};
    const auto outlines = Outlines();
    EXPECT_NE(std::find(outlines.begin(), outlines.end(), firstEdge), outlines.end());
    EXPECT_NE(std::find(outlines.begin(), outlines.end(), secondEdge), outlines.end());
    int edges = 0;
    for (const ecs::Entity entity : world.Registry().get<TilemapComponent>(mapEntity).colliderEntities)
    {
        const b2Fixture* fixture = world.Registry().get<BoxColliderComponent>(entity).shapeId;
        ASSERT_NE(fixture, nullptr);
        EXPECT_FALSE(fixture->IsSensor());
        // Counts edge fixtures; the other colliders are polygons.
        edges += fixture->GetType() == b2Shape::e_edge;
    }
    EXPECT_EQ(edges, 2) << "the polyline's two segments";
}

// A body pushed at a concave solid object from every side, aimed at each part of it (through its open side too),
// never gets inside it.
TEST_F(TileCollisionBuilderTest, ConcaveObjectCannotBeEnteredFromAnySide)
{
    auto map = MakeMap(8, 8);
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Object;
    tiled::ObjectData hook; // a C open to the right
    hook.shape = tiled::ObjectShape::Polygon;
    hook.position = {300.0f, 300.0f};
    // The C spans 90 x 90 pixels from (300, 300): a 30-pixel back on the left and two 30-pixel
    // arms, with the opening between y 30 and 60 on the right.
    hook.points.points = {{0, 0}, {90, 0}, {90, 30}, {30, 30}, {30, 60}, {90, 60}, {90, 90}, {0, 90}};
    hook.runtimeFlags.collidable = true;
    layer.objectLayer.objects = {hook};
    map->Layers().push_back(layer);
    Build(map);

    // Even-odd ray test in the hook's own pixels: each edge the rightward ray from p crosses flips
    // inside.
    const auto insideHook = [&hook](Vector2 world) {
        const Vector2 p{world.x * 100.0f - hook.position.x, world.y * 100.0f - hook.position.y};
        const auto& corners = hook.points.points;
        bool inside = false;
        // j trails i by one, starting at the last corner, so the closing edge is tested too.
        for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++)
            if ((corners[i].y > p.y) != (corners[j].y > p.y) &&
                p.x < (corners[j].x - corners[i].x) * (p.y - corners[i].y) / (corners[j].y - corners[i].y) +
                          corners[i].x)
                inside = !inside;
        return inside;
    };
    const Vector2 targets[] = {{3.15f, 3.45f}, {3.60f, 3.15f}, {3.60f, 3.75f}}; // the back and both arms
    for (int side = 0; side < 8; ++side)
    {
        // 0.785398 is about pi / 4, so the eight starts lie at 45-degree steps.
        const float angle = 0.785398f * float(side);
        // Starts lie 1.6 units (160 pixels) from (3.45, 3.45), the hook's centre at pixel (345,
        // 345), so each is outside the 90-pixel C.
        const Vector2 start{3.45f + 1.6f * std::cos(angle), 3.45f + 1.6f * std::sin(angle)};
        for (const Vector2 target : targets)
        {
            const ecs::Entity mover = world.CreateEntity();
            world.Registry().get<TransformComponent>(mover).position = start;
            world.Registry().get<BoundsComponent>(mover).size = {0.2f, 0.2f};
            // Zero gravity scale leaves the push as the only motion.
            world.Registry().emplace<Rigidbody2DComponent>(mover).gravityScale = 0.0f;
            world.Registry().emplace<BoxColliderComponent>(mover);
            world.CreatePhysicsBody(mover);
            b2Body* body = world.Registry().get<Rigidbody2DComponent>(mover).bodyId;
            // 90 steps of 1/60 s at 8 units a second cover 12 units, far more than the 1.6 to the
            // target, so the mover keeps pressing on the hook.
            for (int step = 0; step < 90; ++step)
            {
                const Vector2 at = world.Registry().get<TransformComponent>(mover).position;
                // The aim is worked out again each step, so the push always points at the target
                // from where the mover now is.
                b2Vec2 push{target.x - at.x, target.y - at.y};
                push.Normalize();
                body->SetLinearVelocity(8.0f * push);
                world.Step(1.0f / 60.0f, 4);
                // Checked after every step, so a single step that tunnels inside fails the test.
                ASSERT_FALSE(insideHook(world.Registry().get<TransformComponent>(mover).position))
                    << "from side " << side << " towards (" << target.x << ", " << target.y << "), step " << step;
            }
            // Each mover goes before the next starts, so movers meet only the hook.
            world.DestroyEntity(mover);
        }
    }
}

TEST_F(TileCollisionBuilderTest, OrthogonalCellsKeepPlainBoxes)
{
    auto map = MakeMap(4, 4);
    // Two kSolid cells in a non-collidable layer merge into one plain box.
    map->Layers().push_back(TileLayer(*map, {{0, 0, kSolid}, {1, 0, kSolid}}, false));
    Build(map);
    ASSERT_EQ(Colliders().size(), 1u);
    EXPECT_TRUE(Outlines().front().empty()) << "a box needs no outline";
}

// Hand-worked cells of each orientation: every collider's outline in map pixels, and Box2D's fixture agreeing
// with it (a point inside the outline collides, one inside its box but outside the outline does not).
TEST_F(TileCollisionBuilderTest, CellsOfEveryOrientationCollideInTheirDrawnShape)
{
    using Outline = std::vector<std::array<float, 2>>;
    struct Case
    {
        const char* label;
        tiled::Orientation orientation;
        Vector2 tileSize;
        tiled::StaggerAxis axis;
        tiled::StaggerIndex index;
        float hexSide;
        std::vector<std::tuple<int, int, std::uint32_t>> cells;
        std::vector<Outline> outlines; // sorted as Outlines() sorts them
        Vector2 inside, outside;       // pixels
    };
    using O = tiled::Orientation;
    // Isometric: cell (c, r)'s diamond tops at ((c - r) * 32, (c + r) * 16), so cell (0, 2) tops
    // at (-64, 32) and the run ends at cell (2, 0)'s right corner (96, 48). Staggered: odd row 1
    // is pushed right half a tile, so cell (0, 1) spans x 32 to 96. Hexagonal: columns step 24
    // pixels and odd column 1 drops 16.
    const Case cases[] = {
        // A run of three cells along the column axis is one parallelogram; a lone cell is a diamond.
        {"isometric run",
         O::Isometric,
         {64.0f, 32.0f},
         tiled::StaggerAxis::None,
         tiled::StaggerIndex::None,
         0.0f,
         {{0, 0, kPlain}, {1, 0, kPlain}, {2, 0, kPlain}, {0, 2, kPlain}},
         {{{-96, 48}, {-64, 32}, {-32, 48}, {-64, 64}}, {{-32, 16}, {0, 0}, {96, 48}, {64, 64}}},
         {40.0f, 30.0f},
         {-40.0f, 34.0f}},
        {"staggered y odd",
         O::Staggered,
         {64.0f, 32.0f},
         tiled::StaggerAxis::Y,
         tiled::StaggerIndex::Odd,
         0.0f,
         {{0, 1, kPlain}},
         {{{32, 32}, {64, 16}, {96, 32}, {64, 48}}},
         {64.0f, 32.0f},
         {34.0f, 18.0f}},
        // Two neighbouring hexagons stay two colliders; the odd column is shifted down by half a cell.
        {"hexagonal x odd",
         O::Hexagonal,
         {32.0f, 32.0f},
         tiled::StaggerAxis::X,
         tiled::StaggerIndex::Odd,
         16.0f,
         {{0, 0, kPlain}, {1, 0, kPlain}},
         {{{0, 16}, {8, 0}, {24, 0}, {32, 16}, {24, 32}, {8, 32}},
          {{24, 32}, {32, 16}, {48, 16}, {56, 32}, {48, 48}, {32, 48}}},
         {40.0f, 40.0f},
         {26.0f, 46.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // MakeMap keeps its 32-pixel tileset; only orientation, cell size and stagger settings
        // change per case.
        auto map = MakeMap(4, 4);
        map->Meta().orientation = c.orientation;
        map->Meta().tileSize = c.tileSize;
        map->Meta().staggerAxis = c.axis;
        map->Meta().staggerIndex = c.index;
        map->Meta().hexSideLength = c.hexSide;
        map->Layers().push_back(TileLayer(*map, c.cells, true));
        Build(map);
        EXPECT_EQ(Outlines(), c.outlines);
        EXPECT_TRUE(AnyFixtureHolds({c.inside.x / 100.0f, c.inside.y / 100.0f}));
        // The outside point lies within the outline's box but not the outline, such as (-40, 34)
        // near a corner of the lone diamond's box.
        EXPECT_FALSE(AnyFixtureHolds({c.outside.x / 100.0f, c.outside.y / 100.0f}));
    }
}

// A tile's own collision shapes stay boxes on its drawn picture, which stands on its cell's bottom-left corner.
TEST_F(TileCollisionBuilderTest, IsometricTileShapesSitOnTheDrawnTile)
{
    auto map = MakeMap(4, 4);
    map->Meta().orientation = tiled::Orientation::Isometric;
    map->Meta().tileSize = {64.0f, 32.0f};
    // The layer is not collidable: only kShaped's own shapes collide, placed on its 32 x 32
    // picture.
    map->Layers().push_back(TileLayer(*map, {{1, 1, kShaped}}, false));
    Build(map);
    // Cell (1, 1): its box's left edge at x = -32, its bottom at y = 64; the 32 x 32 tile hangs up from there.
    const std::vector<std::array<float, 4>> expected = {{-0.32f, 0.48f, 0.0f, 0.64f}, {-0.28f, 0.34f, -0.2f, 0.4f}};
    std::vector<std::array<float, 4>> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ComponentBoxes(), sorted);
}

// A hexagonal map turns a tile's picture about its centre by 60 degrees for the diagonal flag and 120 for its own
// flag, after the mirrors; the shape turns with it into a four-cornered outline. The 32 x 32 tile of cell (1, 0) of
// an x-odd map spans (24, 16) to (56, 48), so it turns about (40, 32); its one shape is the 16 x 8 rectangle in its
// bottom-left corner. Corners worked out by hand: (x, y) from the centre goes to (x cos a - y sin a, x sin a + y cos a)
// from it.
TEST_F(TileCollisionBuilderTest, HexagonalTurnsTurnATilesShapesWithItsPicture)
{
    using Corners = std::array<std::array<float, 2>, 4>;
    constexpr std::uint8_t H = tiled::kFlipHorizontal, V = tiled::kFlipVertical, D = tiled::kFlipDiagonal,
                           R = tiled::kRotateHexagonal120;
    struct Case
    {
        const char* name;
        std::uint8_t flags;
        Corners corners;         // pixels, sorted
        Vector2 inside, outside; // pixels: inside the outline; inside its box but outside the outline
    };
    // Half a turn about (40, 32) takes the rectangle from x 24 to 40, y 40 to 48 to x 40 to 56, y
    // 16 to 24, as the third case expects.
    const Case cases[] = {
        {"60 degrees",
         D,
         {{{18.14f, 26.14f}, {25.07f, 22.14f}, {26.14f, 40.0f}, {33.07f, 36.0f}}},
         {25.6f, 31.0f},
         {19.5f, 23.5f}},
        {"120 degrees",
         R,
         {{{26.14f, 24.0f}, {33.07f, 28.0f}, {34.14f, 10.14f}, {41.07f, 14.14f}}},
         {33.6f, 19.0f},
         {27.5f, 11.5f}},
        {"both: half a turn, the shape in the top-right corner",
         D | R,
         {{{40.0f, 16.0f}, {40.0f, 24.0f}, {56.0f, 16.0f}, {56.0f, 24.0f}}},
         {48.0f, 20.0f},
         {32.0f, 44.0f}},
        {"mirrored, then 60 degrees",
         H | D,
         {{{26.14f, 40.0f}, {33.07f, 36.0f}, {34.14f, 53.86f}, {41.07f, 49.86f}}},
         {33.6f, 45.0f},
         {27.5f, 37.5f}},
        {"upside down, then 120 degrees",
         V | R,
         {{{46.93f, 36.0f}, {53.86f, 40.0f}, {54.93f, 22.14f}, {61.86f, 26.14f}}},
         {54.4f, 31.0f},
         {48.0f, 23.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto map = MakeMap(4, 4);
        map->Meta().orientation = tiled::Orientation::Hexagonal;
        map->Meta().staggerAxis = tiled::StaggerAxis::X;
        map->Meta().staggerIndex = tiled::StaggerIndex::Odd;
        map->Meta().hexSideLength = 16.0f;
        // Replaces kShaped's shapes with one 16 x 8 rectangle in the tile's bottom-left, on this
        // case's fresh map.
        map->Tilesets()[0].tiles[kShaped].collisionObjects = {Shape({0.0f, 24.0f, 16.0f, 8.0f})};
        tiled::LayerData layer = TileLayer(*map, {{1, 0, kShaped}}, false);
        // Index 1 is column 1 of row 0 on the 4-wide layer.
        layer.tileLayer.tiles[1].flipFlags = c.flags;
        map->Layers().push_back(std::move(layer));
        Build(map);

        const auto outlines = Outlines();
        ASSERT_EQ(outlines.size(), 1u);
        ASSERT_EQ(outlines[0].size(), 4u);
        std::vector<std::array<float, 2>> corners = outlines[0];
        // Only the set of corners is compared, not their stored order, within 0.01 pixels.
        std::sort(corners.begin(), corners.end());
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(corners[i][0], c.corners[i][0], 0.01f) << "corner " << i;
            EXPECT_NEAR(corners[i][1], c.corners[i][1], 0.01f) << "corner " << i;
        }
        EXPECT_TRUE(AnyFixtureHolds({c.inside.x / 100.0f, c.inside.y / 100.0f}));
        EXPECT_FALSE(AnyFixtureHolds({c.outside.x / 100.0f, c.outside.y / 100.0f}));
    }
}

TEST_F(TileCollisionBuilderTest, ChunksAtNegativePositionsMergeAcrossChunkBorders)
{
    auto map = MakeMap(0, 0); // an infinite map: the nominal size plays no part
    tiled::LayerData layer;
    layer.runtimeFlags.collidable = true;
    for (const float x : {-2.0f, 0.0f})
    {
        // Each 2 x 2 chunk has its top row plain, on row -1; the chunks at x -2 and 0 are
        // adjacent, so their cells form one run of four.
        layer.tileLayer.chunks.push_back(Chunk({x, -1.0f}, {2.0f, 2.0f}, {{kPlain, 0}, {kPlain, 0}, {0, 0}, {0, 0}}));
    }
    layer.tileLayer.chunks.push_back(Chunk({5.0f, 5.0f}, {0.0f, 2.0f}, {{kPlain, 0}}));
    map->Layers().push_back(layer);
    Build(map);

    const auto colliders = Colliders();
    ASSERT_EQ(colliders.size(), 1u) << "the zero-width chunk places nothing";
    // Columns -2 to 1 span -64 to 64 pixels, centre x 0 and width 1.28; row -1 spans -32 to 0,
    // centre y -0.16.
    ExpectBox(colliders[0], {0.0f, -0.16f}, {1.28f, 0.32f}, "columns -2 to 1 of row -1");
}

TEST_F(TileCollisionBuilderTest, HiddenTilemapComponentStillCollides)
{
    auto map = MakeMap(2, 1);
    map->Layers().push_back(TileLayer(*map, {{0, 0, kPlain}}, true));
    // The component's visible flag plays no part in collision.
    world.Registry().get<TilemapComponent>(mapEntity).visible = false;
    Build(map);
    EXPECT_EQ(Colliders().size(), 1u);
}

TEST(TileCollisionBuilderErrors, EntitiesWithoutAMapAreLeftAlone)
{
    World world;
    world.Init({0.0f, 0.0f});
    const ecs::Entity bare = world.CreateEntity();
    // Neither a bare entity nor the null entity has a TilemapComponent; both calls return without
    // making anything, leaving only the bare entity alive.
    RebuildTilemapCollision(world, bare);
    RebuildTilemapCollision(world, ecs::null);
    EXPECT_EQ(world.Registry().alive(), 1u);
}

TEST(TileCollisionBuilderErrors, UninitialisedWorldThrowsAndLeavesNoHalfMadeCollider)
{
    World world; // no Init: bodies cannot be made
    const ecs::Entity mapEntity = world.CreateEntity();
    auto map = MakeMap(2, 1);
    map->Layers().push_back(TileLayer(*map, {{0, 0, kPlain}}, true));
    world.Registry().emplace<TilemapComponent>(mapEntity).map = map;

    try
    {
        RebuildTilemapCollision(world, mapEntity);
        // Reached only if the rebuild returns normally.
        FAIL() << "expected an error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "World is not initialized");
    }
    // The throw leaves no collider entity behind, neither listed nor alive.
    EXPECT_TRUE(world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.empty());
    EXPECT_EQ(world.Registry().alive(), 1u) << "only the map entity remains";
}

// Solid cells on a checkerboard touch only at corners, so none merge: every one needs a collider of its own.
std::shared_ptr<tiled::MapRuntime> CheckerboardMap(int side)
{
    auto map = MakeMap(side, side);
    std::vector<std::tuple<int, int, std::uint32_t>> cells;
    // Rows start at column row % 2, so an even side gives side * side / 2 cells: side 4 gives 8.
    for (int row = 0; row < side; ++row)
        for (int column = row % 2; column < side; column += 2) cells.emplace_back(column, row, kPlain);
    map->Layers().push_back(TileLayer(*map, cells, true));
    return map;
}

// A registry of 200 entities holds the map entity, the colliders and the entities kept free for the game.
TEST(TileCollisionBuilderRoom, MapNeedingMoreCollidersThanTheRegistryHoldsIsRefusedWhole)
{
    constexpr std::size_t kCapacity = 200;
    // Room for colliders is the capacity less the map entity and the kEntitiesLeftAfterColliders
    // kept free for the game.
    constexpr std::size_t kFitting = kCapacity - 1 - kEntitiesLeftAfterColliders;
    struct Case
    {
        int side;
        bool fits;
    };
    // 10 x 10 needs 50 colliders, 16 x 16 needs 128 (7 short of the room), 18 x 18 needs 162.
    for (const Case& test : {Case{10, true}, Case{16, true}, Case{18, false}})
    {
        // The constructor argument caps how many entities the registry can hold.
        World world(kCapacity);
        world.Init({0.0f, 0.0f});
        const ecs::Entity mapEntity = world.CreateEntity();
        world.Registry().emplace<TilemapComponent>(mapEntity).map = CheckerboardMap(test.side);
        const std::size_t needed = std::size_t(test.side) * std::size_t(test.side) / 2;
        // Checks each case against kFitting before building, so the table stays in step with the
        // constant.
        ASSERT_EQ(needed <= kFitting, test.fits) << test.side;
        if (test.fits)
        {
            RebuildTilemapCollision(world, mapEntity);
            EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.size(), needed);
            continue;
        }
        // A map that needs too many is refused with length_error before any collider is left in
        // place.
        EXPECT_THROW(RebuildTilemapCollision(world, mapEntity), std::length_error) << test.side;
        EXPECT_TRUE(world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.empty()) << test.side;
        EXPECT_EQ(world.Registry().alive(), 1u) << "only the map entity remains";
        EXPECT_GE(world.Registry().room(), kEntitiesLeftAfterColliders) << "the game can still make its player";
    }
}

// The old colliders go before the new ones are counted, so rebuilding a map that filled the registry still fits.
TEST(TileCollisionBuilderRoom, RebuildCountsTheRoomTheOldCollidersLeave)
{
    const std::size_t needed = 8 * 8 / 2;
    // Exactly room for the map entity, 32 colliders and the reserve.
    World world(1 + needed + kEntitiesLeftAfterColliders);
    world.Init({0.0f, 0.0f});
    const ecs::Entity mapEntity = world.CreateEntity();
    world.Registry().emplace<TilemapComponent>(mapEntity).map = CheckerboardMap(8);
    RebuildTilemapCollision(world, mapEntity);
    // Fits only because the first build's 32 colliders are removed before the new ones are
    // counted.
    RebuildTilemapCollision(world, mapEntity);
    EXPECT_EQ(world.Registry().get<TilemapComponent>(mapEntity).colliderEntities.size(), needed);
    // With all 32 made again, exactly the reserve is left free.
    EXPECT_EQ(world.Registry().room(), kEntitiesLeftAfterColliders);
}

// The centre of every collider of the list, in order.
std::vector<Vector2> Centres(const ecs::Registry& registry, const std::vector<ecs::Entity>& colliders)
{
    // Keeps list order, so two lists compare collider by collider.
    std::vector<Vector2> centres;
    for (const ecs::Entity entity : colliders) centres.push_back(registry.get<TransformComponent>(entity).position);
    return centres;
}

// A plan made seven colliders at a time gives the map entity what one rebuild does, placed at the plan's origin.
TEST(TileCollisionBuilderBatches, BatchesMakeWhatOneRebuildMakes)
{
    const auto map = CheckerboardMap(10); // 50 colliders
    World rebuilt;
    rebuilt.Init({0.0f, 0.0f});
    const ecs::Entity whole = rebuilt.CreateEntity();
    // The same position as the plan's origin below, so both paths should place colliders alike.
    rebuilt.Registry().get<TransformComponent>(whole).position = {3.0f, 4.0f};
    rebuilt.Registry().emplace<TilemapComponent>(whole).map = map;
    RebuildTilemapCollision(rebuilt, whole);

    World world;
    world.Init({0.0f, 0.0f});
    TileColliderPlan plan = PlanTileColliders(world.Registry(), map, {3.0f, 4.0f});
    ASSERT_EQ(plan.planned.size(), 50u);
    EXPECT_EQ(world.Registry().alive(), 0u) << "planning makes nothing";
    for (std::size_t batch = 1; batch <= 7; ++batch)
    {
        // Returns false while planned colliders remain; seven batches of seven make 49.
        EXPECT_FALSE(MakeTileColliders(world, plan, 7)) << batch;
        EXPECT_EQ(plan.made.size(), 7 * batch);
        EXPECT_EQ(world.Registry().alive(), 7 * batch);
    }
    // The eighth batch makes the fiftieth and returns true.
    EXPECT_TRUE(MakeTileColliders(world, plan, 7)); // the fiftieth
    // The map entity is made only after the batches; installing hands it the made colliders and
    // fills its collider grid.
    const ecs::Entity mapEntity = world.CreateEntity();
    world.Registry().emplace<TilemapComponent>(mapEntity);
    InstallTileColliders(world.Registry(), std::move(plan), mapEntity);
    const auto& tilemap = world.Registry().get<TilemapComponent>(mapEntity);
    EXPECT_EQ(tilemap.colliderEntities.size(), 50u);
    EXPECT_EQ(tilemap.colliderGrid.entities.size(), 50u);
    const std::vector<Vector2> batched = Centres(world.Registry(), tilemap.colliderEntities);
    const std::vector<Vector2> once =
        Centres(rebuilt.Registry(), rebuilt.Registry().get<TilemapComponent>(whole).colliderEntities);
    ASSERT_EQ(batched.size(), once.size());
    // Compared index by index, so batching must keep the rebuild's order.
    for (std::size_t i = 0; i < once.size(); ++i)
    {
        EXPECT_FLOAT_EQ(batched[i].x, once[i].x) << i;
        EXPECT_FLOAT_EQ(batched[i].y, once[i].y) << i;
    }
}

// Entities the game makes between two batches can take the room the rest needed: the next batch is refused and the
// plan's colliders go, and giving a plan up takes its colliders too.
TEST(TileCollisionBuilderRoom, ABatchWithoutRoomTakesThePlansCollidersAway)
{
    const std::size_t needed = 8 * 8 / 2;
    // Capacity is 32 colliders plus the reserve plus 4.
    World world(needed + kEntitiesLeftAfterColliders + 4);
    world.Init({0.0f, 0.0f});
    TileColliderPlan plan = PlanTileColliders(world.Registry(), CheckerboardMap(8), {0.0f, 0.0f});
    // The first batch of 10 fits.
    EXPECT_FALSE(MakeTileColliders(world, plan, 10));
    // Five game entities make 15 alive, leaving the reserve plus 21 free against 22 colliders
    // still to make with the reserve kept, so the next batch is refused.
    for (int i = 0; i < 5; ++i) world.CreateEntity();
    EXPECT_THROW(MakeTileColliders(world, plan, 10), std::length_error);
    // The refusal also destroys the plan's ten made colliders, leaving only the five game
    // entities.
    EXPECT_TRUE(plan.made.empty());
    EXPECT_EQ(world.Registry().alive(), 5u);

    // A 4 x 4 checkerboard plans 8 colliders; three are made and then given up.
    TileColliderPlan givenUp = PlanTileColliders(world.Registry(), CheckerboardMap(4), {0.0f, 0.0f});
    EXPECT_FALSE(MakeTileColliders(world, givenUp, 3));
    DestroyTileColliders(world, givenUp);
    EXPECT_TRUE(givenUp.made.empty());
    EXPECT_EQ(world.Registry().alive(), 5u);
}

TEST_F(TileCollisionBuilderTest, DoorsAndTriggerObjectsBecomeSensorsInTheirOwnShape)
{
    auto map = MakeMap(8, 8);
    // The door's target path is resolved against this map's folder, and its file name goes to the
    // sensor.
    map->Meta().mapPath = "/maps/town/square.tmx";
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Object;
    // The layer offset moves every object collider 10 pixels right.
    layer.offset = {10.0f, 0.0f};
    tiled::ObjectData door = Shape({32.0f, 32.0f, 64.0f, 32.0f});
    door.position = {32.0f, 32.0f};
    door.uid = 4;
    door.name = "Gate";
    // The door has neither trigger nor collidable flag; its target_map property alone makes it a
    // sensor with a DoorComponent.
    door.properties.SetProperties(
        {{"target_map", "", tiled::PropertyType::File, tiled::PropertyValue(std::string("../inn/hall.tmx"))},
         {"target_spawn", "", tiled::PropertyType::String, tiled::PropertyValue(std::string("porch"))}});
    tiled::ObjectData pool = Shape({100.0f, 100.0f, 40.0f, 20.0f}, tiled::ObjectShape::Ellipse);
    pool.position = {100.0f, 100.0f};
    pool.uid = 5;
    // The class name is carried into the pool's SensorComponent.
    pool.className = "Water";
    pool.runtimeFlags.trigger = true;
    tiled::ObjectData sign = Shape({0.0f, 0.0f, 16.0f, 16.0f}); // neither door nor trigger
    tiled::ObjectData notch;                                    // a concave trigger zone: several convex pieces
    notch.shape = tiled::ObjectShape::Polygon;
    notch.position = {150.0f, 150.0f};
    notch.points.points = {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 30}, {0, 30}};
    notch.runtimeFlags.trigger = true;
    layer.objectLayer.objects = {door, pool, sign, notch};
    map->Layers().push_back(layer);
    Build(map);

    auto& registry = world.Registry();
    const auto& colliders = registry.get<TilemapComponent>(mapEntity).colliderEntities;
    // At least four: the door, the pool and the notch's pieces; the sign makes none.
    ASSERT_GE(colliders.size(), 4u);
    // Colliders follow the objects' order, so the door is first and the pool second.
    const ecs::Entity gate = colliders[0];
    EXPECT_TRUE(registry.get<BoxColliderComponent>(gate).isSensor);
    // Only the map path's file name is kept.
    EXPECT_EQ(registry.get<SensorComponent>(gate).mapFile, "square.tmx");
    EXPECT_EQ(registry.get<SensorComponent>(gate).objectName, "Gate");
    EXPECT_EQ(registry.get<SensorComponent>(gate).objectId, 4u);
    ASSERT_TRUE(registry.all_of<DoorComponent>(gate));
    // /maps/town/ joined with ../inn/hall.tmx gives /maps/inn/hall.tmx.
    EXPECT_EQ(registry.get<DoorComponent>(gate).targetMap, "/maps/inn/hall.tmx");
    EXPECT_EQ(registry.get<DoorComponent>(gate).targetSpawn, "porch");
    // The door's box (32, 32, 64, 32) plus the layer's 10-pixel offset is centred at (74, 48)
    // pixels.
    ExpectBox({registry.get<TransformComponent>(gate).position, registry.get<BoundsComponent>(gate).size, true, 0, 0},
              {0.74f, 0.48f}, {0.64f, 0.32f}, "the door, moved by its layer's offset");

    const ecs::Entity water = colliders[1];
    EXPECT_EQ(registry.get<SensorComponent>(water).className, "Water");
    EXPECT_FALSE(registry.all_of<DoorComponent>(water));
    // The ellipse is stored as an outline of 8 vertices.
    EXPECT_EQ(registry.get<ColliderPolygonComponent>(water).count, 8);
    // The pool's box centre (120, 110) plus the 10-pixel offset is pixel (130, 110).
    EXPECT_TRUE(AnyFixtureHolds({1.30f, 1.10f}));  // the pool's middle
    // The sign's box, moved by the offset, covers (10, 0) to (26, 16); the probe at (15, 5) lies
    // in it, yet nothing collides.
    EXPECT_FALSE(AnyFixtureHolds({0.15f, 0.05f})); // the sign's middle: no collider
    // With the offset the notch spans x 160 to 190, y 150 to 180: (185, 155) is in its top arm and
    // (165, 175) in its left arm.
    EXPECT_TRUE(AnyFixtureHolds({1.85f, 1.55f}));  // each arm of the notch
    EXPECT_TRUE(AnyFixtureHolds({1.65f, 1.75f}));
    // (180, 172) is local point (20, 22), inside the notch's box but in its cut-out.
    EXPECT_FALSE(AnyFixtureHolds({1.80f, 1.72f})); // its notch
}
