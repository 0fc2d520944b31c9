// run_apart.h: runs one benchmark case in a child process, so that its peak resident size is its own and no case
// inherits another's window, maps or textures. The child hands its figures back as named counters.
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace run_apart
{

using Figures = std::map<std::string, double>;

// Runs `measure` (returning Figures) in a child, then sets its figures and the child's peak resident size
// ("peak_MiB") as the state's counters. Skips with "the case failed" when the child does not finish or reports no
// figure.
template <class Measure> void Run(benchmark::State& state, Measure measure)
{
    int channel[2];
    if (pipe(channel) != 0)
    {
        state.SkipWithError("no pipe to a child process");
        return;
    }
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        std::string text;
        for (const auto& [name, value] : measure()) text += name + " " + std::to_string(value) + "\n";
        const bool written = write(channel[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(written && !text.empty() ? 0 : 1); // no exit handlers: they belong to the parent
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(got));
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        state.SkipWithError("the case failed");
        return;
    }
    std::istringstream lines(text);
    std::string name;
    for (double value; lines >> name >> value;) state.counters[name] = value;
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

} // namespace run_apart
