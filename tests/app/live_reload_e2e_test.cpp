// End-to-end: the built game, headless but paced like a window, picks up a map saved while it runs.
#include "game_runner.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace game_test;

namespace
{

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Blocks until some process has read `file` to its end and closed it, or `limit` has passed.
bool WaitUntilRead(const fs::path& file, std::chrono::seconds limit)
{
    const int notify = inotify_init1(IN_NONBLOCK);
    if (notify < 0) return false;
    const int watch = inotify_add_watch(notify, file.c_str(), IN_CLOSE_NOWRITE);
    bool read = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    while (watch >= 0 && !read && std::chrono::steady_clock::now() < deadline)
    {
        read = ::read(notify, buffer, sizeof buffer) > 0;
        if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(notify);
    return read;
}

} // namespace

class LiveReloadGame : public ScratchFolderTest
{
};

// The player walks right for half a second, then stands; a second later the map is saved with one more object layer,
// the way editors that write a temporary file and rename it over the map do.
TEST_F(LiveReloadGame, MapSavedWhileRunningIsReloadedAndThePlayerStaysPut)
{
    const fs::path maps = scratch / "maps";
    fs::copy(fs::path(GLOAMREACH_BUILD_DIR) / "assets" / "maps", maps, fs::copy_options::recursive);
    const fs::path mapFile = maps / "map.tmx";
    std::string edited = ReadText(mapFile);
    edited.insert(edited.rfind("</map>"), " <objectgroup id=\"90\" name=\"Added while running\">\n"
                                          "  <object id=\"900\" x=\"96\" y=\"96\" width=\"48\" height=\"48\"/>\n"
                                          " </objectgroup>\n");
    const std::string script = WriteFile(scratch / "keys.txt", "0 D down\n30 D up\n");
    const auto state = scratch / "state.json";

    GameRun run;
    std::thread game([&] {
        run = RunGame({"--headless", "--watch", "--realtime", "--frames", "240", "--fixed-dt", "0.0166666667",
                       "--input", script, "--map", mapFile.string(), "--dump-state", state.string()},
                      scratch);
    });
    const bool started = WaitUntilRead(mapFile, std::chrono::seconds(60));
    if (started)
    {
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the watcher starts right after the map is read
        WriteFile(maps / ".map.tmx.saving", edited);
        fs::rename(maps / ".map.tmx.saving", mapFile);
    }
    game.join();
    ASSERT_TRUE(started) << "the game never read its map";
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // What a fresh start on the saved map reports is what the reload must have produced.
    const auto freshState = scratch / "fresh.json";
    const GameRun fresh = RunGame(
        {"--headless", "--frames", "1", "--map", mapFile.string(), "--dump-state", freshState.string()}, scratch);
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;

    const nlohmann::json dumped = ReadJson(state);
    EXPECT_EQ(dumped["reloads"]["map"], 1) << run.output;
    EXPECT_EQ(dumped["reloads"]["sheet"], 0);
    EXPECT_TRUE(dumped["notice"].is_null()) << dumped["notice"];
    EXPECT_EQ(dumped["map"], ReadJson(freshState)["map"]);
    EXPECT_NEAR(dumped["player"]["position"][0].get<double>(), 9.5, 0.05) << "where the walk left it";
    EXPECT_NEAR(dumped["player"]["position"][1].get<double>(), 7.0, 0.01);
}

TEST_F(LiveReloadGame, HeadlessRunsDoNotWatchUnlessAsked)
{
    const auto state = scratch / "state.json";
    const GameRun run = RunGame({"--headless", "--frames", "2", "--dump-state", state.string()}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json dumped = ReadJson(state);
    EXPECT_EQ(dumped["reloads"], (nlohmann::json{{"map", 0}, {"sheet", 0}, {"audio", 0}}));
    EXPECT_TRUE(dumped["notice"].is_null());
}
