// mapped_file.cpp: mmap on POSIX systems; Emscripten's file system lives in memory already, so there the file is
// read as any other.
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

#include <utility>

MappedFile::~MappedFile()
{
#if !defined(__EMSCRIPTEN__)
    if (mapped) munmap(const_cast<char*>(data), size);
#endif
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)),
      mapped(std::exchange(other.mapped, false)), copy(std::move(other.copy))
{
}

bool MappedFile::Open(const std::string& path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat status{};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
    {
        close(file);
        return false;
    }
    const auto bytes = static_cast<std::size_t>(status.st_size);
    if (bytes == 0)
    {
        close(file);
        return true;
    }
#if !defined(__EMSCRIPTEN__)
    // Populated up front: one call maps every page the reader is about to walk through.
    void* address = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
    if (address != MAP_FAILED)
    {
        close(file);
        data = static_cast<const char*>(address);
        size = bytes;
        mapped = true;
        return true;
    }
#endif
    copy.reset(new char[bytes]); // left unset: the read fills it
    std::size_t done = 0;
    while (done < bytes)
    {
        const ssize_t got = read(file, copy.get() + done, bytes - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    close(file);
    if (done != bytes)
    {
        copy.reset();
        return false;
    }
    data = copy.get();
    size = bytes;
    return true;
}
