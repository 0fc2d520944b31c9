// inotify.cpp (web): a browser's file system sends no change notices. Emscripten declares inotify but does not
// provide it; these say it is not there, so FileWatcher polls modification times instead (file_watcher.h).
#include <cerrno>
#include <sys/inotify.h>

extern "C"
{

int inotify_init1(int)
{
    errno = ENOSYS;
    return -1;
}

int inotify_add_watch(int, const char*, uint32_t)
{
    errno = EBADF;
    return -1;
}

int inotify_rm_watch(int, int)
{
    errno = EBADF;
    return -1;
}

} // extern "C"
