// collider_grid_test.cpp: which colliders a rectangle query hands out: those near it, each once, huge ones always.
#include "ecs/collider_grid.h"
#include "ecs/components.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The fixture keeps a registry and the list of entities later handed to BuildColliderGrid. That
// list can include entities that are not colliders.
class ColliderGridTest : public ::testing::Test
{
  protected:
    // The transform position is the box's centre and BoundsComponent holds its full size. With
    // size s, the box spans centre - s/2 to centre + s/2 on each axis.
    ecs::Entity AddBox(Vector2 centre, Vector2 size)
    {
        const ecs::Entity entity = registry.create();
        registry.emplace<TransformComponent>(entity).position = centre;
        registry.emplace<BoundsComponent>(entity).size = size;
        registry.emplace<BoxColliderComponent>(entity);
        colliders.push_back(entity);
        return entity;
    }

    std::vector<ecs::Entity> Near(const ColliderGrid& grid, Rectangle worldBox)
    {
        std::vector<ecs::Entity> found;
        FindCollidersNear(grid, worldBox, found);
        return found;
    }

    // Counting for exactly one match means a duplicate in the result also fails the check. This is
    // how the tests check that each collider is handed out once.
    static bool Holds(const std::vector<ecs::Entity>& found, ecs::Entity entity)
    {
        return std::count(found.begin(), found.end(), entity) == 1;
    }

    ecs::Registry registry;
    std::vector<ecs::Entity> colliders;
};

TEST_F(ColliderGridTest, HandsOutTheCollidersNearARectangleEachOnce)
{
    std::vector<ecs::Entity> rowOfSmall;
    // Box i covers x from i to i + 1 and y from 0 to 1, giving a row 400 long.
    for (int i = 0; i < 400; ++i) rowOfSmall.push_back(AddBox({0.5f + float(i), 0.5f}, {1.0f, 1.0f}));
    // The wide box covers x 180..220 and y 2.5..3.5.
    const ecs::Entity wide = AddBox({200.0f, 3.0f}, {40.0f, 1.0f});     // spans several cells
    // The huge box covers 0..400 on both axes.
    const ecs::Entity huge = AddBox({200.0f, 200.0f}, {400.0f, 400.0f}); // too many cells to list in each
    const ecs::Entity bodiless = registry.create();                      // not a collider: left out
    registry.emplace<TransformComponent>(bodiless);
    colliders.push_back(bodiless);
    const ColliderGrid grid = BuildColliderGrid(registry, colliders);

    struct Case
    {
        const char* name;
        Rectangle query;
        std::vector<ecs::Entity> wanted;
        std::vector<ecs::Entity> unwanted;
    };
    // The second case wants rowOfSmall[218] even though its y range 0..1 misses the query's 2..3.
    // Results therefore come from the grid's neighbourhood of the query, not from an exact overlap
    // test. The last case wants huge even 5000 units away.
    const Case cases[] = {
        {"the start of the row", {0.0f, 0.0f, 2.0f, 1.0f}, {rowOfSmall[0], rowOfSmall[1], huge}, {rowOfSmall[300], wide}},
        {"the wide box's right end", {218.0f, 2.0f, 1.0f, 1.0f}, {wide, rowOfSmall[218], huge}, {rowOfSmall[100]}},
        {"outside every box but the huge one", {300.0f, 300.0f, 5.0f, 5.0f}, {huge}, {rowOfSmall[300], wide}},
        {"far outside the grid", {5000.0f, 5000.0f, 5.0f, 5.0f}, {huge}, {rowOfSmall[399]}},
    };
    for (const Case& c : cases)
    {
        const std::vector<ecs::Entity> found = Near(grid, c.query);
        for (const ecs::Entity entity : c.wanted) EXPECT_TRUE(Holds(found, entity)) << c.name;
        for (const ecs::Entity entity : c.unwanted) EXPECT_FALSE(Holds(found, entity)) << c.name;
        EXPECT_FALSE(Holds(found, bodiless)) << c.name;
        // With 400 small boxes in the grid, fewer than 100 results shows that a query does not
        // hand out the whole row.
        EXPECT_LT(found.size(), 100u) << c.name << ": only the neighbourhood";
    }
    // The query covers everything: 400 small boxes, the wide one and the huge one make 402. The
    // bodiless entity is not counted.
    EXPECT_EQ(Near(grid, {-10.0f, -10.0f, 1000.0f, 1000.0f}).size(), 402u) << "all, once each";
}

TEST_F(ColliderGridTest, AnEmptyGridFindsNothing)
{
    // Both a default ColliderGrid and one built from an empty list must answer with nothing.
    EXPECT_TRUE(Near(ColliderGrid{}, {0.0f, 0.0f, 10.0f, 10.0f}).empty());
    EXPECT_TRUE(Near(BuildColliderGrid(registry, colliders), {0.0f, 0.0f, 10.0f, 10.0f}).empty());
}

TEST_F(ColliderGridTest, FarApartCollidersKeepTheGridSmall)
{
    const ecs::Entity near = AddBox({0.0f, 0.0f}, {1.0f, 1.0f});
    const ecs::Entity far = AddBox({1.0e6f, 1.0e6f}, {1.0f, 1.0f});
    const ColliderGrid grid = BuildColliderGrid(registry, colliders);
    // The colliders lie 1e6 apart, yet the cell count stays at most 1024, so the grid widens its
    // cells rather than multiplying them. Both far corners must still be found.
    EXPECT_LE(std::int64_t(grid.columns) * grid.rows, 1024);
    EXPECT_TRUE(Holds(Near(grid, {-1.0f, -1.0f, 2.0f, 2.0f}), near));
    EXPECT_TRUE(Holds(Near(grid, {1.0e6f - 1.0f, 1.0e6f - 1.0f, 2.0f, 2.0f}), far));
}

} // namespace
