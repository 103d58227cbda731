// The single-instance hand-off: a second start gives its first argument to
// the running instance, which opens it as a document. The text is only ever
// a document name.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The watch id of the listening socket in the platform's loop.
constexpr int32_t kHandOffWatch = 0x484F;

// Sends the first argument after the program (args[0]) to a running
// instance of the program; true when it took it (this process must end).
bool HandOffToRunning(const std::u16string& program, const std::vector<std::u16string>& args);
// Starts listening for documents from later starts; false when another
// instance listens or there is no safe place for the socket.
bool ListenForHandOff(const std::u16string& program);
// Opens what later starts handed over, through the document manager.
void TakeHandOffs();
void StopHandOff();

}  // namespace shell
