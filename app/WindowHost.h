// Window host: the game in a real window, in real time, with sound from the
// audio device; the clock follows the audio clock so loops never drift from
// the ticks that start them. With --automation the protocol is read from
// standard input (or --script) as in the headless host, run between frames.
#pragma once
#include "app/Options.h"

namespace app {

int RunWindow(const Options& options);

}  // namespace app
