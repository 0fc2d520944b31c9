// FileWatcher: each way an editor saves, the settle time, deleted and re-created files, both watch methods.
// The watcher takes the clock as an argument, so these tests step a pretend clock and never wait for time.
#include "platform/file_watcher.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class FileWatcherTest : public ::testing::TestWithParam<FileWatchMethod>
{
  protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("gloamreach_watch_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = folder / "map.tmx";
        Write(target, "first");
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }

    // Steps the clock in poll-sized strides long past the settle time and gathers every report.
    std::vector<std::string> Settle(FileWatcher& watcher)
    {
        std::vector<std::string> reported;
        for (int step = 0; step < 6; ++step, clock += 0.3)
            for (std::string& path : watcher.TakeChanges(clock)) reported.push_back(std::move(path));
        return reported;
    }

    // Steps the clock through one second in tenths and gathers every report.
    std::vector<std::string> WithinASecond(FileWatcher& watcher)
    {
        std::vector<std::string> reported;
        for (int step = 0; step < 10; ++step, clock += 0.1)
            for (std::string& path : watcher.TakeChanges(clock)) reported.push_back(std::move(path));
        return reported;
    }

    fs::path folder;
    fs::path target;
    double clock = 100.0;
};

TEST_P(FileWatcherTest, ReportsEachWayOfSavingOnce)
{
    const std::pair<const char*, std::function<void(const fs::path&)>> saves[] = {
        {"in place", [](const fs::path& file) { Write(file, "saved in place"); }},
        {"temporary file renamed over",
         [](const fs::path& file) {
             const fs::path temporary = file.parent_path() / ".map.tmx.tmp1234";
             Write(temporary, "saved through a temporary file");
             fs::rename(temporary, file);
         }},
        {"deleted and re-created",
         [](const fs::path& file) {
             fs::remove(file);
             Write(file, "deleted, then written anew");
         }},
    };
    FileWatcher watcher(GetParam());
    watcher.Watch({target.string()});
    EXPECT_TRUE(Settle(watcher).empty()) << "nothing changed yet";
    for (const auto& [name, save] : saves)
    {
        save(target);
        EXPECT_EQ(Settle(watcher), std::vector<std::string>{target.string()}) << name;
    }
}

TEST_P(FileWatcherTest, ReportsADeletedFileAndAgainWhenItReturns)
{
    FileWatcher watcher(GetParam());
    watcher.Watch({target.string()});
    fs::remove(target);
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{target.string()}) << "deleted";
    Write(target, "back again");
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{target.string()}) << "re-created";
}

// `rm -rf` of the folder and its return (git stash, a sync tool): the folder is watched again without a new Watch
// call, and every later save is reported.
TEST_P(FileWatcherTest, AFolderDeletedAndRestoredIsWatchedAgain)
{
    const fs::path maps = folder / "maps";
    const fs::path map = maps / "map.tmx";
    fs::create_directories(maps);
    Write(map, "first");
    FileWatcher watcher(GetParam());
    watcher.Watch({map.string()});
    fs::remove_all(maps);
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{map.string()}) << "deleted with its folder";
    fs::create_directories(maps);
    Write(map, "restored");
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{map.string()}) << "restored";
    for (const char* save : {"saved once", "saved twice"})
    {
        Write(map, save);
        EXPECT_EQ(Settle(watcher), std::vector<std::string>{map.string()}) << save;
    }
}

// inotify's watch stays with the folder it was made on: `mv` of the folder (or of a folder above it) took the watch
// along, so the move was reported late or never, edits made while away reported the wrong file, and a folder moved
// back or renamed into its place was not watched. Each is reported within a second, and later saves still are.
TEST_P(FileWatcherTest, AFolderMovedAwayBackOrReplacedIsReportedWithinASecond)
{
    const fs::path project = folder / "project";
    const fs::path maps = project / "maps";
    const fs::path map = maps / "map.tmx";
    fs::create_directories(maps);
    Write(map, "first");
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"moved away", [&] { fs::rename(maps, folder / "away"); }},
        {"edited elsewhere, then moved back",
         [&] {
             Write(folder / "away" / "map.tmx", "edited while away");
             fs::rename(folder / "away", maps);
         }},
        {"renamed away, a changed copy renamed into its place",
         [&] {
             fs::create_directories(folder / "copy");
             Write(folder / "copy" / "map.tmx", "the changed copy");
             fs::rename(maps, folder / "old");
             fs::rename(folder / "copy", maps);
         }},
        {"the folder above moved away", [&] { fs::rename(project, folder / "project_away"); }},
        {"the folder above moved back", [&] { fs::rename(folder / "project_away", project); }},
    };
    FileWatcher watcher(GetParam());
    watcher.Watch({map.string()});
    for (const auto& [name, move] : moves)
    {
        move();
        EXPECT_EQ(WithinASecond(watcher), std::vector<std::string>{map.string()}) << name;
        if (!fs::exists(map)) continue;
        Write(map, std::string("saved after: ") + name);
        EXPECT_EQ(WithinASecond(watcher), std::vector<std::string>{map.string()}) << "a save after: " << name;
    }
}

