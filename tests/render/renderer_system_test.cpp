// Headless pixel tests: a 200 x 200 window on SDL's software renderer, drawn through RendererSystem and read back:
// sprites alone, then sprites together with a map's tile layers and objects.
#include "ecs/components.h"
#include "platform/core.h"
#include "render/renderer_system.h"
#include "render/tile_chunk_cache.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kScreenSize = 200;

// Writes a PNG with the platform's image functions and files it in the resource manager under `id`.
void LoadTestTexture(const std::string& id, const Image& image)
{
    const fs::path path = fs::temp_directory_path() / ("gloamreach_render_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(ExportImage(image, path.c_str()));
    ResourceManager::Instance().LoadTexture(id, path.string());
    fs::remove(path);
}

class HeadlessWindow : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(kScreenSize, kScreenSize, "render tests");
        const Image white = GenImageColor(4, 4, WHITE);
        LoadTestTexture("white", white);
        UnloadImage(white);
        // Left half red, right half blue: shows a horizontal mirror.
        Image halves = GenImageColor(2, 1, RED);
        ImageDrawPixel(&halves, 1, 0, BLUE);
        LoadTestTexture("halves", halves);
        UnloadImage(halves);
        // Two 20-pixel map tiles: green, then orange.
        Image tiles = GenImageColor(40, 20, GREEN);
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x < 40; ++x) ImageDrawPixel(&tiles, x, y, ORANGE);
        LoadTestTexture("map tiles", tiles);
        UnloadImage(tiles);
    }
    void TearDown() override
    {
        ResourceManager::Instance().UnloadAll();
        CloseWindow();
    }
};

const auto* const kWindow = ::testing::AddGlobalTestEnvironment(new HeadlessWindow);

// The frame as it would be presented, read back before EndDrawing.
class Frame
{
  public:
    Frame(ecs::Registry& registry, const Camera2D* camera, bool debugColliders)
    {
        BeginDrawing();
        if (camera != nullptr)
            RendererSystem(registry, *camera, debugColliders);
        else
            RendererSystem(registry, debugColliders);
        image = LoadImageFromScreen();
        EndDrawing();
    }
    ~Frame()
    {
        UnloadImage(image);
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    Color At(int x, int y) const
    {
        return GetImageColor(image, x, y);
    }

    // Whether `color` appears within `radius` pixels of (x, y): for thin lines, whose exact pixels renderers vary on.
    bool Near(int x, int y, int radius, Color color) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (At(x + dx, y + dy) == color) return true;
        return false;
    }

    int Count(Color color) const
    {
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) count += At(x, y) == color ? 1 : 0;
        return count;
    }

  private:
    Image image{};
};

class RendererSystemTest : public ::testing::Test
{
  protected:
    // A square sprite of `size` world units (100 pixels per unit) centred at `position`.
    ecs::Entity AddSprite(Vector2 position, Color tint, int layer = 0, float size = 0.4f,
                          const char* textureId = "white")
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<TransformComponent>(entity).position = position;
        registry.emplace<BoundsComponent>(entity).size = {size, size};
        auto& sprite = registry.emplace<SpriteComponent>(entity);
        sprite.textureId = textureId;
        sprite.tint = tint;
        sprite.layer = layer;
        return entity;
    }

    Frame Draw(bool debugColliders = false)
    {
        return Frame(registry, nullptr, debugColliders);
    }
    Frame Draw(const Camera2D& camera)
    {
        return Frame(registry, &camera, false);
    }

    ecs::Registry registry;
};

} // namespace

TEST_F(RendererSystemTest, ClearsToWhiteAndDrawsASpriteCentredOnItsPosition)
{
    AddSprite({1.0f, 1.0f}, RED, 0, 0.4f); // covers pixels 80..120 on both axes
    const Frame frame = Draw();
    EXPECT_EQ(frame.At(100, 100), RED);
    EXPECT_EQ(frame.At(83, 117), RED);
    EXPECT_EQ(frame.At(76, 100), WHITE);
    EXPECT_EQ(frame.At(100, 124), WHITE);
    EXPECT_EQ(frame.At(5, 5), WHITE);
}

