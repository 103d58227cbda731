// The window pictures of a platform back end that has them: the desktop
// shows one for each window it frames (task bar, switcher). A back end
// without them does not offer this interface.
#pragma once

#include "tarnw/Platform.h"

namespace wplat {

class IWindowIcons {
 public:
  virtual ~IWindowIcons() = default;
  // Sets the window's picture; false when the window or the pixels are
  // not usable.
  virtual bool SetIcon(WinId win, const Pixels& pixels) = 0;
};

}  // namespace wplat
