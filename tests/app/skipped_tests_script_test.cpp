// skipped_tests_script_test.cpp: scripts/test ends with each skipped test's reason. A throwaway CTest project with
// one test that skips as GoogleTest does, and one that passes, is run the way scripts/test runs the suite.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// Adds nothing of its own. The scratch folder used below comes from ScratchFolderTest.
class SkippedTestsScript : public ScratchFolderTest
{
};

} // namespace

TEST_F(SkippedTestsScript, NamesEachSkippedTestWithItsReason)
{
    const fs::path project = scratch / "project";
    fs::create_directories(project);
    // project(... NONE) needs no compiler. In CMake the regex reads \[  SKIPPED \], so ctest
    // counts the first test as skipped, not passed, by the line it prints. Game.Runs simply
    // passes.
    WriteFile(project / "CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.25)\n"
              "project(skips NONE)\n"
              "enable_testing()\n"
              "add_test(NAME Render.AgainstTheEditor COMMAND sh -c \"echo '[ RUN      ] Render.AgainstTheEditor'; "
              "echo 'render_test.cpp:12: Skipped'; echo 'the editor is not installed'; "
              "echo '[  SKIPPED ] Render.AgainstTheEditor'\")\n"
              "set_tests_properties(Render.AgainstTheEditor PROPERTIES SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\")\n"
              "add_test(NAME Game.Runs COMMAND sh -c \"echo fine\")\n");
    const fs::path build = scratch / "build";
    const fs::path junit = scratch / "junit.xml";
    const fs::path printed = scratch / "printed.txt";
    // The && chain stops at the first failing step, so the script only runs on a JUnit file that
    // ctest actually wrote. Only the script's output, stderr included, reaches printed.txt.
    const std::string command = "cmake -S '" + project.string() + "' -B '" + build.string() + "' > /dev/null && " +
                                "ctest --test-dir '" + build.string() + "' --output-junit '" + junit.string() +
                                "' > /dev/null && '" + GLOAMREACH_SOURCE_DIR + "/scripts/skipped_tests' '" +
                                junit.string() + "' > '" + printed.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = ReadFile(printed);
    EXPECT_NE(text.find("1 test skipped:"), std::string::npos) << text;
    EXPECT_NE(text.find("Render.AgainstTheEditor: the editor is not installed"), std::string::npos) << text;
    // A passing test must not appear in the list at all.
    EXPECT_EQ(text.find("Game.Runs"), std::string::npos) << text;
}