TEST_F(RendererSystemTest, HigherLayerDrawsOverLowerWhateverThePosition)
{
    const struct
    {
        const char* name;
        int upperLayer;
        int lowerLayer;
    } cases[] = {{"layer 1 over 0", 1, 0}, {"layer 0 over -1", 0, -1}};
    for (const auto& c : cases)
    {
        // The upper-layer sprite sits higher on screen, so the bottom-edge key alone would put it underneath.
        const ecs::Entity upper = AddSprite({1.0f, 0.9f}, GREEN, c.upperLayer);
        const ecs::Entity lower = AddSprite({1.0f, 1.1f}, BLUE, c.lowerLayer);
        EXPECT_EQ(Draw().At(100, 100), GREEN) << c.name;
        registry.destroy(upper);
        registry.destroy(lower);
    }
}

TEST_F(RendererSystemTest, WithinALayerTheLowerBottomEdgeDrawsOnTop)
{
    // Both creation orders, so that neither the registry's order nor insertion order can produce the result.
    for (const bool lowerFirst : {true, false})
    {
        const ecs::Entity a = lowerFirst ? AddSprite({1.0f, 1.1f}, BLUE) : AddSprite({1.0f, 0.9f}, GREEN);
        const ecs::Entity b = lowerFirst ? AddSprite({1.0f, 0.9f}, GREEN) : AddSprite({1.0f, 1.1f}, BLUE);
        EXPECT_EQ(Draw().At(100, 100), BLUE) << (lowerFirst ? "lower created first" : "lower created last");
        registry.destroy(a);
        registry.destroy(b);
    }
}

TEST_F(RendererSystemTest, EqualKeysDrawInTheOrderTheyWereQueued)
{
    const Color tints[] = {RED,    GREEN,  BLUE, YELLOW,   PURPLE,    ORANGE,     PINK,  LIME, SKYBLUE, BROWN,
                           MAROON, VIOLET, GOLD, DARKBLUE, DARKGREEN, DARKPURPLE, BEIGE, GRAY, MAGENTA, BLACK};
    for (const Color tint : tints) AddSprite({1.0f, 1.0f}, tint);
    // Sprites are queued in the order the registry's view walks them; the last one queued must end on top.
    const auto queued = registry.view<const TransformComponent, const BoundsComponent, const SpriteComponent>();
    const Color last = registry.get<SpriteComponent>(queued.entities().back()).tint;
    EXPECT_EQ(Draw().At(100, 100), last);
}

TEST_F(RendererSystemTest, HiddenOrUntexturedSpritesAreNotDrawn)
{
    AddSprite({0.5f, 0.5f}, RED);
    registry.get<SpriteComponent>(AddSprite({1.5f, 0.5f}, RED)).visible = false;
    AddSprite({0.5f, 1.5f}, RED, 0, 0.4f, "no such texture");
    const Frame frame = Draw();
    EXPECT_EQ(frame.At(50, 50), RED);
    EXPECT_EQ(frame.At(150, 50), WHITE);
    EXPECT_EQ(frame.At(50, 150), WHITE);
}

TEST_F(RendererSystemTest, FlipXMirrorsInPlace)
{
    const ecs::Entity sprite = AddSprite({1.0f, 1.0f}, WHITE, 0, 1.0f, "halves"); // covers 50..150
    const Frame plain = Draw();
    EXPECT_EQ(plain.At(70, 100), RED);
    EXPECT_EQ(plain.At(130, 100), BLUE);

    registry.get<SpriteComponent>(sprite).flipX = true;
    const Frame flipped = Draw();
    EXPECT_EQ(flipped.At(70, 100), BLUE);
    EXPECT_EQ(flipped.At(130, 100), RED);
    EXPECT_EQ(flipped.At(45, 100), WHITE);
    EXPECT_EQ(flipped.At(155, 100), WHITE);
}

