// tilemap_render_system_test.cpp: drawn pixels of tile, image and object layers (headless), inherited layer state,
// queue sort keys of map objects, animation timing, and that walking only the cells in view, or copying chunks,
// changes no pixel.
#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/core.h"
#include "render/tile_chunk_cache.h"
#include "render/tilemap_render_system.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using tilemap_render_system_detail::ParallaxMode;
using tilemap_render_system_detail::RenderTilemaps;
using tilemap_render_system_detail::TileDrawing;

namespace
{

// The window the whole suite shares; at 16-pixel cells it holds ten columns and seven and a half
// rows, so the 10 x 7 map from MakeMap (160 x 112 pixels) fits on screen under the identity
// camera.
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 120;
// Side of a map cell and of each tile in the "tiles" tileset; tests turn a cell index into pixels
// with it, e.g. cell (3, 1) starts at (48, 16) and its centre is (56, 24).
constexpr float kCell = 16.0f;

// The four 8 x 8 quarters of the kQuad tile. Each corner has its own colour, so the flip cases can
// tell which source quarter lands in which corner.
constexpr Color kQuadTopLeft{230, 40, 40, 255};
constexpr Color kQuadTopRight{40, 200, 60, 255};
constexpr Color kQuadBottomLeft{40, 60, 230, 255};
constexpr Color kQuadBottomRight{240, 220, 40, 255};
// Also fills the image of gid kWhite, so ExpectColorNear against it confirms a plain tile was
// drawn.
constexpr Color kPlainWhite{255, 255, 255, 255};
// The two frames of the animated tile, and the images of gids kA and kB. kFrameB also fills the 8
// x 8 picture used by the image layer tests.
constexpr Color kFrameA{0, 220, 220, 255};
constexpr Color kFrameB{220, 0, 220, 255};
// The animated tile's own image. It is expected only where the animation cannot choose a frame.
constexpr Color kStill{250, 140, 20, 255};
// Fills the whole 48 x 48 texture of the single tile in the "big" tileset.
constexpr Color kBig{120, 80, 200, 255};
// Each frame is cleared to this colour; CountDifferentFrom counts the pixels that left it.
constexpr Color kBackground{0, 0, 0, 255};

// Gids of the "tiles" tileset (16-pixel tiles, 4 columns): a four-colour tile for flips, then plain colours.
constexpr std::uint32_t kQuad = 1;
// The gid minus firstGid 1 gives the tile index; with 4 columns, index 1 is column 1, row 0. That
// is texture x 16..32, y 0..16, which LoadTestTextures fills white.
constexpr std::uint32_t kWhite = 2;
// Index 2 is texture x 32..48 (kFrameA), and index 3 below is x 48..64 (kFrameB).
constexpr std::uint32_t kA = 3;
constexpr std::uint32_t kB = 4;
// Index 4 wraps to column 0 of row 1, texture y 16..32, which is filled with kStill.
constexpr std::uint32_t kAnimated = 5; // its own image is kStill; frames kA 100 ms, kB 300 ms
// The "big" tileset: one 48-pixel tile, drawn offset by (4, -8).
constexpr std::uint32_t kHuge = 9;

// Resource ids. LoadTestTexture keeps the part after the first '/' as a file name, e.g.
// "tiles.png", and registers the texture under the full id.
const std::string kTilesId = "texture:test/tiles.png";
const std::string kBigId = "texture:test/big.png";
const std::string kPictureId = "texture:test/picture.png";

// Returns the same folder on every call within a process and creates it if needed, so calling it
// again after remove_all makes the folder anew.
std::filesystem::path TempDirectory()
{
    // One folder per process: ctest runs every test as its own process, several at once.
    const auto directory =
        std::filesystem::temp_directory_path() / ("gloamreach_tilemap_render_test_" + std::to_string(getpid()));
    // Does nothing when the folder already exists, so each texture export can call TempDirectory.
    std::filesystem::create_directories(directory);
    return directory;
}

// Fills the half-open rectangle [x, x + w) x [y, y + h) one pixel at a time.
void FillImage(Image& image, int x, int y, int w, int h, Color color)
{
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) ImageDrawPixel(&image, column, row, color);
}

// Takes the image by value and unloads it after export, so the caller must not use it again. If
// the export fails, the ASSERT returns from this helper before the texture is loaded.
void LoadTestTexture(const std::string& id, Image image)
{
    // If the id held no '/', find would give npos, npos + 1 wraps to 0, and the whole id would
    // become the file name.
    const std::string path = (TempDirectory() / (id.substr(id.find('/') + 1))).string();
    ASSERT_TRUE(ExportImage(image, path.c_str()));
    UnloadImage(image);
    ResourceManager::Instance().LoadTexture(id, path);
}

// Builds a 64 x 32 atlas of four 16-pixel columns in two rows. Cells that are not filled stay
// fully transparent, and so do gids 6..8.
void LoadTestTextures()
{
    // Starts from colour {0, 0, 0, 0}, so only the rectangles filled below have visible pixels.
    Image tiles = GenImageColor(64, 32, {0, 0, 0, 0});
    FillImage(tiles, 0, 0, 8, 8, kQuadTopLeft);
    FillImage(tiles, 8, 0, 8, 8, kQuadTopRight);
    FillImage(tiles, 0, 8, 8, 8, kQuadBottomLeft);
    FillImage(tiles, 8, 8, 8, 8, kQuadBottomRight);
    FillImage(tiles, 16, 0, 16, 16, kPlainWhite);
    FillImage(tiles, 32, 0, 16, 16, kFrameA);
    FillImage(tiles, 48, 0, 16, 16, kFrameB);
    FillImage(tiles, 0, 16, 16, 16, kStill);
    LoadTestTexture(kTilesId, tiles);
    // The big tile and the picture are single colours, so any pixel inside them identifies them.
    LoadTestTexture(kBigId, GenImageColor(48, 48, kBig));
    LoadTestTexture(kPictureId, GenImageColor(8, 8, kFrameB));
}

// Gids 1..8 cover the 4 x 2 atlas. Only the animated tile has per-tile data, keyed by gid, with
// its local id being gid - firstGid = 4.
tiled::TilesetData TilesTileset()
{
    tiled::TilesetData tileset;
    tileset.name = "tiles";
    tileset.firstGid = 1;
    tileset.lastGid = 8;
    tileset.columns = 4;
    tileset.tileSize = {kCell, kCell};
    tileset.textureId = kTilesId;
    tiled::TileData animated;
    animated.id = kAnimated - 1;
    animated.gid = kAnimated;
    // Frames here are named by gid, and one cycle lasts 400 ms: clock 0..99 shows kA and 100..399
    // shows kB. The animation test checks these times.
    animated.animation = {{kA, 100}, {kB, 300}};
    tileset.tiles[kAnimated] = animated;
    return tileset;
}

// A single-tile tileset (firstGid == lastGid == 9). Its tile is three cells wide and is shifted by
// tileOffset: 4 pixels right and 8 pixels up.
tiled::TilesetData BigTileset()
{
    tiled::TilesetData tileset;
    tileset.name = "big";
    tileset.firstGid = kHuge;
    tileset.lastGid = kHuge;
    tileset.columns = 1;
    tileset.tileSize = {48.0f, 48.0f};
    tileset.tileOffset = {4.0f, -8.0f};
    tileset.textureId = kBigId;
    return tileset;
}

// A 10 x 7 map of 16-pixel cells with both tilesets.
std::shared_ptr<tiled::MapRuntime> MakeMap()
{
    // A fresh runtime each call, so a test can change its layers, tilesets or metadata without
    // touching any other test.
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileCount = {10.0f, 7.0f};
    map->Meta().tileSize = {kCell, kCell};
    map->Tilesets().push_back(TilesTileset());
    map->Tilesets().push_back(BigTileset());
    return map;
}

// Builds a row-major 10 x 7 grid, where a cell's index is row * 10 + column. Cells not listed keep
// the default TileInstance. Columns must lie in 0..9 and rows in 0..6, because operator[] is not
// checked. The fourth value carries the flip bits.
tiled::LayerData TileLayer(const std::vector<std::tuple<int, int, std::uint32_t, std::uint8_t>>& cells)
{
    tiled::LayerData layer;
    layer.tileLayer.tiles.resize(70);
    for (const auto& [column, row, gid, flips] : cells)
        layer.tileLayer.tiles[std::size_t(row * 10 + column)] = {gid, flips};
    return layer;
}

// A group layer owns its children; the renderer passes opacity, tint, offset, visibility, flags
// and parallax down to them.
tiled::LayerData Group(std::vector<tiled::LayerData> children)
{
    tiled::LayerData group;
    group.type = tiled::LayerType::Group;
    group.children = std::move(children);
    return group;
}

// The position is the bottom-left corner: the box reaches up by the height. For example, position
// (16, 48) with size (16, 16) gives the aabb {16, 32, 16, 16}.
tiled::ObjectData TileObject(std::uint32_t gid, Vector2 position, Vector2 size)
{
    tiled::ObjectData object;
    object.tileId = gid;
    object.position = position;
    object.aabb = {position.x, position.y - size.y, size.x, size.y};
    return object;
}

