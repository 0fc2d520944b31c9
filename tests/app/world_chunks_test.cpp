// A world's maps through their chunks: an orthogonal and an isometric map side by side, walked across their seam,
// look as they do drawn cell by cell, and the maps the stream lets go free their chunks with them.
#include "app/world_stream.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "platform/core.h"
#include "render/renderer_system.h"
#include "render/tile_chunk_cache.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using tilemap_render_system_detail::TileDrawing;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

class WorldChunksTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        SetHeadlessMode(true);
        InitWindow(kScreenWidth, kScreenHeight, "world chunk tests");
    }
    static void TearDownTestSuite()
    {
        ResourceManager::Instance().UnloadAll();
        CloseWindow();
    }
    void SetUp() override
    {
        world.Init({0.0f, 0.0f});
    }

    // The frame as the game draws it, read back before it is shown.
    std::vector<unsigned char> Draw(const Camera2D& camera, TileDrawing tiles)
    {
        BeginDrawing();
        renderer_system_detail::RenderWorld(world.Registry(), camera, false, 0,
                                            tilemap_render_system_detail::ParallaxMode::FollowCamera, tiles);
        const Image screen = LoadImageFromScreen();
        const auto* bytes = static_cast<const unsigned char*>(screen.data);
        std::vector<unsigned char> copy(bytes, bytes + std::size_t(screen.width) * std::size_t(screen.height) * 4u);
        UnloadImage(screen);
        EndDrawing();
        return copy;
    }

    World world;
    const tiled::Importer importer{ResourceManager::Instance()};
};

Rectangle ViewOf(const Camera2D& camera)
{
    return {camera.target.x, camera.target.y, kScreenWidth / camera.zoom, kScreenHeight / camera.zoom};
}

} // namespace

TEST_F(WorldChunksTest, MapsOfAWorldWalkedAcrossTheirSeamLookAsTheirCellsDo)
{
    const fs::path file = fs::path(GLOAMREACH_TEST_DATA_DIR) / "travel" / "world" / "mixed.world";
    WorldStream stream(world, importer, ResourceManager::Instance(), tiled::ReadWorldFile(file.string()));
    for (const float zoom : {0.5f, 1.0f, 1.5f})
    {
        Camera2D camera{{0.0f, 0.0f}, {380.0f, 40.0f}, 0.0f, zoom};
        for (int step = 0; step < 12; ++step)
        {
            camera.target.x += 23.7f;
            stream.Update(ViewOf(camera));
            ASSERT_EQ(stream.Loaded().size(), 2u) << "both maps in view";
            EXPECT_TRUE(Draw(camera, TileDrawing::Chunks) == Draw(camera, TileDrawing::InView))
                << "zoom " << zoom << " at x " << camera.target.x;
        }
    }
    ecs::Registry& registry = world.Registry();
    EXPECT_EQ(registry.view<TileChunksComponent>().entities().size(), 2u) << "one cache a map";
    EXPECT_GT(SummarizeTileChunks(registry).chunks, 1u) << "both maps drawn through chunks";

    const Camera2D far{{0.0f, 0.0f}, {40000.0f, 40000.0f}, 0.0f, 1.0f};
    stream.Update(ViewOf(far));
    ASSERT_TRUE(stream.Loaded().empty());
    Draw(far, TileDrawing::Chunks);
    EXPECT_EQ(SummarizeTileChunks(registry).bytes, 0u) << "the maps let go took their chunks";
}

// A single map's entity that a world replaced keeps no chunks: the entity stays (it keeps the music), its map goes.
TEST_F(WorldChunksTest, AMapEntityWithoutItsMapFreesItsChunks)
{
    const fs::path file = fs::path(GLOAMREACH_TEST_DATA_DIR) / "travel" / "world" / "b.tmx";
    ecs::Registry& registry = world.Registry();
    const ecs::Entity entity = world.CreateEntity();
    registry.emplace<TilemapComponent>(entity).map = importer.LoadFromFile(file.string());
    const Camera2D camera{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f};
    Draw(camera, TileDrawing::Chunks);
    ASSERT_GT(SummarizeTileChunks(registry).bytes, 0u);
    registry.remove<TilemapComponent>(entity);
    Draw(camera, TileDrawing::Chunks);
    EXPECT_EQ(SummarizeTileChunks(registry).bytes, 0u);
    EXPECT_FALSE(registry.all_of<TileChunksComponent>(entity));
}
