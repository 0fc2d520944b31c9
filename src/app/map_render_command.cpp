// map_render_command.cpp: loads the map, measures it, draws it a window-sized piece at a time through the game's
// renderer and stitches the pieces into one picture.
#include "app/map_render_command.h"

#include "app/output_files.h"

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/core.h"
#include "render/renderer_system.h"
#include "resources/resource_manager.h"
#include "ecs/spatial_utils.h"
#include "tiled/importer.h"
#include "tiled/map_bounds.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/world_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace
{

constexpr int kPieceSide = 512;      // pixels drawn per pass; a small drawing surface serves any map
constexpr int kMaxPictureSide = 8192; // the largest image the platform writes; larger maps are refused

// A rectangle of map pixels with whole-pixel edges.
struct PixelArea
{
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// How far the editor's exported picture reaches past the map's cells on each side, in pixels.
struct Margins
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The editor widens its picture to hold every layer moved by its offset (a layer moved up by 16 pixels adds 16 rows
// on top), hidden layers too, each side rounded up to a whole pixel; a group counts through its layers only.
void WidenByLayerOffsets(const std::vector<tiled::LayerData>& layers, Vector2 parentOffset, Margins& margins)
{
    for (const tiled::LayerData& layer : layers)
    {
        const Vector2 offset = parentOffset + layer.offset;
        if (layer.type == tiled::LayerType::Group)
        {
            WidenByLayerOffsets(layer.children, offset, margins);
            continue;
        }
        margins.left = std::max(margins.left, std::ceil(-double(offset.x)));
        margins.top = std::max(margins.top, std::ceil(-double(offset.y)));
        margins.right = std::max(margins.right, std::ceil(double(offset.x)));
        margins.bottom = std::max(margins.bottom, std::ceil(double(offset.y)));
    }
}

// The editor's exported picture: the map's cells, for an infinite map those of its chunks, as its orientation
// lays them out, widened by the layers' offsets.
PixelArea MapArea(const tiled::MapRuntime& map)
{
    const Rectangle r = tiled::MapBounds(map);
    Margins margins;
    WidenByLayerOffsets(map.Layers(), {0.0f, 0.0f}, margins);
    return {double(r.x) - margins.left, double(r.y) - margins.top, double(r.width) + margins.left + margins.right,
            double(r.height) + margins.top + margins.bottom};
}

PixelArea Union(const PixelArea& a, const PixelArea& b)
{
    const double left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const double right = std::max(a.left + a.width, b.left + b.width);
    const double bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

void CopyPiece(const Image& piece, Image& picture, int left, int top)
{
    const int width = std::min(piece.width, picture.width - left);
    const int height = std::min(piece.height, picture.height - top);
    const auto rowBytes = std::size_t(width) * 4u;
    for (int row = 0; row < height; ++row)
    {
        const auto* from = static_cast<const unsigned char*>(piece.data) + std::size_t(row) * piece.width * 4u;
        auto* to = static_cast<unsigned char*>(picture.data) + (std::size_t(top + row) * picture.width + left) * 4u;
        std::memcpy(to, from, rowBytes);
    }
}

// Draws the map entity's map piece by piece into `picture`; false when a piece cannot be read back.
bool DrawPieces(ecs::Registry& registry, const PixelArea& area, Image& picture)
{
    for (int top = 0; top < picture.height; top += kPieceSide)
    {
        for (int left = 0; left < picture.width; left += kPieceSide)
        {
            const Vector2 target{float(area.left + left), float(area.top + top)};
            BeginDrawing();
            // The animation clock stands at 0: every animated tile shows its first frame, as the editor's stills do.
            renderer_system_detail::RenderWorld(registry, Camera2D{{0.0f, 0.0f}, target, 0.0f, 1.0f}, false, 0,
                                                tilemap_render_system_detail::ParallaxMode::Still);
            const Image piece = LoadImageFromScreen();
            EndDrawing();
            if (piece.data == nullptr) return false;
            CopyPiece(piece, picture, left, top);
            UnloadImage(piece);
        }
    }
    return true;
}

// True, with the reason on standard error, for a picture larger than the platform writes.
bool TooLarge(const PixelArea& area, const std::string& mapPath)
{
    if (area.width <= kMaxPictureSide && area.height <= kMaxPictureSide) return false;
    std::fprintf(stderr, "gloamreach: %s is %.0f x %.0f pixels; --render-map draws at most %d x %d\n",
                 mapPath.c_str(), area.width, area.height, kMaxPictureSide, kMaxPictureSide);
    return true;
}

// False, with the reason on standard error, for a picture without area or larger than the platform writes.
bool CheckPictureSize(const PixelArea& area, const std::string& mapPath)
{
    if (!(area.width >= 1.0 && area.height >= 1.0))
    {
        std::fprintf(stderr, "gloamreach: %s has no area to draw\n", mapPath.c_str());
        return false;
    }
    return !TooLarge(area, mapPath);
}

// Draws the map entities of `registry` over `area` into the output picture; the exit code.
int RenderArea(ecs::Registry& registry, const PixelArea& area, const std::string& mapPath,
               const std::string& outputPath)
{
    if (!CheckPictureSize(area, mapPath)) return 1;
    Image picture = GenImageColor(int(std::ceil(area.width)), int(std::ceil(area.height)), WHITE);
    const bool drawn = picture.data != nullptr && DrawPieces(registry, area, picture);
    const bool written = drawn && ExportImage(picture, outputPath.c_str());
    UnloadImage(picture);
    if (!drawn) std::fprintf(stderr, "gloamreach: cannot draw %s\n", mapPath.c_str());
    if (drawn && !written) std::fprintf(stderr, "gloamreach: cannot write %s\n", outputPath.c_str());
    return written ? 0 : 1;
}

// A map entity for `map` with its origin at `origin` (world pixels).
void PlaceMap(ecs::Registry& registry, const std::shared_ptr<tiled::MapRuntime>& map, Vector2 origin)
{
    const ecs::Entity mapEntity = registry.create();
    registry.emplace<TransformComponent>(mapEntity).position = {origin.x / kPixelsPerUnit, origin.y / kPixelsPerUnit};
    registry.emplace<TilemapComponent>(mapEntity).map = map;
}

int RenderMap(const tiled::Importer& importer, const std::string& mapPath, const std::string& outputPath)
{
    ecs::Registry registry;
    const std::shared_ptr<tiled::MapRuntime> map = importer.LoadFromFile(mapPath);
    PlaceMap(registry, map, {0.0f, 0.0f}); // at the world origin, as in the game
    return RenderArea(registry, MapArea(*map), mapPath, outputPath);
}

// Every map of the world at its place, in a picture of the world's bounds: the union of the maps' cells, as the
// editor exports a world (what layer offsets push past a map's cells is cut off). The sizes the world file gives are
// checked first, so a world too large to draw is refused before its maps load.
int RenderWorld(const tiled::Importer& importer, const std::string& worldPath, const std::string& outputPath)
{
    const tiled::WorldFile world = tiled::ReadWorldFile(worldPath);
    std::optional<PixelArea> area;
    const auto widen = [&area](const PixelArea& placed) { area = area ? Union(*area, placed) : placed; };
    for (const tiled::WorldMap& entry : world.maps)
        widen({entry.bounds.x, entry.bounds.y, entry.bounds.width, entry.bounds.height});
    if (area && TooLarge(*area, worldPath)) return 1;
    ecs::Registry registry;
    for (const tiled::WorldMap& entry : world.maps)
    {
        const std::shared_ptr<tiled::MapRuntime> map = importer.LoadFromFile(entry.path);
        const Rectangle cells = tiled::MapBounds(*map);
        PlaceMap(registry, map, {entry.bounds.x - cells.x, entry.bounds.y - cells.y});
        widen({entry.bounds.x, entry.bounds.y, cells.width, cells.height});
    }
    return RenderArea(registry, area.value_or(PixelArea{}), worldPath, outputPath);
}

} // namespace

int RenderMapToPng(const std::string& mapPath, const std::string& outputPath)
{
    if (const std::string problem = ProblemWritingImage(outputPath); !problem.empty())
    {
        std::fprintf(stderr, "gloamreach: --render-map %s\n", problem.c_str());
        return 1;
    }
    SetHeadlessMode(true);
    InitWindow(kPieceSide, kPieceSide, "gloamreach --render-map");
    if (!IsWindowReady()) return 1; // InitWindow has said why
    ResourceManager& resources = ResourceManager::Instance();
    int exitCode = 1;
    try
    {
        const tiled::Importer importer(resources);
        exitCode = tiled::IsWorldFilePath(mapPath) ? RenderWorld(importer, mapPath, outputPath)
                                                   : RenderMap(importer, mapPath, outputPath);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "gloamreach: cannot load map: %s\n", error.what());
    }
    resources.UnloadAll();
    CloseWindow();
    return exitCode;
}