// For shapes the position is the aabb's top-left corner; the turned shapes test rotates around
// this point.
tiled::ObjectData ShapeObject(tiled::ObjectShape shape, Rectangle aabb)
{
    tiled::ObjectData object;
    object.shape = shape;
    object.position = {aabb.x, aabb.y};
    object.aabb = aabb;
    return object;
}

// drawOrder decides the order of objects within the layer when it is not y-sorted with the
// sprites, as the editor order test shows.
tiled::LayerData ObjectLayer(std::vector<tiled::ObjectData> objects, tiled::ObjectDrawOrder order)
{
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Object;
    layer.objectLayer.drawOrder = order;
    layer.objectLayer.objects = std::move(objects);
    return layer;
}

// Screen pixels of one drawn frame; without a camera zoom or target, world pixel (x, y) is screen pixel (x, y).
class Frame
{
  public:
    // Takes ownership of the image; the destructor unloads it.
    explicit Frame(Image image) : image_(image)
    {
    }
    ~Frame()
    {
        UnloadImage(image_);
    }
    // The moved-from frame keeps a zeroed Image, so the same pixel data is never unloaded twice.
    // Frames can then be returned from Render.
    Frame(Frame&& other) noexcept : image_(other.image_)
    {
        other.image_ = {};
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Reads one pixel; x and y must lie inside the image.
    Color At(int x, int y) const
    {
        return GetImageColor(image_, x, y);
    }
    // Compares byte for byte at 4 bytes per pixel, so any difference from rounding fails. The size
    // check comes first and && stops early, so std::equal never reads past the other frame's data.
    bool SameAs(const Frame& other) const
    {
        const std::size_t bytes = std::size_t(image_.width) * std::size_t(image_.height) * 4;
        return image_.width == other.image_.width && image_.height == other.image_.height &&
               std::equal(static_cast<const unsigned char*>(image_.data),
                          static_cast<const unsigned char*>(image_.data) + bytes,
                          static_cast<const unsigned char*>(other.image_.data));
    }
    // Compares whole colours, alpha included; in HiddenMapsAreNotDrawn a result of 0 means nothing
    // was drawn at all.
    int CountDifferentFrom(Color color) const
    {
        int count = 0;
        for (int y = 0; y < image_.height; ++y)
            for (int x = 0; x < image_.width; ++x)
                if (!(At(x, y) == color)) ++count;
        return count;
    }

  private:
    Image image_;
};

// Offset (0, 0), target (0, 0), no rotation and zoom 1, so world pixel (x, y) is screen pixel (x,
// y).
Camera2D IdentityCamera()
{
    return Camera2D{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f};
}

// gtest builds a new fixture for each test, so the registry starts empty each time. The window,
// textures and resource manager live for the whole suite.
class TilemapRenderSystemTest : public ::testing::Test
{
  protected:
    // Order matters: headless mode is set before InitWindow, and the window must exist before
    // textures are loaded into it.
    static void SetUpTestSuite()
    {
        SetHeadlessMode(true);
        InitWindow(kScreenWidth, kScreenHeight, "tile map render tests");
        LoadTestTextures();
        // Textures stay loaded after their files are removed, so the folder can go as soon as
        // loading ends.
        std::filesystem::remove_all(TempDirectory());  // the textures are loaded; the files are no longer needed
    }
    // Textures are unloaded while the window, and so its context, still exists; CloseWindow comes
    // after.
    static void TearDownTestSuite()
    {
        ResourceManager::Instance().UnloadAll();
        CloseWindow();
    }

    // Each call adds another map entity, so tests that loop call registry.clear() first or earlier
    // maps would be drawn too. The entity is returned for tests that reach its chunk cache or
    // broken cells.
    ecs::Entity SetMap(std::shared_ptr<tiled::MapRuntime> map)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<TransformComponent>(entity);
        registry.emplace<TilemapComponent>(entity).map = std::move(map);
        return entity;
    }

    // Runs one pass (or both, background first) and draws the queue as the sprite renderer's flush would.
    Frame Render(const Camera2D& camera, TileDrawing walk = TileDrawing::InView, std::uint32_t clockMs = 0,
                 bool foregroundToo = true)
    {
        // The screen is captured after EndMode2D but before EndDrawing, so the frame holds this
        // pass's drawing. The background queue is flushed before the foreground pass runs, so
        // foreground items always land on top.
        BeginDrawing();
        ClearBackground(kBackground);
        BeginMode2D(camera);
        RenderQueue queue;
        // clockMs picks the animation frame, and walk picks how tile layers are visited: cells in
        // view, chunks, or every cell.
        RenderTilemaps(registry, camera, TilemapRenderPass::Background, queue, walk, clockMs);
        Flush(queue);
        if (foregroundToo)
        {
            RenderTilemaps(registry, camera, TilemapRenderPass::Foreground, queue, walk, clockMs);
            Flush(queue);
        }
        EndMode2D();
        Frame frame(LoadImageFromScreen());
        EndDrawing();
        return frame;
    }

    // Sorts by layer, then sortY, then sequence. stable_sort keeps insertion order among full
    // ties. For example, (5, 58, 1) and (5, 48, 2) draw the second first, because 48 < 58. Items
    // without a draw function are skipped, and the queue is emptied for the next pass.
    static void Flush(RenderQueue& queue)
    {
        std::stable_sort(queue.begin(), queue.end(), [](const RenderQueueItem& a, const RenderQueueItem& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.sortY != b.sortY) return a.sortY < b.sortY;
            return a.sequence < b.sequence;
        });
        for (const RenderQueueItem& item : queue)
            if (item.draw) item.draw();
        queue.clear();
    }

    // One registry per test; each map is an entity holding a TransformComponent and a
    // TilemapComponent.
    ecs::Registry registry;
};

// Checks only r, g and b, so alpha never fails a test. The tolerance of 1 absorbs rounding in
// sampling and blending.
void ExpectColorNear(Color actual, Color expected, const std::string& label, int tolerance = 1)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << label;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << label;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << label;
}

} // namespace

TEST_F(TilemapRenderSystemTest, FlipBitsMirrorAndTheDiagonalBitTransposesFirst)
{
    // Expected colours in each screen corner of the flipped quad.
    struct Case
    {
        const char* name;
        std::uint8_t flips;
        Color topLeft, topRight, bottomLeft, bottomRight;
    };
    // Bit 0x8 mirrors left and right, 0x4 mirrors top and bottom, 0x2 transposes, and the
    // transpose comes before the mirrors. Trace of 0xA: the transpose swaps top right and bottom
    // left, then the horizontal mirror puts bottom left at the top left, top left at the top
    // right, bottom right at the bottom left and top right at the bottom right.
    const Case cases[] = {
        {"none", 0x0, kQuadTopLeft, kQuadTopRight, kQuadBottomLeft, kQuadBottomRight},
        {"horizontal", 0x8, kQuadTopRight, kQuadTopLeft, kQuadBottomRight, kQuadBottomLeft},
        {"vertical", 0x4, kQuadBottomLeft, kQuadBottomRight, kQuadTopLeft, kQuadTopRight},
        {"both: half a turn", 0xC, kQuadBottomRight, kQuadBottomLeft, kQuadTopRight, kQuadTopLeft},
        {"diagonal: transposed", 0x2, kQuadTopLeft, kQuadBottomLeft, kQuadTopRight, kQuadBottomRight},
        {"horizontal and diagonal: a quarter turn clockwise", 0xA, kQuadBottomLeft, kQuadTopLeft, kQuadBottomRight,
         kQuadTopRight},
        {"vertical and diagonal: a quarter turn back", 0x6, kQuadTopRight, kQuadBottomRight, kQuadTopLeft,
         kQuadBottomLeft},
        {"all three: the other diagonal", 0xE, kQuadBottomRight, kQuadTopRight, kQuadBottomLeft, kQuadTopLeft},
    };
    // Eight cases, which place lays out in two rows of four.
    constexpr int kCases = int(std::size(cases));
    // Odd columns 1, 3, 5, 7 and rows 1 and 4; e.g. i = 5 gives cell (3, 4). The gaps keep
    // neighbouring tiles from touching.
    const auto place = [](int i) { return std::pair{1 + 2 * (i % 4), 1 + 3 * (i / 4)}; };
    auto map = MakeMap();
    std::vector<std::tuple<int, int, std::uint32_t, std::uint8_t>> cells;
    for (int i = 0; i < kCases; ++i) cells.emplace_back(place(i).first, place(i).second, kQuad, cases[i].flips);
    map->Layers().push_back(TileLayer(cells));
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    for (int i = 0; i < kCases; ++i)
    {
        // Adding 4 and 12 below samples the centres of the four 8-pixel quarters of the cell.
        const int x = int(kCell) * place(i).first;
        const int y = int(kCell) * place(i).second;
        ExpectColorNear(frame.At(x + 4, y + 4), cases[i].topLeft, std::string(cases[i].name) + " top left");
        ExpectColorNear(frame.At(x + 12, y + 4), cases[i].topRight, std::string(cases[i].name) + " top right");
        ExpectColorNear(frame.At(x + 4, y + 12), cases[i].bottomLeft, std::string(cases[i].name) + " bottom left");
        ExpectColorNear(frame.At(x + 12, y + 12), cases[i].bottomRight, std::string(cases[i].name) + " bottom right");
    }
}

