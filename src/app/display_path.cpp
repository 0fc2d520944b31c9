// display_path.cpp: the home folder as "~" and paths shortened in their middle.
#include "app/display_path.h"

#include <cstdlib>
#include <vector>

namespace
{

std::vector<std::string> SplitFolders(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start))
    {
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

} // namespace

std::string HomeRelativePath(const std::string& path)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return path;
    std::string prefix = home;
    if (prefix.back() != '/') prefix += '/';
    return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

std::string ShortenPathToWidth(const std::string& path, float width,
                               const std::function<float(std::string_view)>& measure)
{
    if (measure(path) <= width) return path;
    const std::vector<std::string> parts = SplitFolders(path);
    if (parts.size() < 3) return path; // nothing between the first folder and the name to leave out
    // Keep the most folders that fit: the file's nearest folders say the most about it.
    std::string tail = parts.back();
    std::string best = ".../" + tail;
    for (std::size_t kept = parts.size() - 1; kept-- > 1;)
    {
        const std::string candidate = parts.front() + "/.../" + tail;
        if (measure(candidate) > width) break;
        best = candidate;
        tail = parts[kept] + "/" + tail;
    }
    return best;
}
