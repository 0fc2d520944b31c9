// map_paths.cpp: path normalisation on std::filesystem.
#include "tiled/map_paths.h"

#include <filesystem>

namespace tiled
{

std::string NormalizePath(const std::string& path)
{
    // Empty stands for "no path" and is returned as is, not resolved.
    if (path.empty()) return {};
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path));
    // weakly_canonical resolves the part of the path that exists and normalises the rest
    // lexically, so a file that does not exist yet still gets one form. generic_string gives '/'
    // separators.
    return std::filesystem::weakly_canonical(absolute).generic_string();
}

std::string ResolvePath(const std::string& base, const std::string& path)
{
    if (path.empty()) return {};
    const std::filesystem::path relative(path);
    // An absolute reference ignores base.
    if (relative.is_absolute()) return NormalizePath(path);
    // An empty base means the current working directory.
    const std::filesystem::path folder = base.empty() ? std::filesystem::current_path() : std::filesystem::path(base);
    return NormalizePath((folder / relative).string());
}

std::string ParentFolder(const std::string& normalisedFile)
{
    // Example: "/maps/town/a.tmx" gives "/maps/town".
    return std::filesystem::path(normalisedFile).parent_path().generic_string();
}

} // namespace tiled
