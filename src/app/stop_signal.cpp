// stop_signal.cpp: SIGINT and SIGTERM handlers; they only touch sig_atomic_t flags and re-raise.
#include "app/stop_signal.h"

#include <csignal>
#include <cstdlib>

namespace
{

volatile std::sig_atomic_t deferred = 0;
volatile std::sig_atomic_t received = 0;

void OnStopSignal(int signal)
{
    if (deferred && !received)
    {
        received = signal;
        return;
    }
    std::signal(signal, SIG_DFL); // a second signal, or one before the loop runs: end now
    std::raise(signal);
}

} // namespace

void CatchStopSignals()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

void DeferStopSignals()
{
    deferred = 1;
}

int ReceivedStopSignal()
{
    return received;
}

void EndByStopSignal(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal); // only reached if the signal is blocked
}