// Culling ignores rotation, so a square turned 45 degrees pokes into the screen even when its unturned box
// only touches the screen's edge: whether that poke shows tells whether the sprite was culled.
TEST_F(RendererSystemTest, SpriteThatOnlyTouchesTheViewIsCulled)
{
    const struct
    {
        const char* name;
        float centreX; // world units; the unturned box spans centreX +- 0.5
        bool drawn;
    } cases[] = {{"touches the left edge", -0.5f, false}, {"overlaps by a hair", -0.499f, true}};
    for (const auto& c : cases)
    {
        const ecs::Entity sprite = AddSprite({c.centreX, 1.0f}, RED, 0, 1.0f);
        registry.get<TransformComponent>(sprite).rotation = std::numbers::pi_v<float> / 4.0f;
        EXPECT_EQ(Draw().At(8, 100), c.drawn ? RED : WHITE) << c.name;
        registry.destroy(sprite);
    }
}

TEST_F(RendererSystemTest, FollowsTheCamera)
{
    AddSprite({7.5f, 7.0f}, RED, 0, 1.0f); // 100 pixels wide in the world, 50 on screen at zoom 0.5
    const Camera2D camera{{100.0f, 100.0f}, {750.0f, 700.0f}, 0.0f, 0.5f};
    const Frame frame = Draw(camera);
    EXPECT_EQ(frame.At(100, 100), RED);
    EXPECT_EQ(frame.At(78, 122), RED);
    EXPECT_EQ(frame.At(72, 100), WHITE);
    EXPECT_EQ(frame.At(100, 128), WHITE);
}

// Turned 45 degrees, the screen's corners reach world points far outside the box spanned by the top-left and
// bottom-right corners alone; a sprite seen in such a corner must survive culling.
TEST_F(RendererSystemTest, RotatedCameraCullsAgainstTheBoxAroundAllFourCorners)
{
    AddSprite({0.0f, -1.2f}, RED, 0, 0.2f);
    const Camera2D camera{{100.0f, 100.0f}, {0.0f, 0.0f}, 45.0f, 1.0f};
    EXPECT_GT(Draw(camera).Count(RED), 100);
}

TEST_F(RendererSystemTest, OutlinesCollidersOfEntitiesWithSprites)
{
    const ecs::Entity box = AddSprite({1.0f, 1.0f}, WHITE, 0, 1.0f);
    registry.get<SpriteComponent>(box).visible = false; // hidden sprites are outlined too
    auto& collider = registry.emplace<BoxColliderComponent>(box);
    collider.size = {0.6f, 0.4f}; // 60 x 40 pixels around (100, 100)

    const Frame frame = Draw(true);
    EXPECT_EQ(frame.At(100, 100), BLUE);
    EXPECT_TRUE(frame.Near(100, 80, 1, RED)) << "top edge";
    EXPECT_TRUE(frame.Near(100, 120, 1, RED)) << "bottom edge";
    EXPECT_TRUE(frame.Near(70, 100, 1, RED)) << "left edge";
    EXPECT_TRUE(frame.Near(130, 100, 1, RED)) << "right edge";
    EXPECT_EQ(frame.At(100, 90), WHITE) << "outlines only";

    EXPECT_EQ(Draw(false).Count(BLUE), 0);
    EXPECT_EQ(Draw(false).Count(RED), 0);
}

TEST_F(RendererSystemTest, ColliderOffsetTurnsWithTheEntity)
{
    const ecs::Entity box = AddSprite({1.0f, 1.0f}, WHITE, 0, 1.0f);
    registry.get<SpriteComponent>(box).visible = false;
    registry.get<TransformComponent>(box).rotation = std::numbers::pi_v<float> / 2.0f;
    auto& collider = registry.emplace<BoxColliderComponent>(box);
    collider.size = {0.3f, 0.1f};
    collider.offset = {0.5f, 0.0f}; // a quarter turn moves it below the centre: (100, 150)

    const Frame frame = Draw(true);
    EXPECT_EQ(frame.At(100, 150), BLUE);
    EXPECT_TRUE(frame.Near(100, 135, 1, RED)) << "the box turned too: its short side is now on top";
    EXPECT_FALSE(frame.Near(85, 150, 1, RED)) << "an unturned box would reach 15 pixels to the left";
    EXPECT_EQ(frame.At(150, 100), WHITE) << "an unturned offset would put the centre here";
}

