// runtime_flags.h: the gameplay flags that custom properties give tiles, layers and objects, and how they are read.
// The records live here; the map records that carry them are in map_runtime.h.
#pragma once

#include <cstdint>

namespace tiled
{

class PropertyBag;

struct TileRuntimeFlags
{
    bool collidable = false; // "collidable", or any collision object on the tile
    bool oneWay = false;
    bool blocksVision = false;
    bool breakable = false;
    bool trigger = false; // "is_trigger" or "trigger"
    float friction = 0.0f;
    float restitution = 0.0f;
    float damage = 0.0f;
    float slowMultiplier = 1.0f;
};

// A layer's own flags; how they combine down the layer tree is up to each reader.
struct LayerRuntimeFlags
{
    bool collidable = false;
    bool foreground = false;
    bool trigger = false; // "is_trigger" or "trigger"
    std::int32_t sortingLayer = 0;
    // "ysort": an object layer's objects sort with the sprites by bottom edge; false draws them as the editor does,
    // in its own order at the layer's place among the tile layers.
    bool ySorted = true;
};

struct ObjectRuntimeFlags
{
    bool collidable = false;
    bool trigger = false; // "is_trigger" or "trigger"
    bool spawn = false;
    bool alive = false; // a "sheet" names its animation: the game draws it as an entity, not as the object
    std::int32_t sortingLayer = 0;
};

// hasCollisionObjects: the tile has at least one collision shape, which alone makes it collidable.
TileRuntimeFlags ReadTileRuntimeFlags(const PropertyBag& properties, bool hasCollisionObjects);
LayerRuntimeFlags ReadLayerRuntimeFlags(const PropertyBag& properties);
ObjectRuntimeFlags ReadObjectRuntimeFlags(const PropertyBag& properties);

} // namespace tiled
