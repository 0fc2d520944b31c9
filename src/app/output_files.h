// output_files.h: the files a run writes at its end (screenshot, state dump). They are checked before the first
// frame, so a long run does not fail at its end, and a write that still fails is reported to the caller.
#pragma once

#include "app/command_line.h"

#include <string>

// Why the requested output files cannot be written ("--screenshot: cannot write ...: reason"), or empty.
std::string CheckOutputFiles(const LaunchOptions& options);

// Why an image cannot be written to `path` (a type other than PNG, JPEG or BMP, or no write access), or empty.
std::string ProblemWritingImage(const std::string& path);

// Saves the frame just drawn in the type its extension names; false (with the reason on standard error) when it cannot.
bool SaveScreenshot(const std::string& path);

// Writes `text` to the file; false (with the reason on standard error) when it cannot.
bool WriteOutputFile(const std::string& path, const std::string& text, const char* what);
