// file_watcher.cpp: the inotify and polling sides of FileWatcher and the settle timer they share.
// inotify watches folders, not files: a save that renames a temporary file over the old one, or deletes and
// re-creates it, leaves a file watch on a dead inode, while the folder sees every name come and go.
#include "platform/file_watcher.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{

constexpr double kPollInterval = 0.25; // seconds between two stat passes: at most four a second
constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// What a stat pass compares; any difference is a change.
struct FileStamp
{
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp ReadStamp(const std::string& path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0) return {};
    return {true, static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
            static_cast<std::uint64_t>(info.st_ino)};
}

// Which folder a path names now: a watch stays with the folder it was made on, wherever that folder goes.
struct FolderIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> ReadFolderIdentity(const std::string& path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::string CanonicalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : canonical.string();
}

} // namespace

struct WatchedFile
{
    std::string given;     // as the caller named it, which is what TakeChanges reports
    std::string canonical; // absolute, symlinks resolved
    std::string folder;
    FileStamp stamp;      // polling only
    bool pending = false; // changed, not yet reported
    double lastChange = 0.0;
};

struct FolderWatch
{
    int watch = -1;
    FolderIdentity identity; // of the folder the watch was made on
};

struct FileWatcherState
{
    double settleSeconds = 0.1;
    int notifyFd = -1;
    std::vector<WatchedFile> files;
    std::unordered_map<std::string, std::size_t> byPath; // canonical path -> index in files
    std::unordered_map<int, std::string> folderOfWatch;
    std::unordered_map<std::string, FolderWatch> watchOfFolder;
    std::size_t pendingCount = 0;
    double lastScan = -1.0e9;

    ~FileWatcherState()
    {
        if (notifyFd >= 0) close(notifyFd);
    }
};

