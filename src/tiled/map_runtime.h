// map_runtime.h: the in-memory model of one loaded tile map (tilesets, tiles, layers, objects) and its gid lookups.
// Filled once by tiled::Importer, read-only afterwards. Custom properties: property_bag.h; gameplay flags:
// runtime_flags.h. Units are the map file's: pixels for positions and sizes, tiles for layer and chunk extents.
#pragma once

#include "platform/types.h"
#include "tiled/property_bag.h"
#include "tiled/runtime_flags.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tiled
{

enum class Orientation : std::int32_t
{
    Orthogonal = 0,
    Isometric = 1,
    Staggered = 2,
    Hexagonal = 3,
    None = 4,
};

enum class RenderOrder : std::int32_t
{
    RightDown = 0,
    RightUp = 1,
    LeftDown = 2,
    LeftUp = 3,
    None = 4,
};

enum class StaggerAxis : std::int32_t
{
    None = 0,
    X = 1,
    Y = 2,
};

enum class StaggerIndex : std::int32_t
{
    None = 0,
    Even = 1,
    Odd = 2,
};

enum class ObjectAlignment : std::int32_t
{
    Unspecified = 0,
    TopLeft = 1,
    Top = 2,
    TopRight = 3,
    Left = 4,
    Center = 5,
    Right = 6,
    BottomLeft = 7,
    Bottom = 8,
    BottomRight = 9,
};

// Tiled 1.9: the size tiles of a tileset are drawn at on tile layers.
enum class TileRenderSize : std::int32_t
{
    Tile = 0, // the tile's own size
    Grid = 1, // the map's cell size
};

// Tiled 1.9: how a tile drawn at another size than its own fills that size.
enum class FillMode : std::int32_t
{
    Stretch = 0,
    PreserveAspectFit = 1, // scaled evenly to fit, centred
};

enum class LayerType : std::int32_t
{
    Tile = 0,
    Object = 1,
    Image = 2,
    Group = 3,
};

enum class ObjectShape : std::int32_t
{
    Rectangle = 0,
    Ellipse = 1,
    Point = 2,
    Polygon = 3,
    Polyline = 4,
    Text = 5,
};

enum class ObjectDrawOrder : std::int32_t
{
    Index = 0,
    TopDown = 1,
};

// flipFlags bits of a placed tile or tile object. Gids in the model never carry the file's flip bits.
inline constexpr std::uint8_t kFlipHorizontal = 0x8;
inline constexpr std::uint8_t kFlipVertical = 0x4;
inline constexpr std::uint8_t kFlipDiagonal = 0x2; // transposed before the mirrors apply (tile_placement.h);
                                                   // on hexagonal maps a 60-degree turn instead
inline constexpr std::uint8_t kRotateHexagonal120 = 0x1; // hexagonal maps: a further 120-degree turn

// One cell of a tile layer or chunk. Packed to 5 bytes: a large map holds tens of millions of cells, and the three
// bytes of padding an aligned cell would carry were over a third of its tile memory. The compiler reads the
// unaligned gid safely and binds const references to a copy of it; it refuses a non-const reference to the gid
// and warns when its address is taken.
struct [[gnu::packed]] TileInstance
{
    std::uint32_t gid = 0; // 0 = empty cell
    std::uint8_t flipFlags = 0;
};
static_assert(sizeof(TileInstance) == 5);

inline bool operator==(TileInstance a, TileInstance b)
{
    return a.gid == b.gid && a.flipFlags == b.flipFlags;
}

// Splits a gid as the file stores it into the bare gid and flipFlags. Inline: it runs once per decoded cell.
inline TileInstance DecodeGid(std::uint32_t raw)
{
    const auto flags = static_cast<std::uint8_t>(((raw & 0x80000000u) ? kFlipHorizontal : 0) |
                                                 ((raw & 0x40000000u) ? kFlipVertical : 0) |
                                                 ((raw & 0x20000000u) ? kFlipDiagonal : 0) |
                                                 ((raw & 0x10000000u) ? kRotateHexagonal120 : 0));
    return {raw & 0x0FFFFFFFu, flags};
}

struct TileAnimationFrame
{
    std::uint32_t tileId = 0;   // global id of the tile shown during this frame
    std::uint32_t duration = 0; // milliseconds
};

struct PointList
{
    std::vector<Vector2> points;
};

struct TextData
{
    std::string fontFamily;
    std::string text;
    std::uint32_t pixelSize = 16;
    bool wrap = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool kerning = true;
    Color color{0, 0, 0, 255};
};

// A map object, also used for the collision shapes of tiles (then relative to the tile's top-left corner).
struct ObjectData
{
    std::uint32_t uid = 0;
    std::string name;
    std::string className;
    Vector2 position{0.0f, 0.0f};           // pixels; a tile object's bottom-left as the file stores it
    Rectangle aabb{0.0f, 0.0f, 0.0f, 0.0f}; // pixels; the area the editor shows
    float rotation = 0.0f;                  // degrees, clockwise
    std::uint32_t tileId = 0;               // gid of a tile object, 0 otherwise
    std::uint8_t flipFlags = 0;
    bool visible = true;
    ObjectShape shape = ObjectShape::Rectangle;
    PointList points; // polygon or polyline vertices relative to position
    TextData text;
    PropertyBag properties;
    ObjectRuntimeFlags runtimeFlags;
    std::string tilesetName; // name of the tileset a tile object's gid belongs to
};

// A tile the map file describes individually.
struct TileData
{
    std::uint32_t id = 0;  // local id within its tileset
    std::uint32_t gid = 0; // firstGid + id; the key it is stored under
    std::array<std::int32_t, 4> terrainIndices{0, 0, 0, 0};
    std::uint32_t probability = 100;
    std::string className;
    std::string imagePath;             // absolute normalised path of the tile's own image; empty when it has none
    std::string textureId;             // set only when the tile's image differs from its tileset's image
    // Pixels: the tile's sub-rectangle of its image when the file states one, else the image file's real size (the
    // size written beside the image only when the file's header cannot be read); 0 = use the texture's size.
    Vector2 imageSize{0.0f, 0.0f};
    Vector2 imagePosition{0.0f, 0.0f}; // pixels; the tile's sub-rectangle origin within its own image
    Color transparentColor{0, 0, 0, 0}; // colour key of the tile's own image; alpha 0 = none
    PropertyBag properties;
    TileRuntimeFlags runtimeFlags;
    std::vector<ObjectData> collisionObjects;
    std::vector<TileAnimationFrame> animation; // empty = not animated
};

struct TilesetData
{
    std::string name;
    std::string className;
    std::uint32_t firstGid = 0;
    std::uint32_t lastGid = 0; // inclusive; firstGid - 1 for an empty tileset, which owns no gid
    std::uint32_t tileCount = 0;
    std::uint32_t columns = 0;
    std::uint32_t spacing = 0; // pixels between tiles in the image
    std::uint32_t margin = 0;  // pixels around the tiles in the image
    Vector2 tileSize{0.0f, 0.0f};
    Vector2 tileOffset{0.0f, 0.0f}; // pixels added to where every tile of this tileset is drawn
    Vector2 imageSize{0.0f, 0.0f};
    Color transparentColor{0, 0, 0, 0}; // colour key of the tileset image; alpha 0 = none
    std::string imagePath; // absolute normalised path; empty for an image collection
    std::string textureId; // "texture:" + imagePath (+ "#trans=rrggbb" with a colour key); empty when imagePath is
    ObjectAlignment objectAlignment = ObjectAlignment::Unspecified;
    TileRenderSize renderSize = TileRenderSize::Tile;
    FillMode fillMode = FillMode::Stretch;
    PropertyBag properties;
    std::unordered_map<std::uint32_t, TileData> tiles; // keyed by global id
};

// Cells of one chunk of an infinite map: tile i sits at column position.x + i % w, row position.y + i / w.
struct ChunkData
{
    Vector2 position{0.0f, 0.0f}; // tiles, may be negative
    Vector2 size{0.0f, 0.0f};     // tiles
    std::vector<TileInstance> tiles;
};

// Cells in row-major order with rows Metadata.tileCount.x long; when chunks is not empty it replaces tiles.
struct TileLayerData
{
    Vector2 size{0.0f, 0.0f}; // tiles
    std::vector<TileInstance> tiles;
    std::vector<ChunkData> chunks;
};

struct ObjectLayerData
{
    Color color{255, 255, 255, 255};
    ObjectDrawOrder drawOrder = ObjectDrawOrder::TopDown;
    std::vector<ObjectData> objects;
};

struct ImageLayerData
{
    std::string imagePath; // absolute normalised path; empty when the layer has no image
    std::string textureId;
    // Pixels: the image file's real size (the size the file writes only when the header cannot be read); the
    // renderer draws the texture at its own size.
    Vector2 imageSize{0.0f, 0.0f};
    bool repeatX = false; // drawn again and again along x, across the view
    bool repeatY = false;
    bool locked = false;
    bool hasTransparency = false;
    Color transparentColor{0, 0, 0, 0};
};

// One layer of any kind; `type` decides which of tileLayer, objectLayer, imageLayer and children is filled.
struct LayerData
{
    LayerType type = LayerType::Tile;
    std::string name;
    std::string className;
    bool visible = true;
    float opacity = 1.0f;
    Vector2 offset{0.0f, 0.0f}; // pixels
    Vector2 parallaxFactor{1.0f, 1.0f}; // multiplies down the tree: 1 moves with the map, 0 stays on the screen
    Vector2 size{0.0f, 0.0f}; // tiles
    Color tint{255, 255, 255, 255};
    PropertyBag properties;
    LayerRuntimeFlags runtimeFlags;
    TileLayerData tileLayer;
    ObjectLayerData objectLayer;
    ImageLayerData imageLayer;
    std::vector<LayerData> children; // a group's layers in file order, bottom-most first
};

// One loaded map. Created empty by Create, filled by the importer, then only read.
class MapRuntime
{
  public:
    struct Metadata
    {
        std::string mapPath; // absolute normalised path of the map file, forward slashes
        std::string className;
        Orientation orientation = Orientation::None;
        RenderOrder renderOrder = RenderOrder::None;
        StaggerAxis staggerAxis = StaggerAxis::None;
        StaggerIndex staggerIndex = StaggerIndex::None;
        Vector2 tileCount{0.0f, 0.0f}; // map width and height in tiles
        Vector2 tileSize{0.0f, 0.0f};  // pixels of one map cell
        float hexSideLength = 0.0f;
        bool infinite = false; // at least one top-level layer holds chunks
        Color backgroundColor{0, 0, 0, 0};  // alpha 0 = none set
        Vector2 parallaxOrigin{0.0f, 0.0f}; // map pixels where the view centre leaves every layer unshifted
    };

    static std::shared_ptr<MapRuntime> Create();

    Metadata& Meta()
    {
        return metadata;
    }
    const Metadata& Meta() const
    {
        return metadata;
    }
    PropertyBag& Properties()
    {
        return properties;
    }
    const PropertyBag& Properties() const
    {
        return properties;
    }
    std::vector<TilesetData>& Tilesets()
    {
        return tilesets;
    }
    const std::vector<TilesetData>& Tilesets() const
    {
        return tilesets;
    }
    std::vector<LayerData>& Layers()
    {
        return layers;
    }
    const std::vector<LayerData>& Layers() const
    {
        return layers;
    }

    // Every file the load read: the map, its external tilesets and templates, and the images the importer loaded;
    // absolute normalised paths, each once, in the order first read. Whatever reads a file adds it here, so the
    // list is what live reload watches whichever reader filled the map.
    const std::vector<std::string>& SourceFiles() const
    {
        return sourceFiles;
    }
    void AddSourceFile(const std::string& path);

    // The first tileset in file order whose [firstGid, lastGid] holds gid; null for gid 0 or no match.
    const TilesetData* FindTilesetByGid(std::uint32_t gid) const;
    // The individually described tile with that gid in its owning tileset, or null. Never allocates.
    const TileData* FindTileByGid(std::uint32_t gid) const;

  private:
    Metadata metadata;
    PropertyBag properties;
    std::vector<TilesetData> tilesets;
    std::vector<LayerData> layers;
    std::vector<std::string> sourceFiles;
};

} // namespace tiled
