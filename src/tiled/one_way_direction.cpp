// one_way_direction.cpp: the property's four directions, the cell's flips applied as the picture's, and the
// isometric axes.
#include "tiled/one_way_direction.h"

#include "tiled/property_bag.h"
#include "tiled/tile_placement.h"

#include <cmath>
#include <string>

namespace tiled
{
namespace
{

Vector2 Normalized(Vector2 v)
{
    const float length = std::hypot(v.x, v.y);
    return length > 0.0f ? Vector2{v.x / length, v.y / length} : Vector2{0.0f, 1.0f};
}

// Transposed first, then mirrored, as tile_placement.h places the picture; a hexagonal map's turns come after.
Vector2 FlipDirection(const MapProjection& projection, Vector2 d, std::uint8_t flipFlags)
{
    const bool hexagonal = projection.orientation == Orientation::Hexagonal;
    const std::uint8_t placement = hexagonal ? HexagonalPlacement(flipFlags) : flipFlags;
    if (placement & kFlipDiagonal) d = {d.y, d.x};
    if (placement & kFlipHorizontal) d.x = -d.x;
    if (placement & kFlipVertical) d.y = -d.y;
    if (!hexagonal) return d;
    const double radians = double(HexagonalTurn(flipFlags)) * 0.017453292519943295;
    const auto cosine = float(std::cos(radians));
    const auto sine = float(std::sin(radians));
    return {d.x * cosine - d.y * sine, d.x * sine + d.y * cosine};
}

// Perpendicular to `axis`, on the side `towards` points to.
Vector2 NormalTowards(Vector2 axis, Vector2 towards)
{
    const Vector2 normal{-axis.y, axis.x};
    return normal.x * towards.x + normal.y * towards.y >= 0.0f ? normal : Vector2{-normal.x, -normal.y};
}

} // namespace

Vector2 OneWayTileDirection(const TileData& tile)
{
    const std::string* name = FindStringProperty(tile.properties, "one_way_direction");
    if (name == nullptr) return {0.0f, 1.0f};
    if (*name == "up") return {0.0f, -1.0f};
    if (*name == "left") return {-1.0f, 0.0f};
    if (*name == "right") return {1.0f, 0.0f};
    return {0.0f, 1.0f};
}

Vector2 OneWayFaceNormal(const MapProjection& projection, Vector2 tileDirection, std::uint8_t flipFlags)
{
    const Vector2 d = FlipDirection(projection, tileDirection, flipFlags);
    if (projection.orientation != Orientation::Isometric) return Normalized(d);
    // The column axis runs down-right as drawn, the row axis down-left; a move along one crosses faces that run
    // along the other.
    const Vector2 columnAxis{0.5f * projection.tileWidth, 0.5f * projection.tileHeight};
    const Vector2 rowAxis{-0.5f * projection.tileWidth, 0.5f * projection.tileHeight};
    const Vector2 drawn{d.x * columnAxis.x + d.y * rowAxis.x, d.x * columnAxis.y + d.y * rowAxis.y};
    const Vector2 crossedFace = std::abs(d.y) >= std::abs(d.x) ? columnAxis : rowAxis;
    return Normalized(NormalTowards(crossedFace, drawn));
}

} // namespace tiled