namespace
{

void MarkChanged(FileWatcherState& state, WatchedFile& file, double now)
{
    if (!file.pending) ++state.pendingCount;
    file.pending = true;
    file.lastChange = now;
}

void MarkAllChanged(FileWatcherState& state, double now)
{
    for (WatchedFile& file : state.files) MarkChanged(state, file, now);
}

// Keeps one watch per folder of the watched set and drops the rest.
void SyncFolderWatches(FileWatcherState& state)
{
    std::unordered_map<std::string, FolderWatch> kept;
    for (const WatchedFile& file : state.files)
    {
        if (kept.contains(file.folder)) continue;
        const auto existing = state.watchOfFolder.find(file.folder);
        if (existing != state.watchOfFolder.end())
        {
            kept.emplace(file.folder, existing->second);
            continue;
        }
        // Read before the watch is made: should the folder be swapped in between, the two differ and the next check
        // makes the watch again, where the other order would keep a watch on the wrong folder unnoticed.
        const std::optional<FolderIdentity> identity = ReadFolderIdentity(file.folder);
        if (!identity) continue; // a missing folder: its files are reported as they are, never as changed
        const int watch = inotify_add_watch(state.notifyFd, file.folder.c_str(), kFolderEvents | IN_ONLYDIR);
        if (watch < 0) continue;
        kept.emplace(file.folder, FolderWatch{watch, *identity});
        state.folderOfWatch[watch] = file.folder;
    }
    for (const auto& [folder, watched] : state.watchOfFolder)
    {
        if (kept.contains(folder)) continue;
        inotify_rm_watch(state.notifyFd, watched.watch);
        state.folderOfWatch.erase(watched.watch);
    }
    state.watchOfFolder = std::move(kept);
}

// A folder moved or renamed away (`mv`, or a parent of it moved) takes its watch along, and a folder moved into its
// place is not watched at all: inotify says nothing of either. So each watched path is checked to still name the
// folder its watch was made on; where it does not, the watch goes and its files count as changed, to be compared by
// stamp until the folder is back and watched again.
void DropMovedFolders(FileWatcherState& state, double now)
{
    std::vector<std::string> moved;
    for (const auto& [folder, watched] : state.watchOfFolder)
        if (ReadFolderIdentity(folder) != watched.identity) moved.push_back(folder);
    for (const std::string& folder : moved)
    {
        const int watch = state.watchOfFolder[folder].watch;
        inotify_rm_watch(state.notifyFd, watch);
        state.folderOfWatch.erase(watch);
        state.watchOfFolder.erase(folder);
        for (WatchedFile& file : state.files)
            if (file.folder == folder) MarkChanged(state, file, now);
    }
}

void HandleEvent(FileWatcherState& state, const inotify_event& event, double now)
{
    if (event.mask & IN_Q_OVERFLOW)
    {
        MarkAllChanged(state, now); // events were lost: anything may have changed
        return;
    }
    if (event.mask & IN_IGNORED)
    {
        // The folder itself went away; its files now read as deleted.
        const auto found = state.folderOfWatch.find(event.wd);
        if (found == state.folderOfWatch.end()) return;
        for (WatchedFile& file : state.files)
            if (file.folder == found->second) MarkChanged(state, file, now);
        state.watchOfFolder.erase(found->second);
        state.folderOfWatch.erase(found);
        return;
    }
    if (event.len == 0) return;
    const auto folder = state.folderOfWatch.find(event.wd);
    if (folder == state.folderOfWatch.end()) return;
    const auto file = state.byPath.find(folder->second + "/" + event.name);
    if (file != state.byPath.end()) MarkChanged(state, state.files[file->second], now);
}

void DrainEvents(FileWatcherState& state, double now)
{
    alignas(inotify_event) std::array<char, 8192> buffer;
    for (;;)
    {
        const ssize_t length = read(state.notifyFd, buffer.data(), buffer.size());
        if (length <= 0) return; // EAGAIN: nothing more to read
        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            HandleEvent(state, *event, now);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// Files whose folder has no watch (missing when watched, or deleted or moved away since, as `git stash`, `mv` or a
// sync tool does) are compared by stamp, and their folder's watch is tried again at every pass, so a folder that
// comes back is watched again and its files are reported.
void PollUnwatchedFolders(FileWatcherState& state, double now)
{
    if (now - state.lastScan < kPollInterval) return;
    state.lastScan = now;
    DropMovedFolders(state, now);
    bool anyUnwatched = false;
    for (WatchedFile& file : state.files)
    {
        if (state.watchOfFolder.contains(file.folder)) continue;
        anyUnwatched = true;
        const FileStamp stamp = ReadStamp(file.canonical);
        if (stamp == file.stamp) continue;
        file.stamp = stamp;
        MarkChanged(state, file, now);
    }
    if (anyUnwatched) SyncFolderWatches(state);
}

void ScanStamps(FileWatcherState& state, double now)
{
    if (now - state.lastScan < kPollInterval) return;
    state.lastScan = now;
    for (WatchedFile& file : state.files)
    {
        const FileStamp stamp = ReadStamp(file.canonical);
        if (stamp == file.stamp) continue;
        file.stamp = stamp;
        MarkChanged(state, file, now);
    }
}

} // namespace

FileWatcher::FileWatcher(FileWatchMethod method, double settleSeconds) : state(std::make_unique<FileWatcherState>())
{
    state->settleSeconds = settleSeconds;
    if (method == FileWatchMethod::Notify) state->notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FileWatcher::~FileWatcher() = default;

void FileWatcher::Watch(const std::vector<std::string>& files)
{
    std::vector<WatchedFile> next;
    std::unordered_map<std::string, std::size_t> byPath;
    std::size_t pendingCount = 0;
    for (const std::string& given : files)
    {
        std::string canonical = CanonicalPath(given);
        if (byPath.contains(canonical)) continue;
        WatchedFile file;
        file.given = given;
        file.canonical = canonical;
        file.folder = std::filesystem::path(canonical).parent_path().string();
        const auto previous = state->byPath.find(canonical);
        if (previous != state->byPath.end())
        {
            // A file watched before keeps its stamp and any change not yet reported.
            const WatchedFile& old = state->files[previous->second];
            file.stamp = old.stamp;
            file.pending = old.pending;
            file.lastChange = old.lastChange;
        }
        else
            file.stamp = ReadStamp(canonical);
        pendingCount += file.pending;
        byPath.emplace(std::move(canonical), next.size());
        next.push_back(std::move(file));
    }
    state->files = std::move(next);
    state->byPath = std::move(byPath);
    state->pendingCount = pendingCount;
    if (state->notifyFd >= 0) SyncFolderWatches(*state);
}

std::vector<std::string> FileWatcher::TakeChanges(double nowSeconds)
{
    if (state->notifyFd >= 0)
    {
        DrainEvents(*state, nowSeconds);
        PollUnwatchedFolders(*state, nowSeconds);
    }
    else
        ScanStamps(*state, nowSeconds);
    std::vector<std::string> settled;
    if (state->pendingCount == 0) return settled;
    for (WatchedFile& file : state->files)
    {
        if (!file.pending || nowSeconds - file.lastChange < state->settleSeconds) continue;
        file.pending = false;
        --state->pendingCount;
        settled.push_back(file.given);
    }
    return settled;
}

bool FileWatcher::UsesNotify() const
{
    return state->notifyFd >= 0;
}
