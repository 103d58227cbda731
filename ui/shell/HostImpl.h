// The platform back end the shell runs on. InitWinApp chooses one (X11 when
// there is a display, headless otherwise); tests install a headless one.
// Every window, cursor, hot key and event goes through it.
#pragma once

#include <memory>

#include "tarnw/Platform.h"

namespace shell {

// The installed back end, or null before one is installed.
wplat::IPlatform* Host();
// Installs the back end (replacing and destroying the previous one).
void SetHost(std::unique_ptr<wplat::IPlatform> host);
// Destroys the back end; windows must be gone by then.
void DropHost();

}  // namespace shell
