// End-to-end: the built game's function keys, window size and --profile, run headless from a scratch folder
// that links to the build's assets (so screenshots land in the scratch folder).
#include "game_runner.h"
#include "platform/core.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// The pixels of a PNG the game wrote.
class Picture
{
  public:
    explicit Picture(const fs::path& path) : image(LoadImage(path.string().c_str()))
    {
    }
    ~Picture()
    {
        UnloadImage(image);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const
    {
        return image.width;
    }
    int Height() const
    {
        return image.height;
    }
    Color At(int x, int y) const
    {
        return GetImageColor(image, x, y);
    }

  private:
    Image image;
};

// Pixels of the (width x height) area that differ between `a` at (ax, ay) and `b` at (bx, by).
int Differences(const Picture& a, int ax, int ay, const Picture& b, int bx, int by, int width, int height)
{
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) count += a.At(ax + x, ay + y) == b.At(bx + x, by + y) ? 0 : 1;
    return count;
}

// "gloamreach-YYYYMMDD-HHMMSS.png", checked by pattern ('9' stands for any digit; GCC 12 warns inside <regex>).
bool IsScreenshotName(const std::string& name)
{
    const std::string pattern = "gloamreach-99999999-999999.png";
    if (name.size() != pattern.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (pattern[i] == '9' ? !digit : name[i] != pattern[i]) return false;
    }
    return true;
}

} // namespace

class DeveloperViewGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scratch = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        runDir = scratch / "run";
        fs::create_directories(runDir);
        fs::create_directory_symlink(fs::path(GLOAMREACH_BUILD_DIR) / "assets", runDir / "assets");
        fs::create_directory_symlink(fs::path(GLOAMREACH_BUILD_DIR) / "assets", scratch / "assets");
    }
    void TearDown() override
    {
        fs::remove_all(scratch);
    }

    // Runs `frames` frames of the script from the scratch folder and saves the last frame as `shot`.
    GameRun Run(const std::string& script, int frames, const std::string& shot, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--headless",
                                         "--frames",
                                         std::to_string(frames),
                                         "--fixed-dt",
                                         "0.0166666667",
                                         "--input",
                                         WriteFile(scratch / (shot + ".txt"), script),
                                         "--screenshot",
                                         (scratch / shot).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunGameIn(runDir, args, scratch);
    }

    fs::path scratch;
    fs::path runDir;
};

TEST_F(DeveloperViewGame, F12SavesANamedScreenshotInTheWorkingFolderAndSaysWhere)
{
    const GameRun run = Run("0 F12 down\n1 F12 up\n", 3, "last.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const fs::path folder = runDir / "screenshots";
    ASSERT_TRUE(fs::is_directory(folder)) << run.output;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(folder)) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(IsScreenshotName(shots[0].filename().string()))
        << shots[0];
    EXPECT_NE(run.output.find("Screenshot saved: " + fs::canonical(shots[0]).string()), std::string::npos)
        << run.output;
    const Picture shot(shots[0]);
    EXPECT_EQ(shot.Width(), 1200);
    EXPECT_EQ(shot.Height(), 800);
}

// Each key changes its own part of the frame; the rest of the frame (away from the counter) stays as shipped.
TEST_F(DeveloperViewGame, FunctionKeysChangeTheirPartOfTheFrame)
{
    ASSERT_EQ(Run("", 3, "plain.png").exitCode, 0);
    const Picture plain(scratch / "plain.png");
    const struct
    {
        const char* name;
        const char* key;
        int x, y, width, height; // where the key shows or hides something
        bool restUnchanged;      // outlines are everywhere; the overlay and the graph have their corners
    } cases[] = {
        {"F1 hides the outlines round the player's feet", "F1", 560, 440, 80, 60, false},
        {"F2 hides the overlay text", "F2", 20, 20, 300, 150, true},
        {"F3 shows the graph under the counter", "F3", 960, 60, 220, 100, true},
    };
    for (const auto& c : cases)
    {
        const std::string name = std::string(c.key) + ".png";
        ASSERT_EQ(Run(std::string("0 ") + c.key + " down\n", 3, name).exitCode, 0) << c.name;
        const Picture toggled(scratch / name);
        EXPECT_GT(Differences(plain, c.x, c.y, toggled, c.x, c.y, c.width, c.height), 20) << c.name;
        if (!c.restUnchanged) continue;
        EXPECT_EQ(Differences(plain, 0, 300, toggled, 0, 300, 1200, 500), 0) << c.name << ": the rest stays";
    }
}

// The dummy display is 1024 x 768: full screen takes that size and the player stays at the centre.
TEST_F(DeveloperViewGame, FullScreenKeepsThePlayerCentredAndGoesBackToTheWindowSize)
{
    ASSERT_EQ(Run("", 3, "window.png").exitCode, 0);
    const Picture window(scratch / "window.png");
    const struct
    {
        const char* name;
        const char* script;
        int width, height;
    } cases[] = {
        {"F11", "0 F11 down\n", 1024, 768},
        {"Alt+Enter", "0 LEFT_ALT down\n0 ENTER down\n", 1024, 768},
        {"F11 twice", "0 F11 down\n1 F11 up\n2 F11 down\n", 1200, 800},
    };
    for (const auto& c : cases)
    {
        const std::string name = std::string("full") + std::to_string(c.width) + ".png";
        ASSERT_EQ(Run(c.script, 5, name).exitCode, 0) << c.name;
        const Picture shot(scratch / name);
        ASSERT_EQ(shot.Width(), c.width) << c.name;
        ASSERT_EQ(shot.Height(), c.height) << c.name;
        const int dx = (1200 - c.width) / 2;
        const int dy = (800 - c.height) / 2;
        EXPECT_EQ(Differences(window, 400, 250, shot, 400 - dx, 250 - dy, 400, 300), 0) << c.name << ": centre";
    }
}

TEST_F(DeveloperViewGame, ProfileWritesEveryStagesStatisticsAndTheFrameCount)
{
    const fs::path profile = scratch / "profile.json";
    const GameRun run = Run("", 20, "shot.png", {"--profile", profile.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json json = ReadJson(profile);
    EXPECT_EQ(json["frames"], 20);
    for (const char* stage : {"inputAndSystems", "physics", "drawing", "presenting"})
    {
        const nlohmann::json& times = json["stages"][stage];
        const double median = times["medianMs"].get<double>();
        const double p95 = times["p95Ms"].get<double>();
        const double max = times["maxMs"].get<double>();
        EXPECT_GE(median, 0.0) << stage;
        EXPECT_LE(median, p95) << stage;
        EXPECT_LE(p95, max) << stage;
    }
    EXPECT_GT(json["stages"]["drawing"]["maxMs"].get<double>(), 0.0) << "drawing the map takes some time";
}
