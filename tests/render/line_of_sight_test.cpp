// line_of_sight_test.cpp: what the player sees past blocking cells, on orthogonal and isometric maps, finite and
// infinite: the far side of a wall is hidden, the near side and the open side are seen, only maps that ask hide.
#include "ecs/components.h"
#include "ecs/registry.h"
#include "render/line_of_sight.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{

constexpr std::uint32_t kWall = 1;

enum class Cells
{
    Rows,   // a finite map's layer
    Chunks, // an infinite map's: 8 x 8 chunks from column and row -4, so the wall runs across two of them
};

// Both projections are affine, so which cells a sight line crosses is the same on either: from cell (3, 7) the
// line to (8, 11) passes the wall's open end at row 9.5, those to (8, 4) and (10, 2) cross it at rows 6 and 5.7.
// A 12 x 12 map whose column 6 is wall from row 0 to row 8 (rows 9 to 11 stay open); `sees` sets line_of_sight.
std::shared_ptr<tiled::MapRuntime> WalledMap(tiled::Orientation orientation, Vector2 tileSize, bool sees,
                                             Cells cells = Cells::Rows)
{
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = orientation;
    map->Meta().tileCount = {12.0f, 12.0f};
    map->Meta().tileSize = tileSize;
    map->Meta().infinite = cells == Cells::Chunks;
    map->Properties().SetProperties({{"line_of_sight", "", tiled::PropertyType::Boolean, tiled::PropertyValue(sees)}});
    tiled::TilesetData tileset;
    tileset.firstGid = 1;
    tileset.lastGid = 1;
    tileset.tileSize = tileSize;
    tiled::TileData wall;
    wall.gid = kWall;
    wall.runtimeFlags.blocksVision = true;
    tileset.tiles[kWall] = wall;
    map->Tilesets().push_back(tileset);
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Tile;
    if (cells == Cells::Rows)
    {
        layer.tileLayer.tiles.resize(144);
        for (int row = 0; row <= 8; ++row) layer.tileLayer.tiles[std::size_t(row * 12 + 6)].gid = kWall;
    }
    else
        for (const float top : {-4.0f, 4.0f})
            for (const float left : {-4.0f, 4.0f})
            {
                tiled::ChunkData chunk{{left, top}, {8.0f, 8.0f}, std::vector<tiled::TileInstance>(64)};
                for (int row = 0; row <= 8; ++row)
                    if (left == 4.0f && row >= top && row < top + 8.0f)
                        chunk.tiles[std::size_t((row - int(top)) * 8 + 2)].gid = kWall;
                layer.tileLayer.chunks.push_back(chunk);
            }
    map->Layers().push_back(layer);
    return map;
}

// The middle of a cell in world pixels (the map sits at the origin).
Vector2 CellCentre(const tiled::MapRuntime& map, int column, int row)
{
    Vector2 corners[6];
    const int count = tiled::CellOutline(tiled::MakeMapProjection(map.Meta()), column, row, corners);
    Vector2 sum{0.0f, 0.0f};
    for (int i = 0; i < count; ++i) sum = sum + corners[i];
    return sum * (1.0f / float(count));
}

Rectangle SmallBoxAt(Vector2 centre)
{
    return {centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f};
}

class LineOfSight : public ::testing::Test
{
  protected:
    Visibility SeeFrom(std::shared_ptr<tiled::MapRuntime> map, int column, int row)
    {
        const ecs::Entity mapEntity = registry.create();
        registry.emplace<TransformComponent>(mapEntity);
        registry.emplace<TilemapComponent>(mapEntity).map = map;
        const ecs::Entity player = registry.create();
        registry.emplace<PlayerTag>(player);
        registry.emplace<TransformComponent>(player).position = CellCentre(*map, column, row) * 0.01f;
        return ComputePlayerVisibility(registry, {-2000.0f, -2000.0f, 4000.0f, 4000.0f});
    }

    ecs::Registry registry;
};

} // namespace

TEST_F(LineOfSight, AWallHidesItsFarSideInEveryOrientationOnFiniteAndInfiniteMaps)
{
    const std::tuple<const char*, tiled::Orientation, Vector2, Cells> cases[] = {
        {"orthogonal", tiled::Orientation::Orthogonal, {32.0f, 32.0f}, Cells::Rows},
        {"isometric", tiled::Orientation::Isometric, {64.0f, 32.0f}, Cells::Rows},
        {"infinite orthogonal", tiled::Orientation::Orthogonal, {32.0f, 32.0f}, Cells::Chunks},
        {"infinite isometric", tiled::Orientation::Isometric, {64.0f, 32.0f}, Cells::Chunks}};
    for (const auto& [label, orientation, tileSize, cells] : cases)
    {
        registry.clear();
        const auto map = WalledMap(orientation, tileSize, true, cells);
        const Visibility seen = SeeFrom(map, 3, 7);
        ASSERT_TRUE(seen.active) << label;
        EXPECT_FALSE(IsHidden(seen, SmallBoxAt(CellCentre(*map, 5, 4)))) << label << ": before the wall";
        EXPECT_TRUE(IsHidden(seen, SmallBoxAt(CellCentre(*map, 8, 4)))) << label << ": behind the wall";
        EXPECT_TRUE(IsHidden(seen, SmallBoxAt(CellCentre(*map, 10, 2)))) << label << ": further behind it";
        EXPECT_FALSE(IsHidden(seen, SmallBoxAt(CellCentre(*map, 8, 11)))) << label << ": past its open end";
        EXPECT_FALSE(IsHidden(seen, {CellCentre(*map, 5, 4).x, CellCentre(*map, 5, 4).y, 400.0f, 4.0f}))
            << label << ": a long box reaching from before the wall to behind it shows";
    }
}

TEST_F(LineOfSight, MapsWithoutTheFlagHideNothing)
{
    const auto map = WalledMap(tiled::Orientation::Orthogonal, {32.0f, 32.0f}, false);
    const Visibility seen = SeeFrom(map, 3, 4);
    EXPECT_FALSE(seen.active);
    EXPECT_FALSE(IsHidden(seen, SmallBoxAt(CellCentre(*map, 8, 4))));
}

TEST(LineOfSightPolygon, OpenGroundSeesTheWholeView)
{
    const Rectangle view{0.0f, 0.0f, 100.0f, 80.0f};
    const std::vector<Vector2> polygon = ComputeVisibilityPolygon({30.0f, 20.0f}, view, {});
    ASSERT_GE(polygon.size(), 4u);
    for (const Vector2 point : polygon)
    {
        const bool onBorder = std::abs(point.x) < 1e-3f || std::abs(point.x - 100.0f) < 1e-3f ||
                              std::abs(point.y) < 1e-3f || std::abs(point.y - 80.0f) < 1e-3f;
        EXPECT_TRUE(onBorder) << point.x << ", " << point.y;
    }
}
