// map_differences.cpp: looks the loaded map over for features the game leaves out or treats otherwise.
#include "tiled/map_differences.h"

#include "tiled/uncovered_gids.h"

#include <string>
#include <utility>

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

// The editor marks such a cell with a red cross; the game shows its missing texture there.
std::string UncoveredGidsPhrase(const MapRuntime& map)
{
    constexpr std::size_t kNamed = 8; // enough to find them in the editor; a broken map may hold thousands
    const UncoveredGids uncovered = FindUncoveredGids(map, kNamed);
    if (uncovered.gids.empty()) return {};
    std::string phrase = uncovered.gids.size() == 1 ? "tile gid " : "tile gids ";
    for (std::size_t i = 0; i < uncovered.gids.size(); ++i)
        phrase += (i > 0 ? ", " : "") + std::to_string(uncovered.gids[i]);
    if (uncovered.more) phrase += " and more";
    return phrase + " that no tileset holds, drawn as the missing texture";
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
    if (std::string uncovered = UncoveredGidsPhrase(map); !uncovered.empty())
        differences.push_back(std::move(uncovered));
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
