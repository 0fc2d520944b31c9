// file_system.cpp: questions about files on disk.
#include "platform/core.h"

#include <unistd.h>

bool FileExists(const char* fileName)
{
    return fileName != nullptr && access(fileName, F_OK) == 0;
}
