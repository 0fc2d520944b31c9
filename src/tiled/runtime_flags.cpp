// runtime_flags.cpp: derives the gameplay flags from custom properties (exact, case-sensitive names).
#include "tiled/runtime_flags.h"

#include "tiled/property_bag.h"

namespace tiled
{
namespace
{

// Either name set true makes a trigger; "trigger" set false does not cancel "is_trigger" set true,
// and a missing or non-Boolean property counts as false.
bool ReadTrigger(const PropertyBag& properties)
{
    return ReadBoolProperty(properties, "is_trigger", false) || ReadBoolProperty(properties, "trigger", false);
}

} // namespace

TileRuntimeFlags ReadTileRuntimeFlags(const PropertyBag& properties, bool hasCollisionObjects)
{
    TileRuntimeFlags flags;
    // Collision shapes make the tile collidable even when its "collidable" property says false.
    flags.collidable = hasCollisionObjects || ReadBoolProperty(properties, "collidable", false);
    flags.oneWay = ReadBoolProperty(properties, "one_way", false);
    flags.blocksVision = ReadBoolProperty(properties, "blocks_vision", false);
    flags.breakable = ReadBoolProperty(properties, "breakable", false);
    flags.trigger = ReadTrigger(properties);
    // Each float read falls back to the struct's own default, so a missing or mistyped "friction"
    // leaves 0; an Int property is converted, so 2 gives 2.0f.
    flags.friction = ReadFloatProperty(properties, "friction", flags.friction);
    flags.restitution = ReadFloatProperty(properties, "restitution", flags.restitution);
    flags.damage = ReadFloatProperty(properties, "damage", flags.damage);
    flags.slowMultiplier = ReadFloatProperty(properties, "slow_multiplier", flags.slowMultiplier);
    return flags;
}

LayerRuntimeFlags ReadLayerRuntimeFlags(const PropertyBag& properties)
{
    LayerRuntimeFlags flags;
    flags.collidable = ReadBoolProperty(properties, "collidable", false);
    flags.foreground = ReadBoolProperty(properties, "foreground", false);
    flags.trigger = ReadTrigger(properties);
    flags.sortingLayer = ReadIntProperty(properties, "sortingLayer", flags.sortingLayer);
    // Unlike the other booleans this defaults to true: a layer without "ysort" sorts its objects
    // with the sprites.
    flags.ySorted = ReadBoolProperty(properties, "ysort", true);
    return flags;
}

ObjectRuntimeFlags ReadObjectRuntimeFlags(const PropertyBag& properties)
{
    ObjectRuntimeFlags flags;
    flags.collidable = ReadBoolProperty(properties, "collidable", false);
    flags.trigger = ReadTrigger(properties);
    flags.spawn = ReadBoolProperty(properties, "spawn", false);
    const std::string* sheet = FindStringProperty(properties, "sheet");
    // Needs a String or File "sheet" that is not empty; an empty one leaves the object not alive.
    flags.alive = sheet != nullptr && !sheet->empty();
    // Only an Int property counts; a Float "sortingLayer" is ignored and 0 stays.
    flags.sortingLayer = ReadIntProperty(properties, "sortingLayer", flags.sortingLayer);
    return flags;
}

} // namespace tiled
