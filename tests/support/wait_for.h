// wait_for.h: bounded polling for tests of work that runs on another thread (OpenAL mixes on its own).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace test_support
{

// True as soon as `reached` holds, polling every 5 ms for at most about 5 s; `eachPoll` runs between checks.
inline bool WaitFor(
    const std::function<bool()>& reached, const std::function<void()>& eachPoll = [] {})
{
    for (int i = 0; i < 1000; ++i)
    {
        if (reached()) return true;
        eachPoll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return reached();
}

} // namespace test_support
