// map_paths.h: the path forms of a loaded map: absolute, weakly canonical, forward slashes, or empty for "none".
// Shared by the TMX reader (map, tileset, template and image references) and the importer.
#pragma once

#include <string>

namespace tiled
{

// Empty stays empty; anything else becomes the absolute weakly canonical form with '/' separators.
std::string NormalizePath(const std::string& path);
// Empty path -> empty; a relative path is joined below base (the current directory when base is empty).
std::string ResolvePath(const std::string& base, const std::string& path);
// The folder of a normalised file path, which relative references inside that file resolve against.
std::string ParentFolder(const std::string& normalisedFile);

} // namespace tiled
