// mapped_file.h: a whole file's bytes to read in place. Mapped into memory where the system can, so a large file
// costs neither a copy nor zeroed memory first; read into memory where it cannot (the browser's file system).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class MappedFile
{
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;

    // The file's bytes from now on; false, and nothing held, when it cannot be opened or read. An empty file holds
    // no bytes.
    bool Open(const std::string& path);
    std::string_view Bytes() const
    {
        return {data, size};
    }

  private:
    const char* data = nullptr;
    std::size_t size = 0;
    bool mapped = false;
    std::unique_ptr<char[]> copy; // where the file could not be mapped
};
