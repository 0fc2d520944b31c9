// map_entities.h: a map's objects that come alive. Each object with a string property "sheet" (an Aseprite JSON
// export, relative to its map) becomes an animated sprite at the object's place, made when the map loads and gone
// when it unloads or reloads; the map entity's TilemapComponent lists them.
#pragma once

#include "ecs/registry.h"

#include <string>
#include <vector>

class ResourceManager;
class World;

// Destroys the entities the map entity's map made for its objects, then makes one for each object with a "sheet"
// in its visible layers, placed relative to the map entity's position. Each plays the tag named by the object's
// "animation" (else the sheet's first) looping, sorted with the other sprites by its bottom edge; its sprite fills
// the object's area (a point object stands on its point at the frame's own size). An object whose sheet does not
// load is left out; the returned lines say why ("<sheet>: <reason>"), one per such object.
std::vector<std::string> RebuildMapEntities(World& world, ecs::Entity mapEntity, ResourceManager& resources);

// Reads again the sheets (and their images) that `changedFiles` name, for every object entity playing one; the
// clip keeps playing from its first frame. Throws the loader's error for a sheet that does not load, leaving the
// entities playing that sheet as they were. Returns whether any entity plays one of the files.
bool ReloadObjectSheets(ecs::Registry& registry, ResourceManager& resources,
                        const std::vector<std::string>& changedFiles);

// The sheet and image files the object entities play, for live reload to watch.
std::vector<std::string> ObjectSheetFiles(const ecs::Registry& registry);
