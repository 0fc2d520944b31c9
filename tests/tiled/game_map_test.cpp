// game_map_test.cpp: the map the game ships (assets/maps/map.tmx, written by tools/generate_map) loads, holds the
// features it is meant to show, walls its edge in and leaves the player's start open for walking and dashing.
#include "ecs/components.h"
#include "ecs/world.h"
#include "platform/core.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"
#include "tiled/tile_collision_builder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr Vector2 kPlayerStart{7.5f, 7.0f}; // world units
constexpr float kOpenRadius = 4.0f;         // world units kept free of solid colliders around the start

// Holds one collider built from the map, taken from the collider entity's TransformComponent
// position and BoundsComponent size.
struct Box
{
    Vector2 centre; // world units
    Vector2 size;
    bool sensor;
};

// The map is imported once for the whole suite and shared by every test through the static map.
class GameMapTest : public ::testing::Test
{
  protected:
    // The window must exist before the import, because the importer loads textures.
    static void SetUpTestSuite()
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "game map tests");
        map = tiled::Importer(ResourceManager::Instance())
                  .LoadFromFile(std::string(GLOAMREACH_SOURCE_DIR) + "/assets/maps/map.tmx");
    }
    // The map is released first and the textures unloaded before the window closes, so nothing
    // outlives the renderer that made it.
    static void TearDownTestSuite()
    {
        map.reset();
        ResourceManager::Instance().UnloadAll();
        CloseWindow();
    }

    // Builds a new zero-gravity World each call and lets RebuildTilemapCollision create the map's
    // collider entities. It then copies them out, so the boxes stay valid after the world is gone.
    static std::vector<Box> Colliders()
    {
        World world;
        world.Init({0.0f, 0.0f});
        const ecs::Entity mapEntity = world.CreateEntity();
        world.Registry().emplace<TilemapComponent>(mapEntity).map = map;
        RebuildTilemapCollision(world, mapEntity);
        std::vector<Box> boxes;
        for (const ecs::Entity entity : world.Registry().get<TilemapComponent>(mapEntity).colliderEntities)
            boxes.push_back({world.Registry().get<TransformComponent>(entity).position,
                             world.Registry().get<BoundsComponent>(entity).size,
                             world.Registry().get<BoxColliderComponent>(entity).isSensor});
        return boxes;
    }

    static inline std::shared_ptr<tiled::MapRuntime> map;
};

// Uses strict comparisons against half the size, so a point exactly on an edge is outside. For a
// box centred at 1.0 with width 0.16, x = 1.08 is not contained.
bool Contains(const Box& box, Vector2 point)
{
    return std::fabs(point.x - box.centre.x) < 0.5f * box.size.x &&
           std::fabs(point.y - box.centre.y) < 0.5f * box.size.y;
}

// A depth-first walk in which foreground is inherited: once a layer is foreground, every layer
// beneath it is visited as foreground too.
void VisitLayers(const std::vector<tiled::LayerData>& layers, bool foreground,
                 const std::function<void(const tiled::LayerData&, bool)>& visit)
{
    for (const tiled::LayerData& layer : layers)
    {
        const bool inherited = foreground || layer.runtimeFlags.foreground;
        visit(layer, inherited);
        VisitLayers(layer.children, inherited, visit);
    }
}

} // namespace

