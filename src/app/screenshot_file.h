// screenshot_file.h: the developer's screenshots: screenshots/gloamreach-YYYYMMDD-HHMMSS.png under the working
// folder, named by the local time they were taken.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

// "screenshots/gloamreach-20260314-093005.png" for that moment; a second shot in the same second gets "-2" and so
// on, so none overwrites another.
std::filesystem::path ScreenshotPath(const std::filesystem::path& folder, const std::tm& when);
// Saves the frame drawn last and prints where it went (or, on standard error, why it did not), then hands it to
// the player (a browser downloads it); true when saved.
bool SaveDeveloperScreenshot(const std::filesystem::path& folder);
