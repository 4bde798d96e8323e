// Headless host: the game with the virtual clock and no window, driven by the
// automation protocol from standard input or a script file. The clock moves
// only when a command moves it (step, wait, tap, drag, ...).
#pragma once
#include <istream>
#include <ostream>

#include "app/Options.h"

namespace app {

// Runs until `quit` or the end of the input; answers go to `out`. Returns the exit code.
int RunHeadless(const Options& options, std::istream& in, std::ostream& out);
int RunHeadless(const Options& options);  // stdin or --script, stdout

}  // namespace app