TEST_F(RendererSystemTest, OutlinesTheTileMapCollidersInViewWherevertheViewIs)
{
    // Map colliders carry no sprite; the map's grid finds them. Three spread over a large map, one near the view.
    const ecs::Entity map = registry.create();
    auto& tilemap = registry.emplace<TilemapComponent>(map);
    for (const Vector2 position : {Vector2{40.0f, 30.0f}, Vector2{0.0f, 0.0f}, Vector2{80.0f, 60.0f}})
    {
        const ecs::Entity collider = registry.create();
        registry.emplace<TransformComponent>(collider).position = position;
        registry.emplace<BoundsComponent>(collider).size = {0.6f, 0.4f};
        registry.emplace<BoxColliderComponent>(collider);
        tilemap.colliderEntities.push_back(collider);
    }
    tilemap.colliderGrid = BuildColliderGrid(registry, tilemap.colliderEntities);
    const Camera2D camera{{100.0f, 100.0f}, {4000.0f, 3000.0f}, 0.0f, 1.0f}; // (40, 30) units at the centre

    const Frame frame(registry, &camera, true);
    EXPECT_EQ(frame.At(100, 100), BLUE);
    EXPECT_TRUE(frame.Near(100, 80, 1, RED)) << "top edge";
    EXPECT_TRUE(frame.Near(70, 100, 1, RED)) << "left edge";
    EXPECT_TRUE(frame.Near(130, 100, 1, RED)) << "right edge";
    EXPECT_EQ(frame.Count(BLUE), Frame(registry, &camera, true).Count(BLUE)) << "drawn once, not per grid cell";
    EXPECT_EQ(Frame(registry, &camera, false).Count(RED), 0);
}

TEST_F(RendererSystemTest, ColliderWithoutSpriteIsNotOutlined)
{
    const ecs::Entity bare = registry.create();
    registry.emplace<TransformComponent>(bare).position = {1.0f, 1.0f};
    registry.emplace<BoundsComponent>(bare);
    registry.emplace<BoxColliderComponent>(bare);
    const Frame frame = Draw(true);
    EXPECT_EQ(frame.Count(BLUE), 0);
    EXPECT_EQ(frame.Count(RED), 0);
}

namespace
{

constexpr std::uint32_t kGreenTile = 1;
constexpr std::uint32_t kOrangeTile = 2;

// A 10 x 10 map of 20-pixel cells at the world origin, drawn together with the sprites of RendererSystemTest (a
// sprite of 0.4 units at (1, 1) covers pixels 80..120 and its bottom edge is at 120).
class RendererSystemWithMap : public RendererSystemTest
{
  protected:
    void SetUp() override
    {
        map = tiled::MapRuntime::Create();
        map->Meta().orientation = tiled::Orientation::Orthogonal;
        map->Meta().tileCount = {10.0f, 10.0f};
        map->Meta().tileSize = {20.0f, 20.0f};
        tiled::TilesetData tileset;
        tileset.name = "map tiles";
        tileset.firstGid = kGreenTile;
        tileset.lastGid = kOrangeTile;
        tileset.columns = 2;
        tileset.tileSize = {20.0f, 20.0f};
        tileset.textureId = "map tiles";
        map->Tilesets().push_back(tileset);
    }

    void AddMapEntity()
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<TransformComponent>(entity);
        registry.emplace<TilemapComponent>(entity).map = map;
    }

    void AddTileLayer(int column, int row, std::uint32_t gid, bool foreground)
    {
        tiled::LayerData layer;
        layer.tileLayer.tiles.resize(100);
        layer.tileLayer.tiles[static_cast<std::size_t>(row * 10 + column)] = {gid, 0};
        layer.runtimeFlags.foreground = foreground;
        map->Layers().push_back(std::move(layer));
    }

    void AddObjectLayer(std::vector<tiled::ObjectData> objects, tiled::ObjectDrawOrder order, Color color = WHITE)
    {
        tiled::LayerData layer;
        layer.type = tiled::LayerType::Object;
        layer.objectLayer.drawOrder = order;
        layer.objectLayer.color = color;
        layer.objectLayer.objects = std::move(objects);
        map->Layers().push_back(std::move(layer));
    }

    static tiled::ObjectData TileObject(std::uint32_t gid, Rectangle area)
    {
        tiled::ObjectData object;
        object.tileId = gid;
        object.position = {area.x, area.y + area.height}; // a tile object stands on its bottom-left corner
        object.aabb = area;
        return object;
    }

