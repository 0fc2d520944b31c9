// line_of_sight.cpp: the blocking cells near the view, the angular sweep that finds the visibility polygon (rays
// cast at each blocker corner and just beside it), and the shadow as the bands of the view outside that polygon.
#include "render/line_of_sight.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "platform/core.h"
#include "tiled/map_projection.h"
#include "tiled/map_runtime.h"
#include "tiled/property_bag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <variant>

namespace
{

constexpr float kBesideCorner = 1e-4f;        // radians: rays just beside a corner see past it, or stop at the far wall
constexpr Color kDefaultShadow{0, 0, 0, 153}; // 60% black

float Cross(Vector2 a, Vector2 b)
{
    return a.x * b.y - a.y * b.x;
}

bool SeesLineOfSight(const tiled::MapRuntime& map)
{
    return tiled::ReadBoolProperty(map.Properties(), "line_of_sight", false);
}

// The gids whose tiles block vision, as a table by gid; empty when none does.
std::vector<std::uint8_t> BlockingGids(const tiled::MapRuntime& map)
{
    std::vector<std::uint8_t> table;
    for (const tiled::TilesetData& tileset : map.Tilesets())
        for (const auto& [gid, tile] : tileset.tiles)
        {
            if (!tile.runtimeFlags.blocksVision) continue;
            if (table.size() <= gid) table.resize(std::size_t(gid) + 1, 0);
            table[gid] = 1;
        }
    return table;
}

// What one map's walk shares: its grid, where it lies and the blocking gids.
struct BlockerWalk
{
    const tiled::MapRuntime& map;
    tiled::MapProjection projection;
    Vector2 origin; // world pixels
    Rectangle view; // world pixels
    Vector2 eye;
    std::vector<std::uint8_t> blocking;
    std::vector<VisionSegment>& edges;
};

void AddCell(const BlockerWalk& walk, Vector2 offset, std::int64_t column, std::int64_t row)
{
    Vector2 corners[6];
    const int count = tiled::CellOutline(walk.projection, column, row, corners);
    for (int i = 0; i < count; ++i)
    {
        const Vector2 a = corners[i] + offset;
        const Vector2 b = corners[(i + 1) % count] + offset;
        // The outline runs clockwise on screen, so its outside is to the left of a->b: only edges facing the eye can
        // stop a ray first.
        if (Cross(b - a, walk.eye - a) >= 0.0f) continue;
        walk.edges.push_back({a, b});
    }
}

// The blocking cells of one block of a layer's cells in view: the whole layer of a finite map, or one chunk of an
// infinite one. Its `tiles` run row by row over `cells`.
void WalkCells(const BlockerWalk& walk, const tiled::CellBounds& cells, const std::vector<tiled::TileInstance>& tiles,
               Vector2 offset)
{
    const std::int64_t width = cells.lastColumn - cells.firstColumn + 1;
    const std::int64_t height = cells.lastRow - cells.firstRow + 1;
    if (width <= 0 || height <= 0 || std::uint64_t(height) > tiles.size() / std::uint64_t(width)) return;
    const Rectangle local{walk.view.x - offset.x, walk.view.y - offset.y, walk.view.width, walk.view.height};
    const tiled::AnchorReach reach{0.0f, walk.projection.tileWidth, -walk.projection.tileHeight, 0.0f};
    std::vector<tiled::CellLine> lines;
    tiled::CellLinesInView(walk.projection, cells, local, reach, lines);
    for (const tiled::CellLine& line : lines)
        for (std::int64_t k = 0, column = line.column, row = line.row; k < line.count;
             ++k, column += line.columnStep, row += line.rowStep)
        {
            const std::size_t index = std::size_t((row - cells.firstRow) * width + (column - cells.firstColumn));
            const std::uint32_t gid = tiles[index].gid;
            if (gid < walk.blocking.size() && walk.blocking[gid]) AddCell(walk, offset, column, row);
        }
}

void WalkTileLayer(const BlockerWalk& walk, const tiled::LayerData& layer, Vector2 offset)
{
    const tiled::TileLayerData& data = layer.tileLayer;
    if (data.chunks.empty())
    {
        const auto width = std::int64_t(walk.map.Meta().tileCount.x);
        const auto height = std::int64_t(walk.map.Meta().tileCount.y);
        WalkCells(walk, {0, 0, width - 1, height - 1}, data.tiles, offset);
        return;
    }
    for (const tiled::ChunkData& chunk : data.chunks)
    {
        const auto left = std::int64_t(chunk.position.x);
        const auto top = std::int64_t(chunk.position.y);
        WalkCells(walk, {left, top, left + std::int64_t(chunk.size.x) - 1, top + std::int64_t(chunk.size.y) - 1},
                  chunk.tiles, offset);
    }
}

void WalkLayer(const BlockerWalk& walk, const tiled::LayerData& layer, Vector2 offset)
{
    if (!layer.visible) return;
    offset = offset + layer.offset;
    for (const tiled::LayerData& child : layer.children) WalkLayer(walk, child, offset);
    if (layer.type == tiled::LayerType::Tile) WalkTileLayer(walk, layer, offset);
}

// Two blocking cells side by side share an edge, each listing it the other way round: inside a wall, it stops no
// ray that the wall's face would not stop first.
void DropSharedEdges(std::vector<VisionSegment>& edges)
{
    const auto key = [](const VisionSegment& s) {
        const bool forward = std::tie(s.a.x, s.a.y) < std::tie(s.b.x, s.b.y);
        const Vector2 low = forward ? s.a : s.b;
        const Vector2 high = forward ? s.b : s.a;
        return std::make_tuple(std::lround(low.x * 8.0f), std::lround(low.y * 8.0f), std::lround(high.x * 8.0f),
                               std::lround(high.y * 8.0f));
    };
    std::sort(edges.begin(), edges.end(), [&](const auto& l, const auto& r) { return key(l) < key(r); });
    std::vector<VisionSegment> kept;
    for (std::size_t i = 0; i < edges.size();)
    {
        std::size_t j = i + 1;
        while (j < edges.size() && key(edges[j]) == key(edges[i])) ++j;
        if (j - i == 1) kept.push_back(edges[i]);
        i = j;
    }
    edges = std::move(kept);
}

// How far along `direction` from `eye` the segment lies; infinity when the ray misses it.
float RayDistance(Vector2 eye, Vector2 direction, const VisionSegment& segment)
{
    const Vector2 along = segment.b - segment.a;
    const float denominator = Cross(direction, along);
    if (std::fabs(denominator) < 1e-12f) return INFINITY;
    const Vector2 toStart = segment.a - eye;
    const float t = Cross(toStart, along) / denominator;
    const float u = Cross(toStart, direction) / denominator;
    if (t < 0.0f || u < -1e-6f || u > 1.0f + 1e-6f) return INFINITY;
    return t;
}

// Where the ray from the eye leaves the view rectangle (the eye lies inside it).
float ExitDistance(Vector2 eye, Vector2 direction, Rectangle view)
{
    float t = INFINITY;
    if (direction.x > 0.0f) t = std::min(t, (view.x + view.width - eye.x) / direction.x);
    if (direction.x < 0.0f) t = std::min(t, (view.x - eye.x) / direction.x);
    if (direction.y > 0.0f) t = std::min(t, (view.y + view.height - eye.y) / direction.y);
    if (direction.y < 0.0f) t = std::min(t, (view.y - eye.y) / direction.y);
    return std::max(t, 0.0f);
}

Rectangle Enclosing(Rectangle view, Vector2 eye)
{
    const float left = std::min(view.x, eye.x - 1.0f);
    const float top = std::min(view.y, eye.y - 1.0f);
    const float right = std::max(view.x + view.width, eye.x + 1.0f);
    const float bottom = std::max(view.y + view.height, eye.y + 1.0f);
    return {left, top, right - left, bottom - top};
}

Color ShadowColor(const tiled::MapRuntime& map)
{
    const tiled::Property* property = map.Properties().Find("shadow_color");
    if (property == nullptr || !std::holds_alternative<Color>(property->value)) return kDefaultShadow;
    return std::get<Color>(property->value);
}

bool Inside(const std::vector<Vector2>& polygon, Vector2 p)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Whether the segment crosses the box (Liang-Barsky clipping).
bool CrossesBox(Vector2 a, Vector2 b, Rectangle box)
{
    float low = 0.0f;
    float high = 1.0f;
    const Vector2 d = b - a;
    const float p[] = {-d.x, d.x, -d.y, d.y};
    const float q[] = {a.x - box.x, box.x + box.width - a.x, a.y - box.y, box.y + box.height - a.y};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0.0f)
        {
            if (q[i] < 0.0f) return false;
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0.0f)
            low = std::max(low, r);
        else
            high = std::min(high, r);
        if (low > high) return false;
    }
    return true;
}

} // namespace

