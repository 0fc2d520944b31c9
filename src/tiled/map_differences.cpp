// map_differences.cpp: looks the loaded map over for features the game leaves out or treats otherwise.
#include "tiled/map_differences.h"

namespace tiled
{
namespace
{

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
