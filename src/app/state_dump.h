// state_dump.h: the game's state as JSON, written at exit for automated runs (--dump-state).
// Sections whose subsystem is absent (no player, no map) are null.
#pragma once

#include "app/live_reload.h"
#include "ecs/components.h"
#include "ecs/registry.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tiled
{
class MapRuntime;
}

// Layer, tileset, tile and object totals of a loaded map; group children count in the totals.
struct MapCounts
{
    int layers = 0;       // top-level layers
    int layersTotal = 0;  // every layer, group children included
    int tilesets = 0;
    long long tiles = 0;  // non-empty cells of every tile layer and chunk
    long long objects = 0;
};

MapCounts CountMap(const tiled::MapRuntime& map);

struct GameStateSnapshot
{
    int frames = 0;
    const ecs::Registry* registry = nullptr;
    ecs::Entity player = ecs::null;
    ecs::Entity mapEntity = ecs::null;
    const tiled::MapRuntime* map = nullptr;
    bool audioInitialized = false;
    std::string currentTrack;
    bool guiFontLoaded = false;
    ReloadCounts reloads;
    std::string notice; // the live-reload notice; empty when none is shown
    Camera2D camera;    // the last frame's
    const std::deque<TriggerEvent>* events = nullptr; // oldest first; null for none
    std::string worldPath;               // the world file played; empty without one
    std::vector<std::string> loadedMaps; // file names of the maps loaded now
};

nlohmann::ordered_json BuildStateDump(const GameStateSnapshot& snapshot);
