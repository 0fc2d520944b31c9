// dropped_files.cpp: files dropped onto the window, gathered by PollInputEvents and handed over as raylib does.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <cstring>

using namespace platform_detail;

namespace platform_detail
{

void AddDroppedFile(InputState& input, const char* path)
{
    // Null and empty paths are skipped, so every stored path has at least one character.
    if (path != nullptr && *path != '\0') input.droppedFiles.emplace_back(path);
}

} // namespace platform_detail

bool IsFileDropped()
{
    return !GetContext().input.droppedFiles.empty();
}

FilePathList LoadDroppedFiles()
{
    std::vector<std::string>& dropped = GetContext().input.droppedFiles;
    FilePathList list;
    // With nothing dropped, the list is returned as default-constructed and no array is allocated.
    if (dropped.empty()) return list;
    list.capacity = static_cast<unsigned int>(dropped.size());
    list.count = list.capacity;
    // Each path gets its own new[] buffer that includes the terminating zero, and
    // UnloadDroppedFiles frees them all with delete[].
    list.paths = new char*[dropped.size()];
    for (std::size_t i = 0; i < dropped.size(); ++i)
    {
        list.paths[i] = new char[dropped[i].size() + 1];
        std::memcpy(list.paths[i], dropped[i].c_str(), dropped[i].size() + 1);
    }
    // Clearing hands each drop over only once, so a second call before another drop returns an
    // empty list.
    dropped.clear();
    return list;
}

void UnloadDroppedFiles(FilePathList files)
{
    for (unsigned int i = 0; i < files.count; ++i) delete[] files.paths[i];
    delete[] files.paths;
}