std::vector<VisionSegment> CollectVisionBlockers(const ecs::Registry& registry, Rectangle view, Vector2 eye)
{
    std::vector<VisionSegment> edges;
    registry.view<const TilemapComponent, const TransformComponent>().each(
        [&](const TilemapComponent& tilemap, const TransformComponent& transform) {
            if (!tilemap.map || !tilemap.visible || !SeesLineOfSight(*tilemap.map)) return;
            const tiled::MapRuntime& map = *tilemap.map;
            const BlockerWalk walk{map,
                                   tiled::MakeMapProjection(map.Meta()),
                                   SpatialUtils::WorldToPixels(transform.position, kPixelsPerUnit),
                                   view,
                                   eye,
                                   BlockingGids(map),
                                   edges};
            if (walk.blocking.empty()) return;
            for (const tiled::LayerData& layer : map.Layers()) WalkLayer(walk, layer, walk.origin);
        });
    DropSharedEdges(edges);
    return edges;
}

std::vector<Vector2> ComputeVisibilityPolygon(Vector2 eye, Rectangle view, const std::vector<VisionSegment>& blockers)
{
    const Rectangle box = Enclosing(view, eye);
    std::vector<float> angles;
    const auto aimAt = [&](Vector2 corner) {
        const float angle = std::atan2(corner.y - eye.y, corner.x - eye.x);
        angles.insert(angles.end(), {angle - kBesideCorner, angle, angle + kBesideCorner});
    };
    for (const Vector2 corner : {Vector2{box.x, box.y}, Vector2{box.x + box.width, box.y},
                                 Vector2{box.x + box.width, box.y + box.height}, Vector2{box.x, box.y + box.height}})
        aimAt(corner);
    for (const VisionSegment& segment : blockers)
    {
        aimAt(segment.a);
        aimAt(segment.b);
    }
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    std::vector<Vector2> polygon;
    polygon.reserve(angles.size());
    for (const float angle : angles)
    {
        const Vector2 direction{std::cos(angle), std::sin(angle)};
        float nearest = ExitDistance(eye, direction, box);
        for (const VisionSegment& segment : blockers) nearest = std::min(nearest, RayDistance(eye, direction, segment));
        polygon.push_back(eye + direction * nearest);
    }
    return polygon;
}

