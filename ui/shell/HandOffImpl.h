// The single-instance hand-off: a second start gives its first argument to
// the running instance, which opens it as a document.
#pragma once

namespace shell {

// Sends the first command-line argument to a running instance; true when it
// took it (this process must end then).
bool HandOffToRunning();
// Starts listening for documents from later starts.
void ListenForHandOff();
void StopHandOff();

}  // namespace shell
