// tileset_grid.h: a tileset's grid as its picture really holds it. The editor cuts tiles from the image file as it
// is, so a picture grown since the map was saved brings more columns and tiles than the file states.
#pragma once

#include "tiled/map_runtime.h"

#include <vector>

namespace tiled
{

// Gives each tileset cut from one image the columns and tile count of the image's real size (with its margin and
// spacing), and the gids of tiles the file did not count yet, up to the first gid of the next tileset. Image
// collections and tilesets whose picture holds no whole tile stay as read.
void FitTilesetsToTheirPictures(std::vector<TilesetData>& tilesets);

} // namespace tiled
