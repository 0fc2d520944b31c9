// one_way_contacts.cpp: each fixture's extent along the normal, from its polygon's corners (its bounding box for
// other shapes).
#include "ecs/one_way_contacts.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <limits>

namespace
{

// Touching shapes rest a slop or two apart, and a step's contact can start a little inside; beyond that a body is
// inside the collider, on its way through.
constexpr float kHeldSlack = 3.0f * b2_linearSlop;

struct Extent
{
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
};

void Include(Extent& extent, float value)
{
    extent.low = std::min(extent.low, value);
    extent.high = std::max(extent.high, value);
}

Extent ExtentAlong(const b2Fixture& fixture, b2Vec2 axis)
{
    Extent extent;
    const b2Transform& pose = fixture.GetBody()->GetTransform();
    if (fixture.GetType() == b2Shape::e_polygon)
    {
        const auto& polygon = *static_cast<const b2PolygonShape*>(fixture.GetShape());
        for (int i = 0; i < polygon.m_count; ++i) Include(extent, b2Dot(b2Mul(pose, polygon.m_vertices[i]), axis));
        return extent;
    }
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, pose, 0);
    for (const b2Vec2 corner : {box.lowerBound, box.upperBound, b2Vec2(box.lowerBound.x, box.upperBound.y),
                                b2Vec2(box.upperBound.x, box.lowerBound.y)})
        Include(extent, b2Dot(corner, axis));
    return extent;
}

} // namespace

bool OneWayHolds(const b2Fixture& oneWay, Vector2 normal, const b2Fixture& other)
{
    const b2Vec2 axis{normal.x, normal.y};
    return ExtentAlong(other, axis).low >= ExtentAlong(oneWay, axis).high - kHeldSlack;
}
