// golden_frames_test.cpp: end-to-end frames of scripted runs of the built game (standing, walking under the canopy,
// mid-dash) compared against the reference frames in tests/data/golden/. After changing the look on purpose,
// regenerate them with scripts/update_golden_frames; a failing frame leaves its picture and a difference image in
// build-release/golden_frames/.
#include "game_runner.h"
#include "platform/core.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace game_test;

namespace
{

struct Scene
{
    const char* name;
    const char* keys; // the --input script
    int frames;
};

// The player starts at (750, 700); 75 frames up and a little left put him under the treetop at tile (6, 2); the
// dash starts at frame 6 and lasts 0.14 s, so frame 10 is halfway through it.
constexpr Scene kScenes[] = {
    {"standing", "", 10},
    {"canopy", "0 W down\n0 A down\n20 A up\n", 75},
    {"dash", "0 D down\n5 LEFT_SHIFT down\n6 LEFT_SHIFT up\n", 10},
};

constexpr int kChannelTolerance = 16;     // a pixel differs when a channel is further off than this
constexpr double kDifferingShare = 0.001; // a frame matches while at most this share of its pixels differ
// The overlay's map line names the folder the game runs from, which is different on every machine.
constexpr int kMapLineTop = 144;
constexpr int kMapLineBottom = 172;

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

bool Differs(Color a, Color b)
{
    return std::abs(a.r - b.r) > kChannelTolerance || std::abs(a.g - b.g) > kChannelTolerance ||
           std::abs(a.b - b.b) > kChannelTolerance;
}

// The differing pixels in red over a faded copy of the frame; returns how many there are.
int CompareFrames(const Image& actual, const Image& expected, Image& difference)
{
    int differing = 0;
    for (int y = 0; y < actual.height; ++y)
    {
        for (int x = 0; x < actual.width; ++x)
        {
            const Color seen = GetImageColor(actual, x, y);
            const bool compared = y < kMapLineTop || y >= kMapLineBottom;
            const bool differs = compared && Differs(seen, GetImageColor(expected, x, y));
            differing += differs ? 1 : 0;
            const auto faded = static_cast<unsigned char>((seen.r + seen.g + seen.b) / 6 + 128);
            ImageDrawPixel(&difference, x, y, differs ? RED : Color{faded, faded, faded, 255});
        }
    }
    return differing;
}

class GoldenFrames : public ::testing::TestWithParam<Scene>
{
  protected:
    void SetUp() override
    {
        scratch = MakeScratchDir(std::string("golden_") + GetParam().name);
        output = std::filesystem::path(GLOAMREACH_BUILD_DIR) / "golden_frames";
        std::filesystem::create_directories(output);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(scratch);
    }

    std::filesystem::path scratch;
    std::filesystem::path output;
};

} // namespace

TEST_P(GoldenFrames, LastFrameMatchesTheReference)
{
    const Scene& scene = GetParam();
    const auto shot = output / (std::string(scene.name) + ".png");
    const auto differencePath = output / (std::string(scene.name) + "_difference.png");
    std::filesystem::remove(shot);
    std::filesystem::remove(differencePath);
    const std::string keys = WriteFile(scratch / "keys.txt", scene.keys);
    const GameRun run = RunGame({"--headless", "--frames", std::to_string(scene.frames), "--fixed-dt", "0.0166667",
                                 "--input", keys, "--screenshot", shot.string()},
                                scratch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(std::filesystem::exists(shot)) << run.output;

    const auto reference = std::filesystem::path(GLOAMREACH_TEST_DATA_DIR) / "golden" / shot.filename();
    if (std::getenv("GLOAMREACH_UPDATE_GOLDEN_FRAMES") != nullptr)
    {
        std::filesystem::copy_file(shot, reference, std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference frame rewritten: " << reference;
    }
    const Image actual = LoadImage(shot.string().c_str());
    const Image expected = LoadImage(reference.string().c_str());
    ASSERT_NE(expected.data, nullptr) << "no reference frame " << reference << "; see scripts/update_golden_frames";
    ASSERT_NE(actual.data, nullptr) << shot;
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);

    Image difference = GenImageColor(actual.width, actual.height, BLACK);
    const int differing = CompareFrames(actual, expected, difference);
    const auto allowed = static_cast<int>(kDifferingShare * actual.width * actual.height);
    if (differing > allowed) ExportImage(difference, differencePath.string().c_str());
    EXPECT_LE(differing, allowed) << differing << " pixels differ from " << reference << "; the frame is " << shot
                                  << ", the differences in red are " << differencePath;
    UnloadImage(difference);
    UnloadImage(expected);
    UnloadImage(actual);
}

INSTANTIATE_TEST_SUITE_P(ScriptedRuns, GoldenFrames, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });
