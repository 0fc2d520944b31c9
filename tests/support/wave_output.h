// wave_output.h: runs one test of this program again in a child process whose OpenAL mixes into a WAV file instead
// of a sound card, and reads the file back, so that a test can check what a player would hear.
#pragma once

#include "support/wav_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wave_output
{

struct ChildMix
{
    int exitStatus = -1;           // what std::system returned for the child; 0 when its test passed
    wav_file::Recording recording; // 22050 Hz, 16-bit, stereo
    std::string log;               // the child's standard output and error
};

// Runs the disabled test named by `testName` (Suite.DISABLED_Case) in a child of this program; the mix, its OpenAL
// configuration and the child's log go to `dir`. OpenAL reads its output choice once per process, hence the child.
inline ChildMix RecordChildTest(const std::filesystem::path& dir, const std::string& testName)
{
    const auto mix = dir / "mix.wav";
    std::ofstream(dir / "alsoft.conf") << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n"
                                       << "[wave]\nfile = " << mix.string() << "\n";
    ChildMix result;
    const auto log = dir / "child.log";
    const std::string command = "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + (dir / "alsoft.conf").string() + "' '" +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=" + testName + " --gtest_also_run_disabled_tests > '" + log.string() +
                                "' 2>&1";
    result.exitStatus = std::system(command.c_str());
    result.recording = wav_file::Read(mix);
    std::ifstream logFile(log);
    result.log.assign(std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>());
    return result;
}

} // namespace wave_output