// A file watched while its folder did not exist yet is reported once the folder and the file appear.
TEST_P(FileWatcherTest, AFileInAFolderThatAppearsLaterIsReported)
{
    const fs::path map = folder / "later" / "map.tmx";
    FileWatcher watcher(GetParam());
    watcher.Watch({map.string()});
    EXPECT_TRUE(Settle(watcher).empty());
    fs::create_directories(map.parent_path());
    Write(map, "made");
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{map.string()});
    Write(map, "saved");
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{map.string()});
}

TEST_P(FileWatcherTest, ReportsAFileThatAppearsAfterWatchingBegan)
{
    const fs::path later = folder / "later.tsx";
    FileWatcher watcher(GetParam());
    watcher.Watch({later.string()});
    EXPECT_TRUE(Settle(watcher).empty());
    Write(later, "<tileset/>");
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{later.string()});
}

TEST_P(FileWatcherTest, IgnoresFilesOutsideTheWatchedSet)
{
    const fs::path other = folder / "other.png";
    Write(other, "png");
    FileWatcher watcher(GetParam());
    watcher.Watch({target.string()});
    Write(other, "another png");
    fs::remove(other);
    EXPECT_TRUE(Settle(watcher).empty());

    watcher.Watch({other.string()});
    Write(target, "no longer watched");
    EXPECT_TRUE(Settle(watcher).empty()) << "a file dropped from the set is not reported";
}

TEST_P(FileWatcherTest, ReportsTheFileUnderTheNameItWasGiven)
{
    fs::create_directories(folder / "tilesets");
    const std::string roundabout = (folder / "tilesets" / ".." / "map.tmx").string();
    FileWatcher watcher(GetParam());
    watcher.Watch({roundabout, target.string()});
    Write(target, "one file, two spellings");
    EXPECT_EQ(Settle(watcher), std::vector<std::string>{roundabout}) << "the same file is watched once";
}

INSTANTIATE_TEST_SUITE_P(Methods, FileWatcherTest, ::testing::Values(FileWatchMethod::Notify, FileWatchMethod::Poll),
                         [](const auto& info) { return info.param == FileWatchMethod::Notify ? "Notify" : "Poll"; });

// A burst of writes from one save gives one report, after the writes have been quiet for the settle time.
// inotify sees every write, so the settle timer restarts with each; polling sees the burst as one change anyway.
TEST(FileWatcherSettle, OneBurstOfWritesGivesOneReportAfterTheQuietTime)
{
    const fs::path folder = fs::temp_directory_path() / ("gloamreach_settle_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "Player.json";
    Write(file, "{}");
    FileWatcher watcher(FileWatchMethod::Notify, 0.1);
    if (!watcher.UsesNotify()) GTEST_SKIP() << "inotify is not available here";
    watcher.Watch({file.string()});

    std::vector<std::string> reported;
    for (int write = 0; write < 8; ++write)
    {
        std::ofstream(file, std::ios::app) << "chunk " << write;
        const auto during = watcher.TakeChanges(10.0 + write * 0.05);
        reported.insert(reported.end(), during.begin(), during.end());
    }
    EXPECT_TRUE(reported.empty()) << "writes 50 ms apart keep the file unsettled";
    const double lastWrite = 10.0 + 7 * 0.05;
    EXPECT_TRUE(watcher.TakeChanges(lastWrite + 0.09).empty()) << "90 ms after the last write";
    EXPECT_EQ(watcher.TakeChanges(lastWrite + 0.11), std::vector<std::string>{file.string()}) << "110 ms after it";
    EXPECT_TRUE(watcher.TakeChanges(20.0).empty()) << "reported once";
    fs::remove_all(folder);
}

} // namespace
