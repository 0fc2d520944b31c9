// setup_script_test.cpp: scripts/setup as a user without root and without sudo says what to install and how,
// and asks for clang only when fuzzing is wanted, for emscripten only for the browser build. A made-up PATH plays
// that machine: every package missing.
#include "game_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// fs::permissions replaces the mode here, so the script is left readable, writable and executable
// by its owner only. That makes it runnable as a command found on PATH.
void WriteTool(const fs::path& path, const std::string& script)
{
    WriteFile(path, "#!/bin/sh\n" + script + "\n");
    fs::permissions(path, fs::perms::owner_all);
}

// The PATH= prefix applies only to the setup script, because std::system starts its shell with the
// test's own environment. The script's stdout and stderr both land in setup.txt.
GameRun RunSetup(const fs::path& tools, const std::string& args, const fs::path& scratch)
{
    const fs::path output = scratch / "setup.txt";
    std::string command = "PATH=";
    AppendQuoted(command, tools.string());
    command += ' ';
    AppendQuoted(command, (fs::path(GLOAMREACH_SOURCE_DIR) / "scripts" / "setup").string());
    command += ' ' + args + " > ";
    AppendQuoted(command, output.string());
    command += " 2>&1";
    const int status = std::system(command.c_str());
    GameRun run;
    // -1 when the shell did not exit normally, for example when a signal killed it.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The > redirect truncates setup.txt, so each run reads only its own output.
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    run.output = text.str();
    return run;
}

} // namespace

TEST(SetupScript, WithoutRootOrSudoListsThePackagesAndTheCommandToRun)
{
    const fs::path scratch = MakeScratchDir("setup_script");
    const fs::path tools = scratch / "bin";
    fs::create_directories(tools);
    // Only bash and grep are linked in, so every other command the script looks for, sudo
    // included, is absent from its PATH.
    for (const char* tool : {"bash", "grep"}) fs::create_symlink(fs::path("/bin") / tool, tools / tool);
    WriteTool(tools / "id", "echo 1000");      // not root
    WriteTool(tools / "dpkg-query", "exit 1"); // nothing installed; and no sudo on this PATH

    const GameRun plain = RunSetup(tools, "", scratch);
    EXPECT_EQ(plain.exitCode, 1) << plain.output;
    EXPECT_NE(plain.output.find("installing them needs root (there is no sudo)"), std::string::npos) << plain.output;
    EXPECT_NE(plain.output.find("su -c 'apt-get update && apt-get install -y --no-install-recommends build-essential"),
              std::string::npos)
        << plain.output;
    EXPECT_NE(plain.output.find("libsdl2-dev"), std::string::npos) << plain.output;
    // A plain run must not mention clang anywhere in its output.
    EXPECT_EQ(plain.output.find("clang"), std::string::npos) << "clang only serves fuzzing";
    EXPECT_EQ(plain.output.find("emscripten"), std::string::npos) << "emscripten only serves the browser build";

    const GameRun fuzz = RunSetup(tools, "--fuzz", scratch);
    EXPECT_EQ(fuzz.exitCode, 1) << fuzz.output;
    EXPECT_NE(fuzz.output.find(" clang libclang-rt-14-dev"), std::string::npos) << fuzz.output;

    const GameRun web = RunSetup(tools, "--web", scratch);
    EXPECT_EQ(web.exitCode, 1) << web.output;
    EXPECT_NE(web.output.find(" emscripten node-acorn dpkg-dev"), std::string::npos) << web.output;

    // An unknown option exits with 2, which keeps it apart from 1, the code for missing packages.
    EXPECT_EQ(RunSetup(tools, "--bogus", scratch).exitCode, 2);
    fs::remove_all(scratch);
}
