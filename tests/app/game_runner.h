// game_runner.h: runs the built game as a child process for end-to-end tests and reads what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game_test
{

struct GameRun
{
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Appends `text` in single quotes for the shell.
inline void AppendQuoted(std::string& command, const std::string& text)
{
    command += '\'';
    for (const char c : text)
    {
        if (c == '\'') command += "'\\''";
        else command += c;
    }
    command += '\'';
}

// A fresh folder per test, removed with the fixture.
inline std::filesystem::path MakeScratchDir(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("gloamreach_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A test that owns a fresh scratch folder for the game's outputs, removed after it.
class ScratchFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override { scratch = MakeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { std::filesystem::remove_all(scratch); }
    std::filesystem::path scratch;
};

// Runs the game with `workingDir` as its working directory, where it looks for "assets/...".
inline GameRun RunGameIn(const std::filesystem::path& workingDir, const std::vector<std::string>& args,
                         const std::filesystem::path& scratch)
{
    const auto outputPath = scratch / "output.txt";
    std::string command = "cd ";
    AppendQuoted(command, workingDir.string());
    command += " && ";
    AppendQuoted(command, GLOAMREACH_GAME_EXECUTABLE);
    for (const auto& arg : args)
    {
        command += ' ';
        AppendQuoted(command, arg);
    }
    command += " > ";
    AppendQuoted(command, outputPath.string());
    command += " 2>&1";
    const int status = std::system(command.c_str());

    GameRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream output(outputPath);
    std::stringstream text;
    text << output.rdbuf();
    run.output = text.str();
    return run;
}

// Runs the game from the build folder (where its assets are) with the given arguments.
inline GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& scratch)
{
    return RunGameIn(GLOAMREACH_BUILD_DIR, args, scratch);
}

inline std::string WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path) << text;
    return path.string();
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline nlohmann::json ReadJson(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return nlohmann::json::parse(file);
}

}  // namespace game_test
