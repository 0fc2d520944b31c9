// tile_chunk_cache_test.cpp: the coverage mask a chunk's build finds overlapping tiles with, across its word borders.
#include "render/tile_chunk_cache.h"

#include <gtest/gtest.h>

TEST(CoverageMask, FindsTakenPixelsOnlyWhereRectanglesOverlap)
{
    CoverageMask mask;
    mask.Reset(130, 20);     // rows of three words
    mask.Take(60, 5, 70, 8); // across the first word border
    const struct
    {
        const char* name;
        int left, top, right, bottom;
        bool hits;
    } cases[] = {{"the same rectangle", 60, 5, 70, 8, true},
                 {"one pixel of it, in the second word", 69, 7, 70, 8, true},
                 {"touching its right edge", 70, 5, 80, 8, false},
                 {"touching its bottom edge", 60, 8, 70, 12, false},
                 {"around it", 0, 0, 130, 20, true},
                 {"elsewhere in the last word", 128, 0, 130, 20, false},
                 {"reaching outside the mask", -10, -10, 61, 6, true},
                 {"wholly outside the mask", 200, 0, 300, 20, false}};
    for (const auto& c : cases) EXPECT_EQ(mask.Hits(c.left, c.top, c.right, c.bottom), c.hits) << c.name;
    mask.Reset(130, 20);
    EXPECT_FALSE(mask.Hits(0, 0, 130, 20)) << "a reset mask is empty";
}
