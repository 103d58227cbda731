// The single-instance hand-off: a second start gives its first argument to
// the running instance, which opens it as a document. The text is only ever
// a document name.
#pragma once

#include <string>
#include <vector>

#include "tarnw/PlatformInstance.h"

namespace shell {

// The watch id of the listening socket in the platform's loop.
constexpr int32_t kHandOffWatch = 0x484F;

// The display a start with these arguments (args[0] the program) shows its
// windows on: "headless" when asked for or when DISPLAY names none, else
// DISPLAY.
std::string HandOffDisplay(const std::vector<std::u16string>& args);
// Sends the first argument after the program (args[0]) to the instance of
// the program running on the same display. Taken: this process must end;
// refused: it ends with a failure, having said why on standard error.
wplat::HandOffAnswer HandOffToRunning(const std::u16string& program, const std::vector<std::u16string>& args);
// Starts listening for documents from later starts on the display; false
// when another instance listens there or there is no safe place for the
// socket.
bool ListenForHandOff(const std::u16string& program, const std::string& display);
// Opens what later starts handed over, through the document manager.
void TakeHandOffs();
void StopHandOff();

}  // namespace shell