TEST_F(TilemapRenderSystemTest, GroupsPassOpacityTintAndOffsetDown)
{
    auto map = MakeMap();
    tiled::LayerData layer = TileLayer({{0, 0, kWhite, 0}});
    // Opacities multiply down the groups: 0.5 x 0.5 = 0.25. Tints multiply channel by channel:
    // (128, 255, 255) x (255, 128, 0) / 255 = (128, 128, 0).
    layer.opacity = 0.5f;
    layer.tint = {128, 255, 255, 255};
    // Offsets add: the group's (32, 0) plus the layer's (0, 16) moves cell (0, 0) to x 32..48, y
    // 16..32, centred at (40, 24).
    layer.offset = {0.0f, 16.0f};
    tiled::LayerData group = Group({layer});
    group.opacity = 0.5f;
    group.tint = {255, 128, 0, 255};
    group.offset = {32.0f, 0.0f};
    map->Layers().push_back(group);
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    // Tint (128, 128, 0) at alpha round(255 * 0.25) = 64 over black, at cell (2, 1).
    ExpectColorNear(frame.At(40, 24), {128 * 64 / 255, 128 * 64 / 255, 0, 255}, "tinted quarter-opaque tile", 2);
    // Cell (0, 0)'s own centre stays background, showing the offset moved the tile rather than
    // adding a copy.
    ExpectColorNear(frame.At(8, 8), kBackground, "nothing left at the layer's own cell");
}

TEST_F(TilemapRenderSystemTest, HiddenGroupHidesItsVisibleChildren)
{
    auto map = MakeMap();
    tiled::LayerData hidden = Group({TileLayer({{1, 1, kWhite, 0}})});
    // Only the group is hidden; its child keeps its default visibility, so the group's flag alone
    // must hide it.
    hidden.visible = false;
    map->Layers().push_back(hidden);
    map->Layers().push_back(Group({TileLayer({{3, 1, kWhite, 0}})}));
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    // Cell (1, 1) is centred at (24, 24) and cell (3, 1) at (56, 24).
    ExpectColorNear(frame.At(24, 24), kBackground, "child of the hidden group");
    ExpectColorNear(frame.At(56, 24), kPlainWhite, "child of the visible group");
}

TEST_F(TilemapRenderSystemTest, ForegroundGroupMovesItsLayersToTheForegroundPass)
{
    auto map = MakeMap();
    tiled::LayerData canopy = Group({TileLayer({{1, 1, kWhite, 0}})});
    // The flag is on the group, not the layer, so the foreground pass must inherit it.
    canopy.runtimeFlags.foreground = true;
    map->Layers().push_back(canopy);
    map->Layers().push_back(TileLayer({{3, 1, kWhite, 0}}));
    SetMap(map);

    // foregroundToo = false runs only the background pass.
    const Frame background = Render(IdentityCamera(), TileDrawing::InView, 0, false);
    ExpectColorNear(background.At(24, 24), kBackground, "foreground layer in the background pass");
    ExpectColorNear(background.At(56, 24), kPlainWhite, "plain layer in the background pass");

    const Frame both = Render(IdentityCamera());
    ExpectColorNear(both.At(24, 24), kPlainWhite, "foreground layer after the foreground pass");
}

TEST_F(TilemapRenderSystemTest, OversizedTileHangsFromItsCellBottomWithTheTilesetOffset)
{
    auto map = MakeMap();
    // Anchored at the cell's bottom, y 96, the 48-pixel tile would start at y 48; the offset (4,
    // -8) moves it to x 36, y 40.
    map->Layers().push_back(TileLayer({{2, 5, kHuge, 0}}));
    SetMap(map);

    // Cell (2, 5) spans x 32..48, y 80..96; the 48-pixel tile covers x 36..84, y 40..88.
    const Frame frame = Render(IdentityCamera());
    ExpectColorNear(frame.At(38, 42), kBig, "top left, two cells above");
    ExpectColorNear(frame.At(82, 86), kBig, "bottom right, two cells to the right");
    ExpectColorNear(frame.At(33, 60), kBackground, "left of the offset tile");
    ExpectColorNear(frame.At(40, 92), kBackground, "below the raised tile");
}

TEST_F(TilemapRenderSystemTest, AnimatedCellShowsTheFrameOfTheClock)
{
    // The clock wraps at 400 ms: 400 shows the start again, and 4100 mod 400 = 100 falls in kB's
    // 100..399 span.
    const std::tuple<std::uint32_t, Color> cases[] = {{0, kFrameA},   {99, kFrameA},  {100, kFrameB},
                                                      {399, kFrameB}, {400, kFrameA}, {4100, kFrameB}};
    auto map = MakeMap();
    map->Layers().push_back(TileLayer({{1, 1, kAnimated, 0}}));
    SetMap(map);
    for (const auto& [clock, expected] : cases)
        ExpectColorNear(Render(IdentityCamera(), TileDrawing::InView, clock).At(24, 24), expected,
                        "clock " + std::to_string(clock));
}

TEST_F(TilemapRenderSystemTest, AnimationWithoutDurationOrWithACycleStaysBounded)
{
    auto map = MakeMap();
    auto& tiles = map->Tilesets()[0].tiles;
    // Every duration is 0, so no frame can be chosen by time; the case below expects the tile's
    // own image, kStill.
    tiles[kAnimated].animation = {{kA, 0}, {kB, 0}};
    // Two tiles that show each other: the chain ends after eight steps, back where it started.
    tiles[kA].gid = kA;
    // kA's frame shows kB and kB's shows kA. The expectations below show the chain does not stop
    // after the first step.
    tiles[kA].animation = {{kB, 10}};
    tiles[kB].gid = kB;
    tiles[kB].animation = {{kA, 10}};
    map->Layers().push_back(TileLayer({{1, 1, kAnimated, 0}, {3, 1, kA, 0}, {5, 1, kB, 0}}));
    SetMap(map);

    // Clock 5 falls inside the first 10 ms frame of each chain.
    const Frame frame = Render(IdentityCamera(), TileDrawing::InView, 5);
    ExpectColorNear(frame.At(24, 24), kStill, "all durations 0: its own image");
    ExpectColorNear(frame.At(56, 24), kFrameA, "cycle starting at A");
    ExpectColorNear(frame.At(88, 24), kFrameB, "cycle starting at B");
}

// The offset is the image's top-left in map pixels; the repeat flags copy it along each axis.
tiled::LayerData ImageLayer(const std::string& textureId, Vector2 offset, bool repeatX = false, bool repeatY = false)
{
    tiled::LayerData layer;
    layer.type = tiled::LayerType::Image;
    layer.offset = offset;
    layer.imageLayer.textureId = textureId;
    layer.imageLayer.repeatX = repeatX;
    layer.imageLayer.repeatY = repeatY;
    return layer;
}

TEST_F(TilemapRenderSystemTest, ImageLayerIsDrawnAtItsImagesRealSizeWhateverTheFileStates)
{
    auto map = MakeMap();
    tiled::LayerData layer = ImageLayer(kPictureId, {16.0f, 32.0f});
    layer.imageLayer.imageSize = {40.0f, 24.0f}; // an old size the file still states; the texture is 8 x 8
    map->Layers().push_back(Group({layer}));
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    // The 8 x 8 texture placed at (16, 32) covers x 16..24 and y 32..40. These two points lie
    // inside it, and the next two lie just past it, within the 40 x 24 the layer states.
    ExpectColorNear(frame.At(17, 33), kFrameB, "top left of the picture");
    ExpectColorNear(frame.At(22, 38), kFrameB, "bottom right of the picture");
    ExpectColorNear(frame.At(26, 34), kBackground, "not stretched to the stated width");
    ExpectColorNear(frame.At(18, 42), kBackground, "not stretched to the stated height");
}

TEST_F(TilemapRenderSystemTest, RepeatingImageLayersTileAlongTheirAxesAcrossTheView)
{
    struct Case
    {
        const char* name;
        bool repeatX, repeatY;
    };
    // The 8 x 8 picture anchored at (21, 13): copies every 8 pixels from there, in both directions; columns -8..17
    // and rows -2..15 cover both views.
    const Case cases[] = {{"along x", true, false}, {"along y", false, true}, {"both", true, true}};
    // Screen = world - target, so world x -37 lands at screen x 0. The copies left of the anchor
    // then come into view.
    const Camera2D moved{{0.0f, 0.0f}, {-37.0f, 5.0f}, 0.0f, 1.0f};
    for (const Case& c : cases)
    {
        // Drops the previous case's map so only this case's layer is drawn.
        registry.clear();
        auto map = MakeMap();
        map->Layers().push_back(ImageLayer(kPictureId, {21.0f, 13.0f}, c.repeatX, c.repeatY));
        SetMap(map);
        for (const Camera2D& camera : {IdentityCamera(), moved})
        {
            const Frame frame = Render(camera);
            // Holds only for zoom 1, no rotation and zero offset, which both cameras here have.
            const auto screen = [&](float x, float y) {
                return std::pair{int(x - camera.target.x), int(y - camera.target.y)};
            };
            int seen = 0;
            for (int row = -2; row <= 15; ++row)
            {
                for (int column = -8; column <= 17; ++column)
                {
                    // The centre of copy (column, row); e.g. copy (-8, 0) is at world x 21 - 64 +
                    // 4 = -39, which is screen x -2 under the moved camera and is skipped.
                    const auto [x, y] = screen(21.0f + 8.0f * float(column) + 4.0f, 13.0f + 8.0f * float(row) + 4.0f);
                    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
                    // Along an axis that does not repeat, only the anchored copy at index 0 may
                    // show.
                    const bool expected = (c.repeatX || column == 0) && (c.repeatY || row == 0);
                    if (frame.At(x, y) == kFrameB) ++seen;
                    EXPECT_EQ(frame.At(x, y) == kFrameB, expected)
                        << c.name << ", camera at " << camera.target.x << ": copy " << column << ", " << row;
                }
            }
            // At least two copies are seen, so the repeats were really drawn, beyond the one
            // anchored copy.
            EXPECT_GT(seen, 1) << c.name;
        }
    }
}

TEST_F(TilemapRenderSystemTest, TileObjectsSitOnTheirPositionOrStretchToTheirBounds)
{
    auto map = MakeMap();
    // With an empty aabb the tile keeps its own 16 x 16 size with its bottom-left at the position,
    // covering x 16..32 and y 32..48.
    tiled::ObjectData natural = TileObject(kWhite, {16.0f, 48.0f}, {0.0f, 0.0f});
    natural.aabb = {0.0f, 0.0f, 0.0f, 0.0f};
    // The aabb {64, 32, 32, 32} doubles the tile to 32 x 32; 0x8 mirrors it, so the top left shows
    // the quad's top-right quarter.
    tiled::ObjectData stretched = TileObject(kQuad, {64.0f, 64.0f}, {32.0f, 32.0f});
    stretched.flipFlags = 0x8;
    // Lies inside the view, so only its visible flag keeps it from being drawn.
    tiled::ObjectData hidden = TileObject(kWhite, {112.0f, 48.0f}, {16.0f, 16.0f});
    hidden.visible = false;
    map->Layers().push_back(ObjectLayer({natural, stretched, hidden}, tiled::ObjectDrawOrder::TopDown));
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    ExpectColorNear(frame.At(24, 40), kPlainWhite, "natural size, bottom-left at (16, 48)");
    ExpectColorNear(frame.At(24, 52), kBackground, "nothing below the position");
    ExpectColorNear(frame.At(70, 38), kQuadTopRight, "stretched 32 x 32 and mirrored: top left");
    ExpectColorNear(frame.At(90, 58), kQuadBottomLeft, "stretched 32 x 32 and mirrored: bottom right");
    ExpectColorNear(frame.At(120, 40), kBackground, "invisible object");
}

TEST_F(TilemapRenderSystemTest, TurnedTileObjectTurnsClockwiseAroundItsBottomLeftCorner)
{
    auto map = MakeMap();
    // Upright it covers x 48..64, y 32..48. Turning clockwise on screen maps an offset (dx, dy)
    // from (48, 48) to (-dy, dx), so its old top right (16, -16) becomes (16, 16).
    tiled::ObjectData quarter = TileObject(kQuad, {48.0f, 48.0f}, {16.0f, 16.0f});
    quarter.rotation = 90.0f;
    // Beyond the right edge upright; half a turn around its corner brings it into view.
    tiled::ObjectData half = TileObject(kWhite, {170.0f, 60.0f}, {32.0f, 8.0f});
    half.rotation = 180.0f;
    map->Layers().push_back(ObjectLayer({quarter, half}, tiled::ObjectDrawOrder::TopDown));
    SetMap(map);

    // Upright the quad would cover x 48..64, y 32..48; a quarter turn around (48, 48) puts it at y 48..64.
    const Frame frame = Render(IdentityCamera());
    ExpectColorNear(frame.At(52, 52), kQuadBottomLeft, "quarter turn: top left");
    ExpectColorNear(frame.At(60, 52), kQuadTopLeft, "quarter turn: top right");
    ExpectColorNear(frame.At(52, 60), kQuadBottomRight, "quarter turn: bottom left");
    ExpectColorNear(frame.At(60, 60), kQuadTopRight, "quarter turn: bottom right");
    ExpectColorNear(frame.At(56, 40), kBackground, "quarter turn: nothing where it stood");
    ExpectColorNear(frame.At(150, 64), kPlainWhite, "half a turn, culled by its turned bounds");
}

TEST_F(TilemapRenderSystemTest, ShapeObjectsDrawInTheLayerColour)
{
    auto map = MakeMap();
    // A point has no size, yet it is drawn as a small filled circle; the checks below only bound
    // its radius between one and six pixels.
    tiled::ObjectData point = ShapeObject(tiled::ObjectShape::Point, {40.0f, 40.0f, 0.0f, 0.0f});
    tiled::ObjectData lonePolygon = ShapeObject(tiled::ObjectShape::Polygon, {100.0f, 40.0f, 0.0f, 0.0f});
    // A polygon of one point has no edge or area to draw.
    lonePolygon.points.points = {{0.0f, 0.0f}};
    tiled::ObjectData line = ShapeObject(tiled::ObjectShape::Polyline, {20.0f, 80.0f, 0.0f, 0.0f});
    // The line runs from (20, 80) to (80, 80); the check below allows any of y 78..82 to be lit.
    line.points.points = {{0.0f, 0.0f}, {60.0f, 0.0f}};
    tiled::LayerData layer = ObjectLayer({point, lonePolygon, line}, tiled::ObjectDrawOrder::Index);
    layer.objectLayer.color = kFrameA;
    map->Layers().push_back(layer);
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    ExpectColorNear(frame.At(40, 40), kFrameA, "point: filled circle centre");
    ExpectColorNear(frame.At(41, 39), kFrameA, "point: inside the radius");
    ExpectColorNear(frame.At(46, 40), kBackground, "point: outside the radius");
    for (int x = 96; x <= 104; ++x) ExpectColorNear(frame.At(x, 40), kBackground, "one-point polygon draws nothing");
    int lit = 0;
    for (int y = 78; y <= 82; ++y) lit += frame.At(50, y) == kFrameA ? 1 : 0;
    EXPECT_GE(lit, 1) << "the polyline crosses x = 50 at y = 80";
}

TEST_F(TilemapRenderSystemTest, ObjectsCarryInheritedSortingLayerAndBottomEdge)
{
    auto map = MakeMap();
    // The tile object's bottom is at y 48 and the rectangle's at 8 + 30 = 38.
    tiled::LayerData topDown = ObjectLayer({TileObject(kWhite, {16.0f, 48.0f}, {16.0f, 16.0f}),
                                            ShapeObject(tiled::ObjectShape::Rectangle, {8, 8, 20, 30})},
                                           tiled::ObjectDrawOrder::TopDown);
    // The layer adds 3 to its group's 2: both objects are expected on sorting layer 5.
    topDown.runtimeFlags.sortingLayer = 3;
    tiled::LayerData group = Group({topDown});
    group.runtimeFlags.sortingLayer = 2;
    // The group offset moves the bottom edges to 58 and 48, the sortY values expected below.
    group.offset = {0.0f, 10.0f};
    tiled::ObjectData lateObject = ShapeObject(tiled::ObjectShape::Ellipse, {30, 30, 10, 10});
    lateObject.runtimeFlags.sortingLayer = 7; // an object's own sorting layer is not used
    map->Layers().push_back(group);
    map->Layers().push_back(ObjectLayer({lateObject}, tiled::ObjectDrawOrder::Index));
    SetMap(map);

    RenderQueue queue;
    // Index 0 holds this placeholder, so the checks read the new items from index 1 on.
    queue.emplace_back(0, 0.0f, 0, nullptr); // an item already there: sequences continue after it
    RenderTilemaps(registry, IdentityCamera(), TilemapRenderPass::Background, queue, TileDrawing::InView, 0);
    // The placeholder plus the two objects of the top-down layer and the ellipse of the later
    // layer.
    ASSERT_EQ(queue.size(), 4u);
    // The ellipse's item carries layer 0 and sortY 0 despite its own sorting layer 7, and its
    // sequence continues after the first layer's items.
    const std::tuple<int, float, std::size_t> expected[] = {{5, 58.0f, 1}, {5, 48.0f, 2}, {0, 0.0f, 3}};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(queue[i + 1].layer, std::get<0>(expected[i])) << "item " << i;
        EXPECT_FLOAT_EQ(queue[i + 1].sortY, std::get<1>(expected[i])) << "item " << i;
        EXPECT_EQ(queue[i + 1].sequence, std::get<2>(expected[i])) << "item " << i;
        EXPECT_TRUE(bool(queue[i + 1].draw)) << "item " << i;
    }
    queue.clear();
    RenderTilemaps(registry, IdentityCamera(), TilemapRenderPass::Foreground, queue, TileDrawing::InView, 0);
    EXPECT_TRUE(queue.empty()) << "no foreground layers";
}

TEST_F(TilemapRenderSystemTest, HiddenMapsAreNotDrawn)
{
    auto hidden = MakeMap();
    hidden->Layers().push_back(TileLayer({{3, 3, kWhite, 0}}));
    hidden->Layers().push_back(ObjectLayer({TileObject(kWhite, {16, 48}, {16, 16})}, tiled::ObjectDrawOrder::TopDown));
    SetMap(hidden);
    // Hides the single map component; its layers keep their own visibility.
    registry.view<TilemapComponent>().each([&](TilemapComponent& tilemap) { tilemap.visible = false; });

    RenderQueue queue;
    RenderTilemaps(registry, IdentityCamera(), TilemapRenderPass::Background, queue, TileDrawing::InView, 0);
    EXPECT_TRUE(queue.empty());
    // Render runs both passes, so neither may leave a pixel.
    EXPECT_EQ(Render(IdentityCamera()).CountDifferentFrom(kBackground), 0);
}

TEST_F(TilemapRenderSystemTest, MapEntityPositionMovesTheMap)
{
    auto map = MakeMap();
    map->Layers().push_back(TileLayer({{0, 0, kWhite, 0}}));
    SetMap(map);
    // Cell (0, 0) is expected at world pixels (50, 25), so each unit of the transform position is
    // a hundred pixels here.
    registry.view<TransformComponent>().each([](TransformComponent& transform) { transform.position = {0.5f, 0.25f}; });

    const Frame frame = Render(IdentityCamera());
    // (58, 33) is cell (0, 0)'s centre, (50 + 8, 25 + 8).
    ExpectColorNear(frame.At(58, 33), kPlainWhite, "cell (0, 0) at world pixels (50, 25)");
    ExpectColorNear(frame.At(8, 8), kBackground, "nothing at the world origin");
}

// The view-bounded walk and the chunks must give exactly the full walk's pixels on every orientation and render order,
// also for tiles that reach far out of their cell, at zooms chunks take (0.5, 1) and at those they leave to the walk.
TEST_F(TilemapRenderSystemTest, CellsInViewAndChunksGiveTheSamePixelsAsTheFullWalk)
{
    // 64 x 64 cells of 16 pixels make the map 1024 pixels wide, so several cameras below see only
    // part of it, or its far edge.
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileCount = {64.0f, 64.0f};
    map->Meta().tileSize = {kCell, kCell};
    map->Tilesets().push_back(TilesTileset());
    map->Tilesets().push_back(BigTileset());
    tiled::LayerData ground;
    ground.tileLayer.tiles.resize(64 * 64);
    for (std::size_t i = 0; i < ground.tileLayer.tiles.size(); ++i)
    {
        // Gids 1..5, so animated cells (gid 5) mix with still ones in a scattered pattern.
        const auto gid = std::uint32_t(1 + (i * 7 + i / 64) % 5);
        // Every eleventh cell holds the 48-pixel tile that reaches out of its cell. (i % 8) * 2
        // runs through 0, 2, ..., 14, all combinations of the 0x2, 0x4 and 0x8 bits.
        ground.tileLayer.tiles[i] = {i % 11 == 0 ? kHuge : gid, std::uint8_t((i % 8) * 2)}; // every flip
    }
    ground.offset = {-21.0f, 13.0f};
    // A chunk-based layer: three 16 x 16 chunks side by side, starting left of column 0 and above
    // row 0.
    tiled::LayerData chunked;
    chunked.offset = {5.0f, -40.0f};
    for (const float x : {-16.0f, 0.0f, 16.0f})
    {
        tiled::ChunkData chunk;
        chunk.position = {x, -4.0f};
        chunk.size = {16.0f, 16.0f};
        // 256 = 16 x 16 cells, mostly the big tile, with every third cell a mirrored kA.
        chunk.tiles.assign(256, {kHuge, 0});
        for (std::size_t i = 0; i < 256; i += 3) chunk.tiles[i] = {kA, 0x8};
        chunked.tileLayer.chunks.push_back(chunk);
    }
    // Translucent and inside a group, so opacity passes down while the three walks are compared.
    chunked.opacity = 0.6f;
    map->Layers().push_back(ground);
    map->Layers().push_back(Group({chunked}));
    SetMap(map);

    const Camera2D cameras[] = {
        IdentityCamera(),
        {{80.0f, 60.0f}, {500.0f, 400.0f}, 0.0f, 1.0f},
        {{80.0f, 60.0f}, {300.0f, 250.0f}, 0.0f, 0.5f},
        {{80.0f, 60.0f}, {0.0f, 0.0f}, 30.0f, 2.0f},
        {{80.0f, 60.0f}, {1020.0f, 1030.0f}, 0.0f, 1.0f}, // the orthogonal map's far corner
        {{80.0f, 60.0f}, {-100.0f, -120.0f}, 0.0f, 1.0f}, // mostly outside, chunks only
        {{80.0f, 60.0f}, {512.0f, 512.0f}, 0.0f, 0.05f},  // the whole map and more
        {{0.0f, 0.0f}, {101.5f, 33.25f}, -10.0f, 1.7f},   // fractional, rotated
        {{80.0f, 60.0f}, {-500.0f, 510.0f}, 0.0f, 1.0f},  // the isometric map's left corner
    };
    struct Grid
    {
        const char* label;
        tiled::Orientation orientation;
        tiled::RenderOrder renderOrder;
        tiled::StaggerAxis axis;
        tiled::StaggerIndex index;
        float hexSide;
    };
    using O = tiled::Orientation;
    using R = tiled::RenderOrder;
    using A = tiled::StaggerAxis;
    using I = tiled::StaggerIndex;
    const Grid grids[] = {
        {"orthogonal", O::Orthogonal, R::RightDown, A::None, I::None, 0.0f},
        {"orthogonal left-up", O::Orthogonal, R::LeftUp, A::None, I::None, 0.0f},
        {"isometric", O::Isometric, R::RightDown, A::None, I::None, 0.0f},
        {"staggered y odd", O::Staggered, R::RightDown, A::Y, I::Odd, 0.0f},
        {"staggered x even", O::Staggered, R::LeftUp, A::X, I::Even, 0.0f},
        {"hexagonal x odd", O::Hexagonal, R::RightDown, A::X, I::Odd, 6.0f},
        {"hexagonal y even", O::Hexagonal, R::RightDown, A::Y, I::Even, 8.0f},
    };
    // The same map entity is reused for each grid; only its metadata changes between the grids.
    for (const Grid& grid : grids)
    {
        tiled::MapRuntime::Metadata& meta = map->Meta();
        meta.orientation = grid.orientation;
        meta.renderOrder = grid.renderOrder;
        meta.staggerAxis = grid.axis;
        meta.staggerIndex = grid.index;
        meta.hexSideLength = grid.hexSide;
        // Counts the cameras whose full walk drew anything, so a grid cannot pass by drawing
        // nothing at all.
        std::size_t showingSomething = 0;
        for (std::size_t i = 0; i < std::size(cameras); ++i)
        {
            // Clock 250 falls in 100..399, so the animated cells show kB in all three walks.
            const Frame culled = Render(cameras[i], TileDrawing::InView, 250);
            const Frame chunked = Render(cameras[i], TileDrawing::Chunks, 250);
            const Frame full = Render(cameras[i], TileDrawing::AllCells, 250);
            showingSomething += full.CountDifferentFrom(kBackground) > 0;
            // The AllCells walk is the reference: the in-view walk and the chunks must match it
            // byte for byte.
            EXPECT_TRUE(culled.SameAs(full)) << grid.label << ", camera " << i;
            EXPECT_TRUE(chunked.SameAs(full)) << grid.label << ", camera " << i << ", chunks";
        }
        EXPECT_GE(showingSomething, std::size(cameras) - 2) << grid.label; // one far corner misses each map
    }
}

// A layer of factor f is shifted by (1 - f) x (view centre - parallax origin): at 1 it moves with the map, at 0 it
// keeps its place on the screen, and factors multiply down the groups.
TEST_F(TilemapRenderSystemTest, ParallaxShiftsLayersByTheirFactorAgainstTheViewCentre)
{
    // Each case gets its own group and layer in the one map, with its single tile in its own row.
    struct Case
    {
        const char* name;
        Vector2 groupFactor, layerFactor;
        int row; // the layer's one tile sits at column 2 of this row
    };
    // The last case's factors multiply to (0.5 x 0.5, 1 x 0.25) = (0.25, 0.25).
    const Case cases[] = {{"with the map", {1.0f, 1.0f}, {1.0f, 1.0f}, 2},
                          {"on the screen", {1.0f, 1.0f}, {0.0f, 0.0f}, 3},
                          {"half", {1.0f, 1.0f}, {0.5f, 0.5f}, 4},
                          {"a quarter, through its group", {0.5f, 1.0f}, {0.5f, 0.25f}, 0}};
    auto map = MakeMap();
    // The centre the shift is measured against; a view centred here shifts no layer.
    map->Meta().parallaxOrigin = {20.0f, 10.0f};
    for (const Case& c : cases)
    {
        tiled::LayerData layer = TileLayer({{2, c.row, kWhite, 0}});
        layer.parallaxFactor = c.layerFactor;
        tiled::LayerData group = Group({layer});
        group.parallaxFactor = c.groupFactor;
        map->Layers().push_back(group);
    }
    SetMap(map);

    // Two views of the screen (the suite shares one window, whatever size it was opened at).
    const Vector2 half{0.5f * float(GetScreenWidth()), 0.5f * float(GetScreenHeight())};
    const Camera2D views[] = {IdentityCamera(), {{80.0f, 60.0f}, {100.0f, 75.0f}, 0.0f, 1.0f}};
    for (const Camera2D& camera : views)
    {
        // At zoom 1 without rotation the view centre in world pixels is target - offset + half the
        // screen: (80, 60) for the identity camera on a 160 x 120 window.
        const Vector2 centre{camera.target.x - camera.offset.x + half.x, camera.target.y - camera.offset.y + half.y};
        const Frame culled = Render(camera);
        for (const Case& c : cases)
        {
            const Vector2 f{c.groupFactor.x * c.layerFactor.x, c.groupFactor.y * c.layerFactor.y};
            // Worked case "half" under the identity camera: f = 0.5, so worldX = 32 + 0.5 x (80 -
            // 20) = 62 and worldY = 64 + 0.5 x (60 - 10) = 89.
            const float worldX = 32.0f + (1.0f - f.x) * (centre.x - 20.0f);
            const float worldY = 16.0f * float(c.row) + (1.0f - f.y) * (centre.y - 10.0f);
            // World to screen: subtract the view centre and add half the screen; the added 8
            // samples the tile's centre, so "half" is checked at (70, 97).
            const int x = int(worldX - centre.x + half.x) + 8;
            const int y = int(worldY - centre.y + half.y) + 8;
            const std::string label = std::string(c.name) + ", view centre " + std::to_string(int(centre.x));
            // A tile expected off screen is reported as a failure rather than skipped, so every
            // case is checked in both views.
            if (x < 0 || y < 0 || x >= GetScreenWidth() || y >= GetScreenHeight())
            {
                ADD_FAILURE() << label << ": the tile should be in view at (" << x << ", " << y << ")";
                continue;
            }
            ExpectColorNear(culled.At(x, y), kPlainWhite, label);
        }
        // What is in view follows the shift: walking only the cells in view leaves out nothing.
        EXPECT_TRUE(culled.SameAs(Render(camera, TileDrawing::AllCells))) << "view centre " << centre.x;
    }
}

TEST_F(TilemapRenderSystemTest, StillParallaxLeavesEveryLayerWhereTheMapFilePutsIt)
{
    auto map = MakeMap();
    tiled::LayerData layer = TileLayer({{2, 2, kWhite, 0}});
    layer.parallaxFactor = {0.25f, 0.0f};
    map->Layers().push_back(layer);
    SetMap(map);

    const Camera2D camera{{0.0f, 0.0f}, {10.0f, 5.0f}, 0.0f, 1.0f};
    BeginDrawing();
    ClearBackground(kBackground);
    BeginMode2D(camera);
    // No Flush follows: the check below expects the tile layer to be drawn during RenderTilemaps
    // itself.
    RenderQueue queue;
    // ParallaxMode::Still leaves the 0.25 and 0 factors unapplied, so the layer sits where the map
    // puts it.
    RenderTilemaps(registry, camera, TilemapRenderPass::Background, queue, TileDrawing::InView, 0, ParallaxMode::Still);
    EndMode2D();
    const Frame frame(LoadImageFromScreen());
    EndDrawing();
    // Cell (2, 2)'s centre is world (40, 40); minus the target (10, 5) gives screen (30, 35).
    ExpectColorNear(frame.At(32 + 8 - 10, 32 + 8 - 5), kPlainWhite, "cell (2, 2), unshifted");
}

namespace
{

// Outlines are one pixel wide and land within a pixel of their ideal line, depending on the rasteriser.
bool LitNear(const Frame& frame, int x, int y, Color color)
{
    // Searches the 3 x 3 block around (x, y) for an exact colour match, so (x, y) must be at least
    // a pixel inside the frame.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (frame.At(x + dx, y + dy) == color) return true;
    return false;
}

} // namespace

TEST_F(TilemapRenderSystemTest, TurnedShapesTurnClockwiseAboutTheirPosition)
{
    auto map = MakeMap();
    // Turning about the position (40, 10) maps an offset (dx, dy) to (-dy, dx): the box x 0..40, y
    // 0..10 becomes x -10..0, y 0..40.
    tiled::ObjectData rectangle = ShapeObject(tiled::ObjectShape::Rectangle, {40.0f, 10.0f, 40.0f, 10.0f});
    rectangle.rotation = 90.0f;
    // The upright centre (120, 15) sits at offset (20, 5) from the position, which turns to (-5,
    // 20), i.e. (95, 30).
    tiled::ObjectData ellipse = ShapeObject(tiled::ObjectShape::Ellipse, {100.0f, 10.0f, 40.0f, 10.0f});
    ellipse.rotation = 90.0f;
    // Upright the line runs from (20, 70) to (60, 70); turned, it runs down to (20, 110).
    tiled::ObjectData line = ShapeObject(tiled::ObjectShape::Polyline, {20.0f, 70.0f, 40.0f, 0.0f});
    line.points.points = {{0.0f, 0.0f}, {40.0f, 0.0f}};
    line.rotation = 90.0f;
    tiled::ObjectData triangle = ShapeObject(tiled::ObjectShape::Polygon, {120.0f, 70.0f, 30.0f, 10.0f});
    triangle.points.points = {{0.0f, 0.0f}, {30.0f, 0.0f}, {0.0f, 10.0f}};
    // A negative angle turns counter-clockwise: (30, 0) goes to (0, -30), world (120, 40), so the
    // long side runs from (120, 70) up to (120, 40).
    triangle.rotation = -90.0f;
    // Out of view upright (x 190..230); half a turn brings it to x 150..190.
    tiled::ObjectData far = ShapeObject(tiled::ObjectShape::Rectangle, {190.0f, 100.0f, 40.0f, 10.0f});
    far.rotation = 180.0f;
    tiled::LayerData layer = ObjectLayer({rectangle, ellipse, line, triangle, far}, tiled::ObjectDrawOrder::Index);
    layer.objectLayer.color = kFrameA;
    map->Layers().push_back(layer);
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    // The rectangle now hangs below its position: x 30..40, y 10..50.
    EXPECT_TRUE(LitNear(frame, 40, 30, kFrameA)) << "rectangle: its top edge, turned down";
    EXPECT_TRUE(LitNear(frame, 30, 30, kFrameA)) << "rectangle: its bottom edge, turned to the left";
    EXPECT_FALSE(LitNear(frame, 62, 10, kFrameA)) << "rectangle: nothing where its top edge lay";
    // The ellipse's long axis now runs down from its position: centre (95, 30), tips at y 10 and 50.
    EXPECT_TRUE(LitNear(frame, 95, 50, kFrameA)) << "ellipse: lower tip";
    EXPECT_TRUE(LitNear(frame, 90, 30, kFrameA)) << "ellipse: left side";
    EXPECT_FALSE(LitNear(frame, 139, 15, kFrameA)) << "ellipse: nothing at its upright right tip";
    EXPECT_TRUE(LitNear(frame, 20, 90, kFrameA)) << "polyline: turned down";
    EXPECT_FALSE(LitNear(frame, 45, 70, kFrameA)) << "polyline: nothing where it lay";
    EXPECT_TRUE(LitNear(frame, 120, 55, kFrameA)) << "polygon: turned back a quarter, its long side points up";
    EXPECT_FALSE(LitNear(frame, 142, 70, kFrameA)) << "polygon: nothing where its long side lay";
    EXPECT_TRUE(LitNear(frame, 155, 90, kFrameA)) << "culled by its turned bounds, not its upright ones";
}

TEST_F(TilemapRenderSystemTest, LayerWithoutYSortDrawsItsObjectsInTheEditorsOrderAtItsPlace)
{
    // Object one (kA) covers x 48..64, y 32..48 and object two (kB) covers x 56..72, y 28..44.
    // They overlap around (60, 38), and the third object (kA) covers cell (1, 1).
    const auto objects = [] {
        // Listed first but lower: the editor draws it last in top-down order, first in index order.
        return std::vector<tiled::ObjectData>{TileObject(kA, {48.0f, 48.0f}, {16.0f, 16.0f}),
                                              TileObject(kB, {56.0f, 44.0f}, {16.0f, 16.0f}),
                                              TileObject(kA, {16.0f, 32.0f}, {16.0f, 16.0f})};
    };
    struct Case
    {
        const char* name;
        bool ySorted;
        tiled::ObjectDrawOrder order;
        // Top-down draws kB first, because its bottom at 44 is higher, so kA ends on top. Index
        // order draws kA first, so kB ends on top.
        Color overlap;      // at (60, 38), where the first two objects overlap
        Color underLayer;   // at (24, 24), where the tile layer above the object layer covers the third
        std::size_t queued; // items left in the queue for the sprite sort
    };
    const Case cases[] = {
        {"sorted with the sprites", true, tiled::ObjectDrawOrder::TopDown, kFrameA, kFrameA, 3},
        {"top-down, in place", false, tiled::ObjectDrawOrder::TopDown, kFrameA, kPlainWhite, 0},
        {"index, in place", false, tiled::ObjectDrawOrder::Index, kFrameB, kPlainWhite, 0},
    };
    for (const Case& c : cases)
    {
        // Clears the previous case's map so only this case's layers are drawn.
        registry.clear();
        auto map = MakeMap();
        tiled::LayerData layer = ObjectLayer(objects(), c.order);
        layer.runtimeFlags.ySorted = c.ySorted;
        map->Layers().push_back(layer);
        map->Layers().push_back(TileLayer({{1, 1, kWhite, 0}}));
        SetMap(map);

        RenderQueue queue;
        RenderTilemaps(registry, IdentityCamera(), TilemapRenderPass::Background, queue, TileDrawing::InView, 0);
        // Only y-sorted layers leave items for the sprite sort; layers drawn in place leave none.
        EXPECT_EQ(queue.size(), c.queued) << c.name;
        const Frame frame = Render(IdentityCamera());
        ExpectColorNear(frame.At(60, 38), c.overlap, std::string(c.name) + ": overlap");
        // Drawn in place, the object layer comes before the later tile layer, which covers it;
        // y-sorted, its items are flushed after the tile layers and cover the white tile.
        ExpectColorNear(frame.At(24, 24), c.underLayer, std::string(c.name) + ": under the later tile layer");
    }
}