    static tiled::ObjectData ShapeObject(tiled::ObjectShape shape, Rectangle area)
    {
        tiled::ObjectData object;
        object.shape = shape;
        object.position = {area.x, area.y};
        object.aabb = area;
        return object;
    }

    std::shared_ptr<tiled::MapRuntime> map;
};

} // namespace

// Map objects and sprites sort together by their bottom edges; on a tie the pass's objects, queued first, lie under
// the sprites, whichever entity was made first.
TEST_F(RendererSystemWithMap, ObjectsAndSpritesSortByBottomEdgeAndTiesPutTheSpriteOnTop)
{
    const struct
    {
        const char* name;
        float objectBottom;
        Color top;
    } cases[] = {{"tie", 120.0f, RED}, {"object lower", 121.0f, GREEN}, {"sprite lower", 119.0f, RED}};
    for (const auto& c : cases)
    {
        for (const bool mapFirst : {true, false})
        {
            registry.clear();
            map->Layers().clear();
            AddObjectLayer({TileObject(kGreenTile, {90.0f, c.objectBottom - 20.0f, 20.0f, 20.0f})},
                           tiled::ObjectDrawOrder::TopDown);
            if (mapFirst) AddMapEntity();
            AddSprite({1.0f, 1.0f}, RED);
            if (!mapFirst) AddMapEntity();
            EXPECT_EQ(Draw().At(100, 110), c.top) << c.name << (mapFirst ? ", map made first" : ", sprite made first");
        }
    }
}

// Objects of an index-order layer carry no bottom edge: they lie under every sprite of their sorting layer, even
// one standing higher on the screen.
TEST_F(RendererSystemWithMap, IndexOrderObjectsLieUnderTheSpritesOfTheirLayer)
{
    const struct
    {
        const char* name;
        tiled::ObjectDrawOrder order;
        Color top;
    } cases[] = {{"top-down", tiled::ObjectDrawOrder::TopDown, GREEN}, {"index", tiled::ObjectDrawOrder::Index, RED}};
    for (const auto& c : cases)
    {
        registry.clear();
        map->Layers().clear();
        AddObjectLayer({TileObject(kGreenTile, {90.0f, 100.0f, 20.0f, 50.0f})}, c.order); // bottom edge 150
        AddMapEntity();
        AddSprite({1.0f, 1.0f}, RED);
        EXPECT_EQ(Draw().At(100, 110), c.top) << c.name;
    }
}

// Foreground tiles cover the player and every sprite, whatever its sorting layer; background tiles lie beneath.
TEST_F(RendererSystemWithMap, ForegroundTilesCoverTheSprites)
{
    for (const bool foreground : {false, true})
    {
        registry.clear();
        map->Layers().clear();
        AddTileLayer(5, 5, kOrangeTile, foreground); // pixels 100..120
        AddMapEntity();
        AddSprite({1.0f, 1.0f}, RED, 5);
        const Frame frame = Draw();
        EXPECT_EQ(frame.At(110, 110), foreground ? ORANGE : RED) << (foreground ? "foreground" : "background");
        EXPECT_EQ(frame.At(90, 90), RED) << "the sprite beside the tile";
    }
}

// A text object draws in its own colour, never its layer's, inside its own box.
TEST_F(RendererSystemWithMap, TextObjectsDrawTheirTextInTheirOwnColour)
{
    tiled::ObjectData title = ShapeObject(tiled::ObjectShape::Text, {20.0f, 20.0f, 120.0f, 30.0f});
    title.text.text = "HI";
    title.text.pixelSize = 20;
    title.text.color = RED;
    AddObjectLayer({title}, tiled::ObjectDrawOrder::Index, BLUE);
    AddMapEntity();
    const Frame frame = Draw();
    const auto isRed = [](Color c) { return c.r > 200 && c.g < 80 && c.b < 80; };
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const bool inBox = x >= 20 && x < 140 && y >= 20 && y < 50;
            (inBox ? inside : outside) += isRed(frame.At(x, y)) ? 1 : 0;
        }
    EXPECT_GT(inside, 40) << "the stems of 'H' and 'I'";
    EXPECT_EQ(outside, 0) << "nothing outside the text's own box";
    EXPECT_EQ(frame.Count(BLUE), 0) << "the layer's colour is not the text's";
}

TEST_F(RendererSystemWithMap, RectangleObjectsDrawAOnePixelOutline)
{
    AddObjectLayer({ShapeObject(tiled::ObjectShape::Rectangle, {40.0f, 40.0f, 60.0f, 30.0f})},
                   tiled::ObjectDrawOrder::TopDown, BLUE);
    AddMapEntity();
    const Frame frame = Draw();
    const std::pair<const char*, Vector2> edges[] = {
        {"left", {40, 55}}, {"right", {99, 55}}, {"top", {70, 40}}, {"bottom", {70, 69}}};
    for (const auto& [name, at] : edges) EXPECT_EQ(frame.At(int(at.x), int(at.y)), BLUE) << name << " edge";
    const std::pair<const char*, Vector2> empty[] = {
        {"inside", {70, 55}}, {"inside the left edge", {41, 55}}, {"left of it", {39, 55}}, {"below it", {70, 70}}};
    for (const auto& [name, at] : empty) EXPECT_EQ(frame.At(int(at.x), int(at.y)), WHITE) << name;
}

TEST_F(RendererSystemWithMap, EllipseObjectsDrawTheirOutlineInsideTheirBox)
{
    AddObjectLayer({ShapeObject(tiled::ObjectShape::Ellipse, {40.0f, 40.0f, 80.0f, 40.0f})},
                   tiled::ObjectDrawOrder::TopDown, BLUE); // centre (80, 60), radii 40 and 20
    AddMapEntity();
    const Frame frame = Draw();
    const std::pair<const char*, Vector2> outline[] = {
        {"left", {40, 60}}, {"right", {120, 60}}, {"top", {80, 40}}, {"bottom", {80, 80}}, {"lower right", {108, 74}}};
    for (const auto& [name, at] : outline) EXPECT_TRUE(frame.Near(int(at.x), int(at.y), 1, BLUE)) << name;
    EXPECT_EQ(frame.At(80, 60), WHITE) << "an outline, not a fill";
    EXPECT_EQ(frame.At(100, 60), WHITE) << "an outline, not a fill";
    EXPECT_FALSE(frame.Near(40, 42, 1, BLUE)) << "the box's corner stays empty";
}

TEST_F(RendererSystemWithMap, ClearsToTheMapsBackgroundColourWhenItSetsOne)
{
    const struct
    {
        const char* name;
        Color set;
        Color cleared;
    } cases[] = {{"none set", {0, 0, 0, 0}, WHITE},
                 {"opaque", {48, 80, 160, 255}, {48, 80, 160, 255}},
                 {"translucent, over white", {0, 0, 255, 128}, {127, 127, 255, 255}}};
    AddTileLayer(0, 0, kGreenTile, false);
    AddMapEntity();
    for (const auto& c : cases)
    {
        map->Meta().backgroundColor = c.set;
        const Frame frame = Draw();
        EXPECT_EQ(frame.At(150, 150), c.cleared) << c.name << ": around the tiles";
        EXPECT_EQ(frame.At(10, 10), GREEN) << c.name << ": the tiles";
    }
    registry.get<TilemapComponent>(registry.view<TilemapComponent>().entities().front()).visible = false;
    map->Meta().backgroundColor = {48, 80, 160, 255};
    EXPECT_EQ(Draw().At(150, 150), WHITE) << "a hidden map's colour";
    registry.clear();
    EXPECT_EQ(Draw().At(150, 150), WHITE) << "no map";
}

