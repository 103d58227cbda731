// The start-up script's runner, as the launcher calls it.
#pragma once

namespace app {

// Runs the expanded start-up script; false when it could not be processed.
bool RunScript(char16_t* path);

}  // namespace app
