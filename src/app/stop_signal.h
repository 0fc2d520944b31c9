// stop_signal.h: how SIGINT and SIGTERM end the game. While it starts up a signal ends it at once; once the frame
// loop runs, the first signal asks for a normal quit and a second one ends it at once.
#pragma once

// Installs the handlers; call before the window opens, so SDL keeps its own handlers out.
void CatchStopSignals();

// From now on the first signal only asks the frame loop to stop.
void DeferStopSignals();

// The signal that asked the game to stop, or 0.
int ReceivedStopSignal();

// Ends the program by `signal` as if it had not been caught, so the caller sees how the game ended.
[[noreturn]] void EndByStopSignal(int signal);
