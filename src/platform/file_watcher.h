// file_watcher.h: tells which of a set of files changed on disk, once each save has settled.
// Uses inotify on the files' folders where it can, else compares modification times four times a second.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum class FileWatchMethod
{
    Notify, // inotify on the watched files' folders; polls when inotify cannot start
    Poll,   // stat every file at most four times a second
};

struct FileWatcherState; // the operating system's side, private to the platform

class FileWatcher
{
  public:
    // A file is reported once no change has touched it for settleSeconds, so one editor save (however many writes,
    // renames or deletions it takes) gives one report.
    explicit FileWatcher(FileWatchMethod method = FileWatchMethod::Notify, double settleSeconds = 0.1);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Replaces the watched set. Paths are compared after making them absolute and canonical, so any spelling of a
    // file works; files that do not exist yet are watched too and reported when they appear.
    void Watch(const std::vector<std::string>& files);

    // The watched files (as given to Watch) whose changes have settled by `nowSeconds`, a monotonic clock reading;
    // each settled change is reported once. A deleted file is reported like a changed one.
    std::vector<std::string> TakeChanges(double nowSeconds);

    // True when inotify serves this watcher; false when it polls modification times.
    bool UsesNotify() const;

  private:
    std::unique_ptr<FileWatcherState> state;
};
