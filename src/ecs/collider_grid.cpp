// collider_grid.cpp: the grid's cell size, its two-pass build (count per cell, then fill) and the rectangle query.
#include "ecs/collider_grid.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kPreferredCellSize = 4.0f;  // world units: a screen at the game's zoom spans about 6 x 4 cells
constexpr std::int64_t kMinCellBudget = 1024;
constexpr std::int64_t kCellsPerColliderBudget = 4; // the cell count stays within this many per collider
constexpr std::int64_t kMaxCellsPerCollider = 64;   // a box over more cells goes to the `large` list

struct CellRange
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1; // inclusive; right < left means none
    std::int32_t bottom = -1;
};

// The entity's collider box in the world, if it has a finite one.
bool ColliderBox(const ecs::Registry& registry, ecs::Entity entity, Rectangle& box)
{
    if (!registry.valid(entity)) return false;
    const auto* transform = registry.try_get<TransformComponent>(entity);
    const auto* bounds = registry.try_get<BoundsComponent>(entity);
    const auto* collider = registry.try_get<BoxColliderComponent>(entity);
    if (!transform || !bounds || !collider) return false;
    box = SpatialUtils::ComputeColliderWorldBox(*transform, *bounds, *collider);
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) && std::isfinite(box.height);
}

// Calls fn(entity, box) for each listed entity with a collider box. The boxes are computed again on each of the
// build's passes rather than kept: on a large map a copy of them would be megabytes at the moment memory peaks.
template <typename Fn>
void ForEachColliderBox(const ecs::Registry& registry, const std::vector<ecs::Entity>& colliders, Fn&& fn)
{
    for (const ecs::Entity entity : colliders)
    {
        Rectangle box;
        if (ColliderBox(registry, entity, box)) fn(entity, box);
    }
}

std::int64_t CellCount(const Rectangle& extent, float cellSize)
{
    const double columns = std::ceil(double(extent.width) / cellSize) + 1.0;
    const double rows = std::ceil(double(extent.height) / cellSize) + 1.0;
    return columns * rows > 1e15 ? std::int64_t(1e15) : std::int64_t(columns * rows);
}

// Cells clamped to the grid; a rectangle outside it covers none.
CellRange CellsOf(const ColliderGrid& grid, Rectangle box)
{
    const auto toCell = [&grid](float coordinate, float origin, std::int32_t count) {
        const double cell = std::floor((double(coordinate) - double(origin)) / double(grid.cellSize));
        return std::int32_t(std::clamp(cell, -1.0, double(count)));
    };
    CellRange range{toCell(box.x, grid.origin.x, grid.columns), toCell(box.y, grid.origin.y, grid.rows),
                    toCell(box.x + box.width, grid.origin.x, grid.columns),
                    toCell(box.y + box.height, grid.origin.y, grid.rows)};
    range.left = std::max(range.left, 0);
    range.top = std::max(range.top, 0);
    range.right = std::min(range.right, grid.columns - 1);
    range.bottom = std::min(range.bottom, grid.rows - 1);
    return range;
}

std::int64_t CellsIn(const CellRange& range)
{
    if (range.right < range.left || range.bottom < range.top) return 0;
    return std::int64_t(range.right - range.left + 1) * std::int64_t(range.bottom - range.top + 1);
}

// Calls fn(cell index) for each cell of the range.
template <typename Fn> void ForEachCell(const ColliderGrid& grid, const CellRange& range, Fn&& fn)
{
    for (std::int32_t row = range.top; row <= range.bottom; ++row)
        for (std::int32_t column = range.left; column <= range.right; ++column)
            fn(std::size_t(row) * std::size_t(grid.columns) + std::size_t(column));
}

// The smallest power-of-two multiple of the preferred size that keeps the cell count within budget; no columns
// when no listed entity has a collider box.
ColliderGrid EmptyGridOver(const ecs::Registry& registry, const std::vector<ecs::Entity>& colliders)
{
    std::size_t count = 0;
    Rectangle extent{};
    ForEachColliderBox(registry, colliders, [&](ecs::Entity, const Rectangle& box) {
        if (count++ == 0) extent = box;
        const float right = std::max(extent.x + extent.width, box.x + box.width);
        const float bottom = std::max(extent.y + extent.height, box.y + box.height);
        extent.x = std::min(extent.x, box.x);
        extent.y = std::min(extent.y, box.y);
        extent.width = right - extent.x;
        extent.height = bottom - extent.y;
    });
    if (count == 0) return {};
    const std::int64_t budget = std::max(kMinCellBudget, kCellsPerColliderBudget * std::int64_t(count));
    ColliderGrid grid;
    grid.origin = {extent.x, extent.y};
    grid.cellSize = kPreferredCellSize;
    while (CellCount(extent, grid.cellSize) > budget) grid.cellSize *= 2.0f;
    grid.columns = std::int32_t(std::ceil(double(extent.width) / grid.cellSize)) + 1;
    grid.rows = std::int32_t(std::ceil(double(extent.height) / grid.cellSize)) + 1;
    return grid;
}

} // namespace

ColliderGrid BuildColliderGrid(const ecs::Registry& registry, const std::vector<ecs::Entity>& colliders)
{
    ColliderGrid grid = EmptyGridOver(registry, colliders);
    if (grid.columns == 0) return grid;
    const std::size_t cellCount = std::size_t(grid.columns) * std::size_t(grid.rows);
    // Counted per cell, summed into where each cell's list starts, then used as each cell's fill position: once
    // filled, entry c holds where cell c + 1 starts, so one shift gives the starts.
    std::vector<std::uint32_t> next(cellCount + 1, 0);
    ForEachColliderBox(registry, colliders, [&](ecs::Entity, const Rectangle& box) {
        const CellRange range = CellsOf(grid, box);
        if (CellsIn(range) > kMaxCellsPerCollider) return;
        ForEachCell(grid, range, [&next](std::size_t cell) { ++next[cell + 1]; });
    });
    for (std::size_t cell = 0; cell < cellCount; ++cell) next[cell + 1] += next[cell];
    grid.entities.resize(next.back());
    ForEachColliderBox(registry, colliders, [&](ecs::Entity entity, const Rectangle& box) {
        const CellRange range = CellsOf(grid, box);
        if (CellsIn(range) > kMaxCellsPerCollider)
        {
            grid.large.push_back(entity);
            return;
        }
        ForEachCell(grid, range, [&](std::size_t cell) { grid.entities[next[cell]++] = entity; });
    });
    next.pop_back();
    next.insert(next.begin(), 0);
    grid.cellStarts = std::move(next);
    return grid;
}

void FindCollidersNear(const ColliderGrid& grid, Rectangle worldBox, std::vector<ecs::Entity>& found)
{
    const std::size_t first = found.size();
    found.insert(found.end(), grid.large.begin(), grid.large.end());
    if (grid.columns > 0)
    {
        ForEachCell(grid, CellsOf(grid, worldBox), [&](std::size_t cell) {
            found.insert(found.end(), grid.entities.begin() + std::ptrdiff_t(grid.cellStarts[cell]),
                         grid.entities.begin() + std::ptrdiff_t(grid.cellStarts[cell + 1]));
        });
    }
    std::sort(found.begin() + std::ptrdiff_t(first), found.end());
    found.erase(std::unique(found.begin() + std::ptrdiff_t(first), found.end()), found.end());
}
