// saved_file.cpp (web): the page (web/index.html) downloads the saved file and then drops it from its memory.
#include "platform/saved_file.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, TellPageFileSaved, (const char* path), {
    if (Module['onFileSaved']) Module['onFileSaved'](UTF8ToString(path));
});
// clang-format on

void HandSavedFileToPlayer(const char* path)
{
    TellPageFileSaved(path);
}
