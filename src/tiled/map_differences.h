// map_differences.h: what of a loaded map the game does not draw as the editor does, so that no difference is
// silent: the importer names it all in one line on standard error. Differences by design (objects sorted with the
// sprites, shape outlines) are the README's, not this list's.
#pragma once

#include "tiled/map_runtime.h"

#include <string>
#include <vector>

namespace tiled
{

// Short phrases, each naming one feature of this map, in a fixed order; empty when the game draws it all.
std::vector<std::string> ListDrawingDifferences(const MapRuntime& map);

// "<map path>: differs from the editor: <phrase>; <phrase>", or empty when the list is.
std::string DescribeDrawingDifferences(const MapRuntime& map);

} // namespace tiled
