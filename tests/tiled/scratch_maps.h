// scratch_maps.h: a private temporary copy of tests/data/tiled where a test writes its own small maps, and a
// helper that reads a map while capturing what the reader prints to standard error.
#pragma once

#include "tiled/map_paths.h"
#include "tiled/tmx_reader.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

class ScratchMaps
{
  public:
    ScratchMaps()
    {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("gloamreach_tiled_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::copy(std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "tiled", folder,
                              std::filesystem::copy_options::recursive);
    }
    ~ScratchMaps()
    {
        std::filesystem::remove_all(folder);
    }
    ScratchMaps(const ScratchMaps&) = delete;
    ScratchMaps& operator=(const ScratchMaps&) = delete;

    // Writes text to name (relative to the scratch folder) and returns the file's normalised path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return Path(name);
    }
    std::string Path(const std::string& name) const
    {
        return tiled::NormalizePath((folder / name).string());
    }

  private:
    std::filesystem::path folder;
};

struct ReadOutcome
{
    std::shared_ptr<tiled::MapRuntime> map;
    std::string errors; // what the reader printed to standard error
};

inline ReadOutcome ReadCapturingErrors(const std::string& path, const tiled::TmxReadLimits& limits = {})
{
    testing::internal::CaptureStderr();
    ReadOutcome outcome;
    outcome.map = tiled::ReadTmxMap(path, limits);
    outcome.errors = testing::internal::GetCapturedStderr();
    return outcome;
}

// An orthogonal map of width x height 16-pixel cells around the given tilesets and layers.
inline std::string MapXml(const std::string& body, int width = 4, int height = 3,
                          const std::string& extraAttributes = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"16\" tileheight=\"16\" " +
           extraAttributes + ">\n" + body + "\n</map>\n";
}