TEST_F(GameMapTest, IsAnOrthogonalFortyByThirtyMapWithEveryKindOfLayer)
{
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Meta().orientation, tiled::Orientation::Orthogonal);
    EXPECT_EQ(map->Meta().tileCount, (Vector2{40.0f, 30.0f}));
    EXPECT_GE(map->Tilesets().size(), 2u);

    int tileLayers = 0, objectLayers = 0, imageLayers = 0, groups = 0, foregroundTileLayers = 0, tileObjects = 0,
        shapes = 0, animatedTiles = 0, shapedTiles = 0;
    VisitLayers(map->Layers(), false, [&](const tiled::LayerData& layer, bool foreground) {
        tileLayers += layer.type == tiled::LayerType::Tile;
        objectLayers += layer.type == tiled::LayerType::Object;
        // Only image layers that ended up with a texture id are counted.
        imageLayers += layer.type == tiled::LayerType::Image && !layer.imageLayer.textureId.empty();
        groups += layer.type == tiled::LayerType::Group;
        foregroundTileLayers += layer.type == tiled::LayerType::Tile && foreground;
        // An object with a non-zero tileId counts as a tile object, and any other object counts as
        // a shape.
        for (const tiled::ObjectData& object : layer.objectLayer.objects) (object.tileId != 0 ? tileObjects : shapes)++;
    });
    for (const tiled::TilesetData& tileset : map->Tilesets())
        for (const auto& [gid, tile] : tileset.tiles)
        {
            animatedTiles += !tile.animation.empty();
            shapedTiles += !tile.collisionObjects.empty();
        }
    EXPECT_GE(tileLayers, 4);
    EXPECT_GE(objectLayers, 1);
    EXPECT_GE(imageLayers, 1);
    EXPECT_GE(groups, 1);
    EXPECT_GE(foregroundTileLayers, 1) << "the canopy over the player";
    EXPECT_GE(tileObjects, 1);
    EXPECT_GE(shapes, 1);
    EXPECT_GE(animatedTiles, 1) << "the water";
    EXPECT_GE(shapedTiles, 1);
}

TEST_F(GameMapTest, WallsCloseEveryEdge)
{
    ASSERT_NE(map, nullptr);
    const std::vector<Box> boxes = Colliders();
    // Divides by 100 to turn pixels into world units. For example, 40 tiles of 16 px give 640 px,
    // which is 6.4 units.
    const float width = map->Meta().tileCount.x * map->Meta().tileSize.x / 100.0f;
    const float height = map->Meta().tileCount.y * map->Meta().tileSize.y / 100.0f;
    // The inset is half a tile, using tileSize.x for both axes, so each probe sits in the middle
    // of the outermost row or column of tiles.
    const float inset = 0.5f * map->Meta().tileSize.x / 100.0f;
    auto solidAt = [&](Vector2 point) {
        for (const Box& box : boxes)
            if (!box.sensor && Contains(box, point)) return true;
        return false;
    };
    // The probes run at every 5% along each edge and skip t = 0 and t = 1, so corner points are
    // never sampled.
    for (float t = 0.05f; t < 1.0f; t += 0.05f)
    {
        EXPECT_TRUE(solidAt({t * width, inset})) << "top edge at " << t;
        EXPECT_TRUE(solidAt({t * width, height - inset})) << "bottom edge at " << t;
        EXPECT_TRUE(solidAt({inset, t * height})) << "left edge at " << t;
        EXPECT_TRUE(solidAt({width - inset, t * height})) << "right edge at " << t;
    }
}

// Every solid box must lie wholly beyond the 8 × 8 square around the start, on at least one axis.
// That square spans x 3.5 to 11.5 and y 3 to 11. A box that only touches the square's border
// counts as clear.
TEST_F(GameMapTest, PlayerStartHasRoomToWalkAndDash)
{
    ASSERT_NE(map, nullptr);
    const std::vector<Box> boxes = Colliders();
    ASSERT_FALSE(boxes.empty());
    for (const Box& box : boxes)
    {
        if (box.sensor) continue;
        const bool clearX = box.centre.x + 0.5f * box.size.x <= kPlayerStart.x - kOpenRadius ||
                            box.centre.x - 0.5f * box.size.x >= kPlayerStart.x + kOpenRadius;
        const bool clearY = box.centre.y + 0.5f * box.size.y <= kPlayerStart.y - kOpenRadius ||
                            box.centre.y - 0.5f * box.size.y >= kPlayerStart.y + kOpenRadius;
        EXPECT_TRUE(clearX || clearY) << "solid box at (" << box.centre.x << ", " << box.centre.y << ") size ("
                                      << box.size.x << ", " << box.size.y << ")";
    }
}
