// map_render_command.h: --render-map: a whole map drawn by the game's own renderer into a PNG, with no window, no
// player and no overlay. Previews for map authors, and a picture tests can hold against the editor's.
#pragma once

#include <string>

// Draws every visible layer and object of the map at zoom 1 on the game's white background into a PNG of the size
// and placement of the editor's exported picture (the map's cells, an infinite map's chunk bounds, as its orientation
// lays them out, widened by the layers' offsets), animated tiles at their first moment. Returns the
// exit code: 0 when written; 1 with the reason on standard error when the map cannot be loaded or drawn, or the
// picture cannot be written.
int RenderMapToPng(const std::string& mapPath, const std::string& outputPath);
