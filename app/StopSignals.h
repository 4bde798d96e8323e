// Stop signals: SIGTERM, SIGINT and SIGHUP (a service manager, Ctrl+C, a closed
// terminal or a logout) end the game as `quit` does, headless and in a window:
// settings and progress saved, a take closed with its mix file, the data
// folder's lock let go. The handler only notes the signal (a sig_atomic_t, all a
// handler may safely touch); the hosts' loops see it and quit between commands
// and frames. A second signal of the same kind ends the process at once, should
// the quit hang. Reads and writes a signal comes in the middle of go on.
//
//   app::InstallStopSignals();           // main, before anything else starts
//   if (app::StopSignal()) ...quit...    // the host's loop
#pragma once
#include <string>

namespace app {

void InstallStopSignals();
int StopSignal();                      // the signal that asked the game to end; 0: none yet
std::string StopSignalName(int signal);  // "SIGTERM"

}  // namespace app
