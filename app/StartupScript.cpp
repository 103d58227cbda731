#include "app/StartupScriptImpl.h"

namespace app {

// The framework's script runner is not part of the library yet: without it
// the program starts with the built-in resources alone.
bool RunScript(char16_t* path) { return path != nullptr; }

}  // namespace app