Visibility ComputePlayerVisibility(const ecs::Registry& registry, Rectangle view)
{
    Visibility visibility;
    const tiled::MapRuntime* map = nullptr;
    registry.view<const TilemapComponent>().each([&](const TilemapComponent& tilemap) {
        if (map == nullptr && tilemap.map && tilemap.visible && SeesLineOfSight(*tilemap.map)) map = tilemap.map.get();
    });
    const std::vector<ecs::Entity> players = registry.view<const PlayerTag, const TransformComponent>().entities();
    if (map == nullptr || players.empty()) return visibility;
    const ecs::Entity player = players.front();
    visibility.active = true;
    visibility.eye = SpatialUtils::WorldToPixels(registry.get<TransformComponent>(player).position, kPixelsPerUnit);
    visibility.view = Enclosing(view, visibility.eye);
    visibility.shadow = ShadowColor(*map);
    visibility.polygon = ComputeVisibilityPolygon(visibility.eye, visibility.view,
                                                  CollectVisionBlockers(registry, view, visibility.eye));
    return visibility;
}

bool IsHidden(const Visibility& visibility, Rectangle box)
{
    if (!visibility.active || visibility.polygon.size() < 3) return false;
    const Vector2 corners[] = {{box.x, box.y},
                               {box.x + box.width, box.y},
                               {box.x + box.width, box.y + box.height},
                               {box.x, box.y + box.height}};
    for (const Vector2 corner : corners)
        if (Inside(visibility.polygon, corner)) return false;
    const std::vector<Vector2>& polygon = visibility.polygon;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        if (CrossesBox(polygon[j], polygon[i], box)) return false;
    return true;
}

void DrawShadow(const Visibility& visibility, float zoom)
{
    const std::vector<Vector2>& polygon = visibility.polygon;
    if (!visibility.active || polygon.size() < 3 || !(zoom > 0.0f)) return;
    // One band a screen pixel high at a time: where the band's middle line leaves and enters the seen polygon, the
    // view outside it is shadow. Plain filled rectangles blend many times faster than triangles on the software
    // renderer, and a band's edges meet the next band's without a seam.
    const Rectangle view = visibility.view;
    const float band = 1.0f / zoom;
    std::vector<float> crossings;
    for (float top = view.y; top < view.y + view.height; top += band)
    {
        const float y = top + 0.5f * band;
        crossings.clear();
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        {
            const Vector2 a = polygon[j];
            const Vector2 b = polygon[i];
            if ((a.y > y) != (b.y > y)) crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        float from = view.x; // where the shadow of this band starts
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
        {
            if (crossings[k] > from) DrawRectangleRec({from, top, crossings[k] - from, band}, visibility.shadow);
            from = std::max(from, crossings[k + 1]);
        }
        const float right = view.x + view.width;
        if (right > from) DrawRectangleRec({from, top, right - from, band}, visibility.shadow);
    }
}