TEST_F(TilemapRenderSystemTest, GridSizedTilesetsFillTheirCellsByTheirFillMode)
{
    auto map = MakeMap();
    // Grid render size draws the 48-pixel tile into its 16-pixel cell instead of at its own size.
    map->Tilesets()[1].renderSize = tiled::TileRenderSize::Grid; // the 48-pixel tile, offset (4, -8)
    for (const tiled::FillMode mode : {tiled::FillMode::PreserveAspectFit, tiled::FillMode::Stretch})
    {
        // 32 x 16 tiles cut from the test image: the four-colour quad, then plain white.
        tiled::TilesetData wide = TilesTileset();
        wide.name = mode == tiled::FillMode::Stretch ? "stretched" : "fitted";
        wide.tiles.clear();
        // Gids 20..23 and 30..33 fill the gap after gid 9. At 32 x 16 with 2 columns, local tile 0
        // is texture x 0..32, y 0..16: the quad on the left and white on the right.
        wide.firstGid = mode == tiled::FillMode::Stretch ? 30 : 20;
        wide.lastGid = wide.firstGid + 3;
        wide.columns = 2;
        wide.tileSize = {32.0f, 16.0f};
        wide.renderSize = tiled::TileRenderSize::Grid;
        wide.fillMode = mode;
        map->Tilesets().push_back(wide);
    }
    // Lets the 16 x 16 white tile keep its shape when an object box resizes it.
    map->Tilesets()[0].fillMode = tiled::FillMode::PreserveAspectFit; // for the resized tile object
    map->Layers().push_back(TileLayer({{2, 5, kHuge, 0}, {4, 1, 20, 0}, {6, 1, 30, 0}}));
    map->Layers().push_back(
        ObjectLayer({TileObject(kWhite, {16.0f, 112.0f}, {32.0f, 16.0f})}, tiled::ObjectDrawOrder::TopDown));
    SetMap(map);

    const Frame frame = Render(IdentityCamera());
    // Cell (2, 5) spans x 32..48, y 80..96; offset by (4, -8) the tile covers x 36..52, y 72..88.
    ExpectColorNear(frame.At(44, 80), kBig, "48-pixel tile drawn in its 16-pixel cell, offset (4, -8)");
    ExpectColorNear(frame.At(44, 60), kBackground, "nothing where the tile's own size would reach");
    // Fitted: 16 x 8, centred in cell (4, 1) at x 64..80, y 20..28; the quad takes its left half.
    ExpectColorNear(frame.At(66, 22), kQuadTopLeft, "fitted: quad");
    ExpectColorNear(frame.At(76, 24), kPlainWhite, "fitted: white half");
    ExpectColorNear(frame.At(70, 18), kBackground, "fitted: above");
    ExpectColorNear(frame.At(70, 30), kBackground, "fitted: below");
    // Stretched: squeezed to 16 x 16 in cell (6, 1) at x 96..112, y 16..32.
    ExpectColorNear(frame.At(98, 18), kQuadTopLeft, "stretched: quad");
    ExpectColorNear(frame.At(108, 30), kPlainWhite, "stretched: white half, down to the cell bottom");
    // A square tile in a 32 x 16 object box keeps its shape: 16 x 16, centred.
    ExpectColorNear(frame.At(32, 104), kPlainWhite, "fitted tile object");
    ExpectColorNear(frame.At(20, 104), kBackground, "fitted tile object: left margin");
    ExpectColorNear(frame.At(44, 104), kBackground, "fitted tile object: right margin");
}

// The editor places image layers and takes the parallax origin in its own pixels, which start half the map's height
// in cells left of an isometric map's column 0. With the view's centre on the parallax origin no layer is shifted,
// so the frame shows the editor's picture of the map (which leaves parallax out), whatever the layers' factors.
TEST_F(TilemapRenderSystemTest, IsometricMapsPlaceImageLayersAndTheParallaxOriginAsTheEditorDoes)
{
    // The map and its reference picture come from the directory the build passes in as
    // GLOAMREACH_TEST_DATA_DIR.
    const std::filesystem::path data = std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "render";
    const tiled::Importer importer(ResourceManager::Instance());
    SetMap(importer.LoadFromFile((data / "isometric_parallax.tmx").string()));
    const Image editor = LoadImage((data / "reference" / "isometric_parallax.png").string().c_str());
    ASSERT_NE(editor.data, nullptr);

    // 5 x 4 cells of 32 x 16 pixels: the editor's pixel 0 lies 4 x 32 / 2 pixels left of column 0. The parallax
    // origin (72, 36) is given in the editor's pixels, and the view is centred on it.
    const Vector2 editorOrigin{-64.0f, 0.0f};
    // Puts the view centre on the origin: target = editor origin + (72, 36) - half the screen,
    // using integer halves of the window size.
    const Vector2 target{editorOrigin.x + 72.0f - float(GetScreenWidth() / 2),
                         editorOrigin.y + 36.0f - float(GetScreenHeight() / 2)};
    const Frame frame = Render(Camera2D{{0.0f, 0.0f}, target, 0.0f, 1.0f});

    int compared = 0, differing = 0;
    for (int y = 0; y < GetScreenHeight(); ++y)
    {
        for (int x = 0; x < GetScreenWidth(); ++x)
        {
            // Screen pixel to editor pixel: add the camera target and remove the editor's origin.
            const int ex = x + int(target.x - editorOrigin.x);
            const int ey = y + int(target.y - editorOrigin.y);
            if (ex < 0 || ey < 0 || ex >= editor.width || ey >= editor.height) continue;
            const Color top = GetImageColor(editor, ex, ey); // over the frame's black background
            // Composites the reference colour over black, rounding to nearest; e.g. c = 200 at
            // alpha 128 gives (25600 + 127) / 255 = 100.
            const auto over = [&](unsigned char c) { return (c * top.a + 127) / 255; };
            const Color drawn = frame.At(x, y);
            ++compared;
            // Blends of translucent layers round differently in the editor and in SDL: 2 apart at most.
            differing += std::max({std::abs(over(top.r) - drawn.r), std::abs(over(top.g) - drawn.g),
                                   std::abs(over(top.b) - drawn.b)}) > 2;
        }
    }
    UnloadImage(editor);
    // The screen has 19,200 pixels; over 12,000 compared keeps the check from passing on a sliver
    // of overlap.
    EXPECT_GT(compared, 12000);
    // Image layers at the map's column 0, or the parallax origin taken there, leave over 2,000 pixels astray.
    EXPECT_EQ(differing, 0) << "of " << compared;
}

// A 64 x 64 map of every flip, oversized tiles standing out of their cells and animated cells among still ones, in a
// layer of full opacity and a tinted one of some opacity, as chunk tests need it.
std::shared_ptr<tiled::MapRuntime> MakeChunkedMap()
{
    // Same grid size as the equivalence test, so a walk can travel far before reaching the edges.
    auto map = tiled::MapRuntime::Create();
    map->Meta().orientation = tiled::Orientation::Orthogonal;
    map->Meta().tileCount = {64.0f, 64.0f};
    map->Meta().tileSize = {kCell, kCell};
    map->Tilesets().push_back(TilesTileset());
    map->Tilesets().push_back(BigTileset());
    tiled::LayerData ground;
    ground.tileLayer.tiles.resize(64 * 64);
    for (std::size_t i = 0; i < ground.tileLayer.tiles.size(); ++i)
    {
        // Gids 1..4 only: none of the ground's tiles reach out of their cell.
        const auto gid = std::uint32_t(1 + (i * 7 + i / 64) % 4);
        // Cells where i % 13 == 5 animate, scattered among the still ones, and the flips cycle
        // through all eight values as before.
        ground.tileLayer.tiles[i] = {i % 13 == 5 ? kAnimated : gid, std::uint8_t((i % 8) * 2)};
    }
    tiled::LayerData tops;
    tops.tileLayer.tiles.resize(64 * 64);
    // A step of 67 cells is one row and three columns, placing the 48-pixel tiles on a diagonal.
    for (std::size_t i = 0; i < tops.tileLayer.tiles.size(); i += 67) tops.tileLayer.tiles[i] = {kHuge, 0};
    tops.opacity = 0.5f;
    tops.tint = {200, 255, 120, 255};
    // Half opacity, a tint and an offset, so the chunks must reproduce the blending and the shift.
    tops.offset = {6.0f, 2.0f};
    map->Layers().push_back(ground);
    map->Layers().push_back(tops);
    return map;
}

