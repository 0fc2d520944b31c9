// map_differences.cpp: looks the loaded map over for features the game leaves out or treats otherwise.
#include "tiled/map_differences.h"

#include <algorithm>
#include <cstdint>

namespace tiled
{
namespace
{

bool TurnedOnHexagons(std::uint8_t flags)
{
    return (flags & (kFlipDiagonal | kRotateHexagonal120)) != 0;
}

// Hexagonal maps turn cells by 60 and 120 degrees; the game turns their pictures but neither tile objects so
// flagged nor the collision shapes of turned cells.
bool HexagonalTurnsLeftOut(const MapRuntime& map, const std::vector<LayerData>& layers)
{
    for (const LayerData& layer : layers)
    {
        for (const ObjectData& object : layer.objectLayer.objects)
            if (object.tileId != 0 && TurnedOnHexagons(object.flipFlags)) return true;
        const auto collides = [&map](TileInstance cell) {
            if (!TurnedOnHexagons(cell.flipFlags)) return false;
            const TileData* tile = map.FindTileByGid(cell.gid);
            return tile != nullptr && !tile->collisionObjects.empty();
        };
        if (std::any_of(layer.tileLayer.tiles.begin(), layer.tileLayer.tiles.end(), collides)) return true;
        for (const ChunkData& chunk : layer.tileLayer.chunks)
            if (std::any_of(chunk.tiles.begin(), chunk.tiles.end(), collides)) return true;
        if (HexagonalTurnsLeftOut(map, layer.children)) return true;
    }
    return false;
}

// A repeating picture this small needs more copies than the renderer draws a frame to fill a 4K screen at half zoom.
constexpr float kSmallestFullyRepeatedArea = 128.0f; // square pixels

bool RepeatsATinyPicture(const std::vector<LayerData>& layers)
{
    for (const LayerData& layer : layers)
    {
        const ImageLayerData& image = layer.imageLayer;
        const bool repeats = layer.type == LayerType::Image && (image.repeatX || image.repeatY);
        const float area = image.imageSize.x * image.imageSize.y; // 0 when the size is unknown: nothing to say
        if (repeats && area > 0.0f && area < kSmallestFullyRepeatedArea) return true;
        if (RepeatsATinyPicture(layer.children)) return true;
    }
    return false;
}

} // namespace

std::vector<std::string> ListDrawingDifferences(const MapRuntime& map)
{
    std::vector<std::string> differences;
    if (map.Meta().orientation == Orientation::None)
        differences.emplace_back("an orientation the game does not know: nothing is drawn and nothing collides");
    if (map.Meta().orientation == Orientation::Hexagonal && HexagonalTurnsLeftOut(map, map.Layers()))
        differences.emplace_back("tile objects and collision shapes of hexagonal tiles turned by 60 or 120 degrees "
                                 "stay unturned");
    if (RepeatsATinyPicture(map.Layers()))
        differences.emplace_back("an image layer repeats a picture under 128 square pixels, which a very large view "
                                 "fills only in part");
    return differences;
}

std::string DescribeDrawingDifferences(const MapRuntime& map)
{
    const std::vector<std::string> differences = ListDrawingDifferences(map);
    if (differences.empty()) return {};
    std::string line = map.Meta().mapPath + ": differs from the editor: ";
    for (std::size_t i = 0; i < differences.size(); ++i) line += (i > 0 ? "; " : "") + differences[i];
    return line;
}

} // namespace tiled
