// map_render_command.cpp: loads the map, measures it, draws it a window-sized piece at a time through the game's
// renderer and stitches the pieces into one picture.
#include "app/map_render_command.h"

#include "app/output_files.h"

#include "ecs/components.h"
#include "ecs/registry.h"
#include "platform/core.h"
#include "render/renderer_system.h"
#include "resources/resource_manager.h"
#include "tiled/importer.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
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

struct ChunkSpan
{
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::lowest();
};

// The union of every chunk of every tile layer, groups included, in cells.
void WidenByChunks(const std::vector<tiled::LayerData>& layers, ChunkSpan& span)
{
    for (const tiled::LayerData& layer : layers)
    {
        for (const tiled::ChunkData& chunk : layer.tileLayer.chunks)
        {
            if (chunk.size.x <= 0.0f || chunk.size.y <= 0.0f) continue;
            span.left = std::min(span.left, double(chunk.position.x));
            span.top = std::min(span.top, double(chunk.position.y));
            span.right = std::max(span.right, double(chunk.position.x) + chunk.size.x);
            span.bottom = std::max(span.bottom, double(chunk.position.y) + chunk.size.y);
        }
        WidenByChunks(layer.children, span);
    }
}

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
    const tiled::MapRuntime::Metadata& meta = map.Meta();
    ChunkSpan span;
    WidenByChunks(map.Layers(), span);
    const bool chunked = span.right > span.left;
    const auto index = [](double cells) { // absurd sizes stay defined; the picture's size check refuses them
        return std::int64_t(std::clamp(cells, -1099511627776.0, 1099511627776.0));
    };
    const tiled::CellBounds cells =
        chunked ? tiled::CellBounds{index(std::floor(span.left)), index(std::floor(span.top)),
                                    index(std::ceil(span.right)) - 1, index(std::ceil(span.bottom)) - 1}
                : tiled::CellBounds{0, 0, index(meta.tileCount.x) - 1, index(meta.tileCount.y) - 1};
    const Rectangle r = tiled::MapPictureBounds(tiled::MakeMapProjection(meta), cells, meta.tileCount.y, chunked);
    Margins margins;
    WidenByLayerOffsets(map.Layers(), {0.0f, 0.0f}, margins);
    return {double(r.x) - margins.left, double(r.y) - margins.top, double(r.width) + margins.left + margins.right,
            double(r.height) + margins.top + margins.bottom};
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

int RenderLoadedMap(const std::shared_ptr<tiled::MapRuntime>& map, const std::string& mapPath,
                    const std::string& outputPath)
{
    const PixelArea area = MapArea(*map);
    if (!(area.width >= 1.0 && area.height >= 1.0))
    {
        std::fprintf(stderr, "gloamreach: %s has no area to draw\n", mapPath.c_str());
        return 1;
    }
    if (area.width > kMaxPictureSide || area.height > kMaxPictureSide)
    {
        std::fprintf(stderr, "gloamreach: %s is %.0f x %.0f pixels; --render-map draws at most %d x %d\n",
                     mapPath.c_str(), area.width, area.height, kMaxPictureSide, kMaxPictureSide);
        return 1;
    }
    ecs::Registry registry;
    const ecs::Entity mapEntity = registry.create();
    registry.emplace<TransformComponent>(mapEntity); // at the world origin, as in the game
    registry.emplace<TilemapComponent>(mapEntity).map = map;

    Image picture = GenImageColor(int(std::ceil(area.width)), int(std::ceil(area.height)), WHITE);
    const bool drawn = picture.data != nullptr && DrawPieces(registry, area, picture);
    const bool written = drawn && ExportImage(picture, outputPath.c_str());
    UnloadImage(picture);
    if (!drawn) std::fprintf(stderr, "gloamreach: cannot draw %s\n", mapPath.c_str());
    if (drawn && !written) std::fprintf(stderr, "gloamreach: cannot write %s\n", outputPath.c_str());
    return written ? 0 : 1;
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
        exitCode = RenderLoadedMap(importer.LoadFromFile(mapPath), mapPath, outputPath);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "gloamreach: cannot load map: %s\n", error.what());
    }
    resources.UnloadAll();
    CloseWindow();
    return exitCode;
}