// A walk at the game's zoom over fractional camera positions: every frame drawn through chunks is the frame drawn cell
// by cell, while the chunks, once drawn, are only copied.
TEST_F(TilemapRenderSystemTest, ChunksShowEveryFrameOfAWalkAsTheCellsDo)
{
    const ecs::Entity entity = SetMap(MakeChunkedMap());
    // Zoom 0.5 doubles the world area in view, so each step crosses more chunks.
    Camera2D camera{{80.0f, 60.0f}, {90.0f, 70.0f}, 0.0f, 0.5f};
    for (int step = 0; step < 40; ++step)
    {
        // Fractional steps make chunk copies land between pixels.
        camera.target = {camera.target.x + 13.37f, camera.target.y + 9.21f};
        // The clock advances 37 ms per step, so the animated cells change frame during the walk.
        const auto clock = std::uint32_t(step * 37);
        const Frame chunked = Render(camera, TileDrawing::Chunks, clock);
        EXPECT_TRUE(chunked.SameAs(Render(camera, TileDrawing::InView, clock))) << "step " << step;
    }
    // The chunk walk attached a TileChunksComponent to the map entity; its cache reports what was
    // built.
    const TileChunkCache& cache = *registry.get<TileChunksComponent>(entity).cache;
    const TileChunkStatistics walked = cache.Statistics();
    EXPECT_GT(walked.chunks, 0u);
    EXPECT_GT(walked.builds, 0u);
    // Same camera, clocks 0, 100 and 200: the animated cells change frame while the build count
    // may not change.
    for (int frame = 0; frame < 3; ++frame) Render(camera, TileDrawing::Chunks, std::uint32_t(frame * 100));
    EXPECT_EQ(cache.Statistics().builds, walked.builds) << "standing still draws no chunk again, animation or not";
}

TEST_F(TilemapRenderSystemTest, ChunksShowACellChangedAtRunTimeOnceItIsMarked)
{
    auto map = MakeChunkedMap();
    const ecs::Entity entity = SetMap(map);
    const Camera2D camera{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f};
    Render(camera, TileDrawing::Chunks);
    // Index 2 x 64 + 3 is cell (3, 2) of the ground layer.
    map->Layers()[0].tileLayer.tiles[2 * 64 + 3] = {kWhite, 0}; // cell (3, 2): a tile broken, a door opened
    // Names the cell, so a chunk that drew the old tile is rebuilt; the frame after must show the
    // new tile.
    MarkTileChunksStale(registry, entity, 3, 2);
    const Frame marked = Render(camera, TileDrawing::Chunks);
    ExpectColorNear(marked.At(3 * 16 + 8, 2 * 16 + 8), kPlainWhite, "the changed cell");
    EXPECT_TRUE(marked.SameAs(Render(camera, TileDrawing::InView)));

    for (tiled::TileInstance& cell : map->Layers()[0].tileLayer.tiles)
        if (cell.gid == kA) cell = {kB, cell.flipFlags};
    // Without a cell the whole map is marked, covering changes anywhere.
    MarkTileChunksStale(registry, entity);
    EXPECT_TRUE(Render(camera, TileDrawing::Chunks).SameAs(Render(camera, TileDrawing::InView))) << "the whole map";
}

// A dash breaks a tile as the breakable tiles system does: the cell emptied in the map and listed on the map entity,
// nothing else told. The chunked picture loses the tile the next frame; a reload starts the list afresh.
TEST_F(TilemapRenderSystemTest, ABrokenTileLeavesTheChunkedPicture)
{
    auto map = MakeChunkedMap();
    const ecs::Entity entity = SetMap(map);
    const Camera2D camera{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f};
    const Frame whole = Render(camera, TileDrawing::Chunks);
    // Entries hold the layer index, column and row; the cache picks them up without any mark call.
    auto& broken = registry.get<TilemapComponent>(entity).brokenCells;
    for (const auto& [column, row] : {std::pair{3, 2}, std::pair{7, 5}})
    {
        map->Layers()[0].tileLayer.tiles[std::size_t(row * 64 + column)] = {};
        broken.push_back({0, column, row});
        const Frame after = Render(camera, TileDrawing::Chunks);
        const Color was = whole.At(column * 16 + 8, row * 16 + 8);
        const Color now = after.At(column * 16 + 8, row * 16 + 8);
        // Compares r, g and b only: the cell must look different from before it broke.
        EXPECT_FALSE(was.r == now.r && was.g == now.g && was.b == now.b) << column << ", " << row << " still drawn";
        EXPECT_TRUE(after.SameAs(Render(camera, TileDrawing::InView))) << column << ", " << row;
    }

    // Emptying the list while the cell's tile is restored must still give the cells' own picture.
    broken.clear(); // reloaded in place: the map whole again
    map->Layers()[0].tileLayer.tiles[std::size_t(2 * 64 + 3)] = {kA, 0};
    EXPECT_TRUE(Render(camera, TileDrawing::Chunks).SameAs(Render(camera, TileDrawing::InView)));
}

// A world draws several maps at once: their chunks together stay within the one memory bound.
TEST_F(TilemapRenderSystemTest, MapsDrawnTogetherShareTheChunkMemoryBound)
{
    // Eight chunks of 64 x 64 pixels at 4 bytes each, 131,072 bytes, shared by both maps.
    const std::size_t bound = 8u * 64u * 64u * 4u;
    std::vector<TileChunkCache*> caches;
    for (const float x : {0.0f, 10.24f}) // side by side, 1024 pixels apart
    {
        const ecs::Entity entity = SetMap(MakeChunkedMap());
        registry.get<TransformComponent>(entity).position = {x, 0.0f};
        // The component is added before the first chunk walk, so the side and limit below hold
        // from the first build.
        caches.push_back(registry.emplace<TileChunksComponent>(entity).cache.get());
        caches.back()->SetChunkSide(64);
        caches.back()->SetByteLimit(bound);
    }
    // The view starts over x 800..960 and moves 31 pixels per step, crossing the first map's edge
    // at x 1024.
    Camera2D camera{{80.0f, 60.0f}, {880.0f, 100.0f}, 0.0f, 1.0f};
    for (int step = 0; step < 10; ++step)
    {
        camera.target.x += 31.0f; // across the seam
        EXPECT_TRUE(Render(camera, TileDrawing::Chunks).SameAs(Render(camera, TileDrawing::InView))) << step;
        EXPECT_LE(caches[0]->Statistics().bytes + caches[1]->Statistics().bytes, bound) << step;
    }
    // The second map built chunks, so the walk really drew across the seam.
    EXPECT_GT(caches[1]->Statistics().builds, 0u);
}

// A layer of some opacity whose tiles overlap would blend the upper tile over the lower one in a chunk, not over the
// ground; the game then draws that layer cell by cell, and the picture stays the cells' own.
TEST_F(TilemapRenderSystemTest, LayersChunksCannotShowExactlyAreDrawnCellByCell)
{
    auto map = MakeMap();
    // Adjacent 48-pixel tiles in row 3 overlap each other, which half opacity would show in a
    // chunk.
    tiled::LayerData overlapping = TileLayer({{1, 3, kHuge, 0}, {2, 3, kHuge, 0}, {5, 5, kWhite, 0}});
    overlapping.opacity = 0.5f;
    // An opaque layer with two single tiles, which the chunks may draw.
    map->Layers().push_back(TileLayer({{0, 0, kWhite, 0}, {9, 6, kQuad, 0}}));
    map->Layers().push_back(overlapping);
    const ecs::Entity entity = SetMap(map);
    const Frame chunked = Render(IdentityCamera(), TileDrawing::Chunks);
    EXPECT_TRUE(chunked.SameAs(Render(IdentityCamera(), TileDrawing::InView)));
    EXPECT_EQ(registry.get<TileChunksComponent>(entity).cache->Statistics().chunks, 1u) << "the plain layer's only";
}

TEST_F(TilemapRenderSystemTest, ChunkMemoryStaysWithinItsBound)
{
    const ecs::Entity entity = SetMap(MakeChunkedMap());
    TileChunkCache& cache = *registry.emplace<TileChunksComponent>(entity).cache;
    cache.SetChunkSide(64);
    // 98,304 bytes: six chunks of 64 x 64 pixels at 4 bytes each.
    const std::size_t bound = 6u * 64u * 64u * 4u; // six chunks of the view's twelve-odd
    cache.SetByteLimit(bound);
    Camera2D camera{{80.0f, 60.0f}, {100.0f, 100.0f}, 0.0f, 1.0f};
    for (int step = 0; step < 12; ++step)
    {
        // Moves the view 37 pixels a step, so new chunks are needed as old ones leave the view,
        // while the bytes stay within the bound.
        camera.target.x += 37.0f;
        EXPECT_TRUE(Render(camera, TileDrawing::Chunks).SameAs(Render(camera, TileDrawing::InView))) << step;
        EXPECT_LE(cache.Statistics().bytes, bound) << step;
    }
}