// A wall of vision-blocking cells down column 5 (pixels 100..120), the player left of it: the far side is drawn
// 60% darker, a sprite wholly behind the wall is not drawn, and the near side is untouched. Without the map's
// line_of_sight nothing is darkened.
TEST_F(RendererSystemWithMap, LineOfSightDarkensWhatAWallHidesFromThePlayer)
{
    tiled::TileData wall;
    wall.gid = kOrangeTile;
    wall.runtimeFlags.blocksVision = true;
    map->Tilesets().front().tiles[kOrangeTile] = wall;
    tiled::LayerData layer;
    layer.tileLayer.tiles.resize(100);
    for (int row = 0; row < 10; ++row) layer.tileLayer.tiles[std::size_t(row * 10 + 5)] = {kOrangeTile, 0};
    map->Layers().push_back(std::move(layer));
    AddMapEntity();
    const ecs::Entity player = registry.create();
    registry.emplace<PlayerTag>(player);
    registry.emplace<TransformComponent>(player).position = {0.5f, 1.0f};
    AddSprite({1.6f, 1.0f}, WHITE, 0, 0.4f, "halves"); // pixels 140..180, behind the wall

    const auto seeing = [this](bool sees) {
        map->Properties().SetProperties({{"line_of_sight", "", tiled::PropertyType::Boolean, tiled::PropertyValue(sees)}});
    };
    seeing(true);
    {
        const Frame frame = Draw();
        EXPECT_EQ(frame.At(50, 30), WHITE) << "the player's side";
        const Color far = frame.At(170, 30);
        EXPECT_NEAR(far.r, 102, 2) << "the far side, 60% black over white";
        EXPECT_EQ(far.r, far.g);
        EXPECT_EQ(far.g, far.b);
        EXPECT_EQ(frame.At(150, 100), far) << "the sprite behind the wall is not drawn";
        EXPECT_EQ(frame.At(170, 100), far);
    }
    seeing(false);
    const Frame open = Draw();
    EXPECT_EQ(open.At(170, 30), WHITE);
    EXPECT_EQ(open.At(150, 100), RED) << "the sprite, drawn without line of sight";
}

namespace
{

// The frame drawn so far, read back.
std::vector<unsigned char> ScreenBytes()
{
    const Image screen = LoadImageFromScreen();
    const auto* bytes = static_cast<const unsigned char*>(screen.data);
    std::vector<unsigned char> copy(bytes, bytes + std::size_t(screen.width) * std::size_t(screen.height) * 4u);
    UnloadImage(screen);
    return copy;
}

std::vector<unsigned char> DrawWorld(ecs::Registry& registry, const Camera2D& camera, std::uint32_t clockMs,
                                     tilemap_render_system_detail::TileDrawing tiles)
{
    BeginDrawing();
    renderer_system_detail::RenderWorld(registry, camera, true, clockMs,
                                        tilemap_render_system_detail::ParallaxMode::FollowCamera, tiles);
    std::vector<unsigned char> bytes = ScreenBytes();
    EndDrawing();
    return bytes;
}

} // namespace

// The game's own map walked and dashed across at the game's zoom, the animated water running: every frame drawn
// through chunks is the frame drawn cell by cell, collider outlines and all.
TEST(RendererSystemOnTheGameMap, ChunkedFramesOfAWalkAreTheCellByCellFrames)
{
    const fs::path mapPath = fs::path(GLOAMREACH_SOURCE_DIR) / "assets" / "maps" / "map.tmx";
    ecs::Registry registry;
    const ecs::Entity entity = registry.create();
    registry.emplace<TransformComponent>(entity);
    registry.emplace<TilemapComponent>(entity).map =
        tiled::Importer(ResourceManager::Instance()).LoadFromFile(mapPath.string());
    Camera2D camera{{kScreenSize / 2.0f, kScreenSize / 2.0f}, {750.0f, 700.0f}, 0.0f, 0.5f};
    int differing = 0;
    for (int frame = 0; frame < 90; ++frame)
    {
        const float speed = frame % 30 < 8 ? 18.3f : 6.7f; // walking, and a dash every half second
        camera.target = {camera.target.x + speed * 1.37f, camera.target.y + speed * 0.83f};
        const auto clock = std::uint32_t(frame * 17);
        using tilemap_render_system_detail::TileDrawing;
        const bool same = DrawWorld(registry, camera, clock, TileDrawing::Chunks) ==
                          DrawWorld(registry, camera, clock, TileDrawing::InView);
        differing += same ? 0 : 1;
        EXPECT_TRUE(same) << "frame " << frame << " at (" << camera.target.x << ", " << camera.target.y << ")";
        if (differing > 3) break;
    }
    EXPECT_GT(SummarizeTileChunks(registry).builds, 0u);
}
