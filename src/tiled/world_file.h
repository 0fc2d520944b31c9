// world_file.h: reads a Tiled world (.world, JSON): the maps it lists at their places, and the maps of its folder that
// its patterns match, placed by the numbers in their names. Pure reading: nothing is loaded but the world file and
// its folder's listing.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tiled
{

// Refused beyond these: a world file larger than this many bytes, or listing or matching more maps.
inline constexpr std::size_t kMaxWorldFileBytes = 64u << 20;
inline constexpr std::size_t kMaxWorldMaps = 1000000;

struct WorldMap
{
    std::string path;   // absolute normalised path of the map file
    Rectangle bounds{}; // world pixels: the map picture's top-left corner, and its size where the world gives one
                        // (0 when it does not: the map's own size then counts)
};

struct WorldFile
{
    std::string path;           // absolute normalised path of the world file
    std::vector<WorldMap> maps; // listed maps first, in file order, then pattern matches sorted by file name
};

class WorldFileError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Whether the path names a world file (".world").
bool IsWorldFilePath(const std::string& path);

// Reads the world file. Throws WorldFileError "<file>: <reason>" for a missing or unreadable file, JSON that does not
// parse, members of the wrong type, a bad regular expression, or more maps than kMaxWorldMaps. A map listed twice
// is kept once, at its first place.
WorldFile ReadWorldFile(const std::string& path);

} // namespace tiled
