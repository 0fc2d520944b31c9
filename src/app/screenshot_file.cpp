// screenshot_file.cpp: names, saves and reports a developer's screenshot.
#include "app/screenshot_file.h"

#include "app/output_files.h"
#include "platform/saved_file.h"

#include <cstdio>
#include <system_error>

namespace
{

constexpr int kMaxSameSecondShots = 1000; // past this many in one second the last name is reused

std::string BaseName(const std::tm& when)
{
    char stamp[32];
    // strftime returns 0 when the stamp does not fit, and the name then carries no time.
    if (std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &when) == 0) return "gloamreach";
    return std::string("gloamreach-") + stamp;
}

} // namespace

std::filesystem::path ScreenshotPath(const std::filesystem::path& folder, const std::tm& when)
{
    const std::filesystem::path directory = folder / "screenshots";
    const std::string base = BaseName(when);
    std::filesystem::path path = directory / (base + ".png");
    // Names are tried in turn. With base.png and base-2.png present, the shot gets base-3.png.
    for (int copy = 2; copy <= kMaxSameSecondShots && std::filesystem::exists(path); ++copy)
        path = directory / (base + "-" + std::to_string(copy) + ".png");
    return path;
}

bool SaveDeveloperScreenshot(const std::filesystem::path& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so no shared static buffer is involved.
    localtime_r(&now, &local);
    const std::filesystem::path path = ScreenshotPath(folder, local);
    std::error_code error;
    // The screenshots folder may not exist yet. A failure to create it is reported with the path
    // the shot was meant for.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
    {
        std::fprintf(stderr, "gloamreach: cannot save screenshot: %s: %s\n", path.string().c_str(),
                     error.message().c_str());
        return false;
    }
    if (!SaveScreenshot(path.string())) return false;
    std::printf("Screenshot saved: %s\n", path.string().c_str());
    // Flushing makes the saved path show at once, even when standard output is piped.
    std::fflush(stdout);
    HandSavedFileToPlayer(path.string().c_str());
    return true;
}
