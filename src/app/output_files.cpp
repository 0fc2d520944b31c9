// output_files.cpp: probing output paths for writing without changing what is there, and the final writes.
#include "app/output_files.h"

#include "platform/core.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

// Opening for appending creates a missing file and leaves an existing one as it is; a file made only for the
// probe is removed again.
std::string ProblemWriting(const std::string& path)
{
    // The error_code overloads keep a failed query from throwing. Existence is noted before
    // opening, so only a file this probe created is removed afterwards.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return path + " is a folder, not a file";
    const bool existed = std::filesystem::exists(path, error);
    // Append mode never truncates, so an existing file's contents survive the probe.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
    std::fclose(file);
    if (!existed) std::filesystem::remove(path, error);
    return {};
}

} // namespace

std::string ProblemWritingImage(const std::string& path)
{
    // Write access is checked before the type, so a folder or unwritable path reports that even
    // with a wrong extension.
    if (const std::string problem = ProblemWriting(path); !problem.empty()) return problem;
    if (!IsImageExportSupported(path.c_str()))
        return path + ": cannot write that image type (use .png, .jpg, .jpeg or .bmp)";
    return {};
}

std::string CheckOutputFiles(const LaunchOptions& options)
{
    // The order is screenshot, state dump, profile, and the first problem wins. An option left
    // empty is not checked.
    if (!options.screenshotPath.empty())
        if (const std::string problem = ProblemWritingImage(options.screenshotPath); !problem.empty())
            return "--screenshot " + problem;
    if (!options.dumpStatePath.empty())
        if (const std::string problem = ProblemWriting(options.dumpStatePath); !problem.empty())
            return "--dump-state " + problem;
    if (!options.profilePath.empty())
        if (const std::string problem = ProblemWriting(options.profilePath); !problem.empty())
            return "--profile " + problem;
    return {};
}

bool SaveScreenshot(const std::string& path)
{
    const Image image = LoadImageFromScreen();
    // A capture with no pixel data counts as a failure without trying the export. The image is
    // unloaded either way.
    const bool saved = image.data != nullptr && ExportImage(image, path.c_str());
    UnloadImage(image);
    if (!saved) std::fprintf(stderr, "gloamreach: cannot write the screenshot %s\n", path.c_str());
    return saved;
}

bool WriteOutputFile(const std::string& path, const std::string& text, const char* what)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    // The stream is tested after close, so a failure to open, to write or to flush all end up
    // here.
    if (file) return true;
    std::fprintf(stderr, "gloamreach: cannot write the %s %s\n", what, path.c_str());
    return false;
}
