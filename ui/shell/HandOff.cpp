#include "shell/HandOffImpl.h"

namespace shell {

bool HandOffToRunning() { return false; }

void ListenForHandOff() {}

void StopHandOff() {}

}  // namespace shell
