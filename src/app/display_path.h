// display_path.h: a file's path as the overlay shows it: the home folder as "~", and, where the line is too narrow,
// folders left out of the middle ("~/.../maps/map.tmx") so that the file's own name always shows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// A path in the home folder ($HOME) reads as "~/...", as a shell shows it; any other path as it is.
std::string HomeRelativePath(const std::string& path);

// The path as it is when it fits `width`, else its first folder ("~", "" before a leading "/", or a relative first
// folder), then ".../", then as many of its last folders as fit before the file's name; ".../<name>" when not even
// one does. `measure` gives the width of a text.
std::string ShortenPathToWidth(const std::string& path, float width,
                               const std::function<float(std::string_view)>& measure);
