// The signals that end the program from outside (SIGTERM, SIGHUP: a
// logout, a kill): their handler only writes the signal's number to a pipe
// the main loop watches, and the loop ends the program the way it does when
// the display is lost, recovery copies first.
#pragma once

#include <cstdint>

namespace shell {

// The watch id of the pipe in the platform's loop.
constexpr int32_t kEndSignalWatch = 0x5349;

// Installs the handlers and watches their pipe; false when that failed (the
// signals then keep their default action).
bool WatchEndSignals();
// Reads what the handler wrote: the last signal taken, 0 when none.
int32_t TakeEndSignal();
// Gives the signals their default action back and closes the pipe.
void StopEndSignals();

}  // namespace shell
