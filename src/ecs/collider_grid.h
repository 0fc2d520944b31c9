// collider_grid.h: a uniform grid over many static colliders, so code that needs only those near a rectangle (the
// collider outlines in view) never walks them all. Built once from the colliders' boxes; it does not follow moves.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

#include <cstdint>
#include <vector>

struct ColliderGrid
{
    Vector2 origin{0.0f, 0.0f};          // world units: the top-left corner of cell (0, 0)
    float cellSize = 1.0f;               // world units
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<std::uint32_t> cellStarts; // per cell, where its colliders start in `entities`; one more at the end
    std::vector<ecs::Entity> entities;     // each cell's colliders: every one whose box overlaps the cell
    std::vector<ecs::Entity> large;        // colliders spanning too many cells to list in each
};

// Indexes the listed entities that have a transform, bounds and a box collider; the others are left out.
ColliderGrid BuildColliderGrid(const ecs::Registry& registry, const std::vector<ecs::Entity>& colliders);

// Appends each indexed collider whose cells overlap the world rectangle (a superset of those whose box does), once.
void FindCollidersNear(const ColliderGrid& grid, Rectangle worldBox, std::vector<ecs::Entity>& found);
