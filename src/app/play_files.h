// play_files.h: which file a map or a world still lacks to be played, doors followed: a world's maps, each map's
// tilesets, templates, images and living objects' sheets with their images, the maps its doors lead to, their music.
// The browser page fetches them one at a time until none is missing; the desktop reads them where they lie.
#pragma once

#include <cstddef>
#include <string>

// Maps followed at most, so a game of many maps linked by doors is fetched in bounded time.
inline constexpr std::size_t kMaxFollowedMaps = 256;

// The first missing file, in the order a player could need it (the world's maps in its order, then each map's own
// files, then its living objects' sheets and their images, then its doors' maps; the maps' "music" after them all);
// empty when none is missing or when a file is broken for another reason (loading it reports that). Patterns of a world
// are matched against what its folder holds, so they add no missing file.
std::string FindMissingPlayFile(const std::string& path);
