// map_difference.h: a deep comparison of two loaded maps that names the first field in which they differ
// ("layers[1].objectLayer.objects[3].aabb.y: 40 vs 48"). The map file paths are left out: twins differ there.
#pragma once

#include "tiled/map_runtime.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace map_difference
{

// Walks both maps field by field and keeps the first difference it meets.
class Differ
{
  public:
    // Holds the text of the first difference found, as "path: a vs b", and stays empty while none
    // is found. Once it is set, every later Value call returns at once, so the first difference in
    // walk order is the one kept.
    std::string first;

    // Compares with == and, on a mismatch, writes both sides through Printable. T must have == and
    // either stream with << or have a Printable overload. The early return on a non-empty first
    // keeps later calls from overwriting it.
    template <typename T> void Value(const std::string& path, const T& a, const T& b)
    {
        if (!first.empty() || a == b) return;
        std::ostringstream text;
        text << path << ": " << Printable(a) << " vs " << Printable(b);
        first = text.str();
    }
    // Compares component by component, so the path names the axis that differs, as in
    // "objects[3].position.y: 40 vs 48", rather than a whole vector.
    void Value(const std::string& path, Vector2 a, Vector2 b)
    {
        Value(path + ".x", a.x, b.x);
        Value(path + ".y", a.y, b.y);
    }
    void Value(const std::string& path, Rectangle a, Rectangle b)
    {
        Value(path + ".x", a.x, b.x);
        Value(path + ".y", a.y, b.y);
        Value(path + ".width", a.width, b.width);
        Value(path + ".height", a.height, b.height);
    }
    void Value(const std::string& path, Color a, Color b)
    {
        // Each component is widened to int so that a byte-sized channel prints as a number and not
        // as a character.
        Value(path + ".r", int{a.r}, int{b.r});
        Value(path + ".g", int{a.g}, int{b.g});
        Value(path + ".b", int{a.b}, int{b.b});
        Value(path + ".a", int{a.a}, int{b.a});
    }

    // The sizes are compared first. A size mismatch sets first, which ends the loop before any
    // element is compared. For example, lists of 3 and 5 give "path.size(): 3 vs 5". With equal
    // sizes, the pairs are handed to compare as "path[i]" until one of them differs.
    template <typename T, typename Compare>
    void List(const std::string& path, const std::vector<T>& a, const std::vector<T>& b, Compare compare)
    {
        Value(path + ".size()", a.size(), b.size());
        for (std::size_t i = 0; i < a.size() && i < b.size() && first.empty(); ++i)
            compare(path + "[" + std::to_string(i) + "]", a[i], b[i]);
    }

    void Properties(const std::string& path, const std::vector<tiled::Property>& a,
                    const std::vector<tiled::Property>& b)
    {
        // Recurses through class values, so a nested member's path grows as
        // "...value.members[0].name".
        List(path, a, b, [&](const std::string& at, const tiled::Property& x, const tiled::Property& y) {
            Value(at + ".name", x.name, y.name);
            Value(at + ".propertyType", x.propertyType, y.propertyType);
            Value(at + ".type", static_cast<int>(x.type), static_cast<int>(y.type));
            // The alternative held is checked before the value itself. If it differs, first is set
            // and the return below skips the value. This also guarantees that y holds the same
            // alternative as x in the branches that follow.
            Value(at + ".value.index()", x.value.index(), y.value.index());
            if (!first.empty()) return;
            const auto* classX = std::get_if<std::shared_ptr<tiled::ClassValue>>(&x.value);
            const auto* classY = std::get_if<std::shared_ptr<tiled::ClassValue>>(&y.value);
            // The class branch is taken only when both pointers are non-null. It compares the type
            // name and then the members recursively.
            if (classX && *classX && classY && *classY)
            {
                Value(at + ".value.typeName", (*classX)->typeName, (*classY)->typeName);
                Properties(at + ".value.members", (*classX)->members, (*classY)->members);
                return;
            }
            // std::get on y cannot throw here, because the matching index was checked above.
            if (const auto* colourX = std::get_if<Color>(&x.value))
                return Value(at + ".value", *colourX, std::get<Color>(y.value));
            // Any other alternative is compared as text. Strings are quoted and numbers go through
            // std::to_string, so two floats whose six-decimal text agrees compare as equal.
            Value(at + ".value", ValueText(x.value), ValueText(y.value));
        });
    }

    // The order of the calls decides which difference is reported when several fields differ. For
    // example, uid is checked before position.
    void Object(const std::string& path, const tiled::ObjectData& a, const tiled::ObjectData& b)
    {
        Value(path + ".uid", a.uid, b.uid);
        Value(path + ".name", a.name, b.name);
        Value(path + ".className", a.className, b.className);
        Value(path + ".position", a.position, b.position);
        Value(path + ".aabb", a.aabb, b.aabb);
        Value(path + ".rotation", a.rotation, b.rotation);
        Value(path + ".tileId", a.tileId, b.tileId);
        Value(path + ".flipFlags", int{a.flipFlags}, int{b.flipFlags});
        Value(path + ".visible", a.visible, b.visible);
        Value(path + ".shape", static_cast<int>(a.shape), static_cast<int>(b.shape));
        List(path + ".points", a.points.points, b.points.points,
             [&](const std::string& at, Vector2 x, Vector2 y) { Value(at, x, y); });
        Text(path + ".text", a.text, b.text);
        Properties(path + ".properties", a.properties.All(), b.properties.All());
        Value(path + ".tilesetName", a.tilesetName, b.tilesetName);
    }

    void Text(const std::string& path, const tiled::TextData& a, const tiled::TextData& b)
    {
        Value(path + ".fontFamily", a.fontFamily, b.fontFamily);
        Value(path + ".text", a.text, b.text);
        Value(path + ".pixelSize", a.pixelSize, b.pixelSize);
        // The six flags are packed into one vector<bool>, so a mismatch prints as a bit string in
        // the order wrap, bold, italic, underline, strikeout, kerning. For example, "100000 vs
        // 110000" means bold differs.
        Value(path + ".flags", std::vector<bool>{a.wrap, a.bold, a.italic, a.underline, a.strikeout, a.kerning},
              std::vector<bool>{b.wrap, b.bold, b.italic, b.underline, b.strikeout, b.kerning});
        Value(path + ".color", a.color, b.color);
    }

    void Tile(const std::string& path, const tiled::TileData& a, const tiled::TileData& b)
    {
        Value(path + ".id", a.id, b.id);
        // Copied into vector<int> so that the vector Printable can print the indices as
        // "[a,b,c,d]".
        Value(path + ".terrainIndices", std::vector<int>(a.terrainIndices.begin(), a.terrainIndices.end()),
              std::vector<int>(b.terrainIndices.begin(), b.terrainIndices.end()));
        Value(path + ".probability", a.probability, b.probability);
        Value(path + ".className", a.className, b.className);
        Value(path + ".imagePath", a.imagePath, b.imagePath);
        Value(path + ".textureId", a.textureId, b.textureId);
        Value(path + ".imageSize", a.imageSize, b.imageSize);
        Value(path + ".imagePosition", a.imagePosition, b.imagePosition);
        Value(path + ".transparentColor", a.transparentColor, b.transparentColor);
        Properties(path + ".properties", a.properties.All(), b.properties.All());
        List(path + ".collisionObjects", a.collisionObjects, b.collisionObjects,
             [&](const std::string& at, const tiled::ObjectData& x, const tiled::ObjectData& y) { Object(at, x, y); });
        List(path + ".animation", a.animation, b.animation,
             [&](const std::string& at, tiled::TileAnimationFrame x, tiled::TileAnimationFrame y) {
                 Value(at + ".tileId", x.tileId, y.tileId);
                 Value(at + ".duration", x.duration, y.duration);
             });
    }

    void Tileset(const std::string& path, const tiled::TilesetData& a, const tiled::TilesetData& b)
    {
        Value(path + ".name", a.name, b.name);
        Value(path + ".className", a.className, b.className);
        // The four counts are grouped into one vector, which prints as
        // "[firstGid,lastGid,tileCount,columns]".
        Value(path + ".gids", std::vector<std::uint32_t>{a.firstGid, a.lastGid, a.tileCount, a.columns},
              std::vector<std::uint32_t>{b.firstGid, b.lastGid, b.tileCount, b.columns});
        Value(path + ".spacing", a.spacing, b.spacing);
        Value(path + ".margin", a.margin, b.margin);
        Value(path + ".tileSize", a.tileSize, b.tileSize);
        Value(path + ".tileOffset", a.tileOffset, b.tileOffset);
        Value(path + ".imageSize", a.imageSize, b.imageSize);
        Value(path + ".transparentColor", a.transparentColor, b.transparentColor);
        Value(path + ".imagePath", a.imagePath, b.imagePath);
        Value(path + ".textureId", a.textureId, b.textureId);
        Value(path + ".objectAlignment", static_cast<int>(a.objectAlignment), static_cast<int>(b.objectAlignment));
        Properties(path + ".properties", a.properties.All(), b.properties.All());
        // The tile map is walked by its keys in sorted order, so the result does not depend on the
        // map's iteration order. A tile is compared only when both gids match. The at() calls
        // cannot throw, because each key came from its own tileset's map.
        List(path + ".tiles", SortedGids(a), SortedGids(b), [&](const std::string& at, std::uint32_t x, std::uint32_t y) {
            Value(at + ".gid", x, y);
            if (first.empty()) Tile(at, a.tiles.at(x), b.tiles.at(y));
        });
    }

    void Layer(const std::string& path, const tiled::LayerData& a, const tiled::LayerData& b)
    {
        // Every part is compared whatever the layer type. Tile, object and image data must
        // therefore agree even for a layer type that does not use them.
        Value(path + ".type", static_cast<int>(a.type), static_cast<int>(b.type));
        Value(path + ".name", a.name, b.name);
        Value(path + ".className", a.className, b.className);
        Value(path + ".visible", a.visible, b.visible);
        Value(path + ".opacity", a.opacity, b.opacity);
        Value(path + ".offset", a.offset, b.offset);
        Value(path + ".parallaxFactor", a.parallaxFactor, b.parallaxFactor);
        Value(path + ".size", a.size, b.size);
        Value(path + ".tint", a.tint, b.tint);
        Properties(path + ".properties", a.properties.All(), b.properties.All());
        Value(path + ".tileLayer.size", a.tileLayer.size, b.tileLayer.size);
        // Cells are compared one by one, so a mismatch names its index, as in "tiles[17].gid".
        Cells(path + ".tileLayer.tiles", a.tileLayer.tiles, b.tileLayer.tiles);
        List(path + ".tileLayer.chunks", a.tileLayer.chunks, b.tileLayer.chunks,
             [&](const std::string& at, const tiled::ChunkData& x, const tiled::ChunkData& y) {
                 Value(at + ".position", x.position, y.position);
                 Value(at + ".size", x.size, y.size);
                 Cells(at + ".tiles", x.tiles, y.tiles);
             });
        Value(path + ".objectLayer.color", a.objectLayer.color, b.objectLayer.color);
        Value(path + ".objectLayer.drawOrder", static_cast<int>(a.objectLayer.drawOrder),
              static_cast<int>(b.objectLayer.drawOrder));
        List(path + ".objectLayer.objects", a.objectLayer.objects, b.objectLayer.objects,
             [&](const std::string& at, const tiled::ObjectData& x, const tiled::ObjectData& y) { Object(at, x, y); });
        const tiled::ImageLayerData& imageA = a.imageLayer;
        const tiled::ImageLayerData& imageB = b.imageLayer;
        Value(path + ".imageLayer.imagePath", imageA.imagePath, imageB.imagePath);
        Value(path + ".imageLayer.textureId", imageA.textureId, imageB.textureId);
        Value(path + ".imageLayer.imageSize", imageA.imageSize, imageB.imageSize);
        Value(path + ".imageLayer.flags",
              std::vector<bool>{imageA.repeatX, imageA.repeatY, imageA.locked, imageA.hasTransparency},
              std::vector<bool>{imageB.repeatX, imageB.repeatY, imageB.locked, imageB.hasTransparency});
        Value(path + ".imageLayer.transparentColor", imageA.transparentColor, imageB.transparentColor);
        // Group layers recurse, so a nested path reads "layers[2].children[0]....".
        List(path + ".children", a.children, b.children,
             [&](const std::string& at, const tiled::LayerData& x, const tiled::LayerData& y) { Layer(at, x, y); });
    }

    // The walk order is metadata, then map properties, then tilesets, then layers. A mismatch in
    // an earlier part hides any mismatch in a later one.
    void Map(const tiled::MapRuntime& a, const tiled::MapRuntime& b)
    {
        const tiled::MapRuntime::Metadata& metaA = a.Meta();
        const tiled::MapRuntime::Metadata& metaB = b.Meta();
        Value("meta.className", metaA.className, metaB.className);
        // Enums are cast to int so that they can be streamed and printed as numbers.
        Value("meta.orientation", static_cast<int>(metaA.orientation), static_cast<int>(metaB.orientation));
        Value("meta.renderOrder", static_cast<int>(metaA.renderOrder), static_cast<int>(metaB.renderOrder));
        Value("meta.staggerAxis", static_cast<int>(metaA.staggerAxis), static_cast<int>(metaB.staggerAxis));
        Value("meta.staggerIndex", static_cast<int>(metaA.staggerIndex), static_cast<int>(metaB.staggerIndex));
        Value("meta.tileCount", metaA.tileCount, metaB.tileCount);
        Value("meta.tileSize", metaA.tileSize, metaB.tileSize);
        Value("meta.hexSideLength", metaA.hexSideLength, metaB.hexSideLength);
        Value("meta.infinite", metaA.infinite, metaB.infinite);
        Value("meta.backgroundColor", metaA.backgroundColor, metaB.backgroundColor);
        Properties("properties", a.Properties().All(), b.Properties().All());
        List("tilesets", a.Tilesets(), b.Tilesets(),
             [&](const std::string& at, const tiled::TilesetData& x, const tiled::TilesetData& y) { Tileset(at, x, y); });
        List("layers", a.Layers(), b.Layers(),
             [&](const std::string& at, const tiled::LayerData& x, const tiled::LayerData& y) { Layer(at, x, y); });
    }

  private:
    // The fallback for non-vector types returns the value unchanged, for operator<< to print. The
    // vector<bool> overload, being a non-template, is preferred over the generic vector template
    // for flag vectors.
    template <typename T> static const T& Printable(const T& value)
    {
        return value;
    }
    static std::string Printable(const std::vector<bool>& value)
    {
        std::string text;
        for (const bool flag : value) text += flag ? '1' : '0';
        return text;
    }
    // Prints as a bracketed, comma-separated list. For example, {1,2,3} becomes "[1,2,3]". The
    // element type must be accepted by std::to_string.
    template <typename T> static std::string Printable(const std::vector<T>& value)
    {
        std::string text;
        for (const T& item : value)
        {
            if (!text.empty()) text += ',';
            text += std::to_string(item);
        }
        return "[" + text + "]";
    }

    static std::string ValueText(const tiled::PropertyValue& value)
    {
        return std::visit(
            [](const auto& held) -> std::string {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::string>)
                    return "\"" + held + "\"";
                else if constexpr (std::is_arithmetic_v<Held>)
                    return std::to_string(held);
                else
                    return "";
            },
            value);
    }

    // Collects and sorts the tile keys. For example, keys 7, 3, 5 become [3,5,7], which List then
    // pairs by index between the two tilesets.
    static std::vector<std::uint32_t> SortedGids(const tiled::TilesetData& tileset)
    {
        std::vector<std::uint32_t> gids;
        for (const auto& [gid, tile] : tileset.tiles) gids.push_back(gid);
        std::sort(gids.begin(), gids.end());
        return gids;
    }

    // Shared by a finite layer's tiles and by each chunk's tiles. It compares the gid and then the
    // flip flags of each cell.
    void Cells(const std::string& path, const std::vector<tiled::TileInstance>& a,
               const std::vector<tiled::TileInstance>& b)
    {
        List(path, a, b, [&](const std::string& at, tiled::TileInstance x, tiled::TileInstance y) {
            Value(at + ".gid", x.gid, y.gid);
            Value(at + ".flipFlags", int{x.flipFlags}, int{y.flipFlags});
        });
    }
};

// Empty when the maps hold the same model.
inline std::string FirstDifference(const tiled::MapRuntime& a, const tiled::MapRuntime& b)
{
    // A fresh Differ is used for each call, because a first left set by an earlier comparison
    // would block every later one.
    Differ differ;
    differ.Map(a, b);
    return differ.first;
}

} // namespace map_difference
