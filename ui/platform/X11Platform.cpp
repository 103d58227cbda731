#include "tarnw/Platform.h"

namespace wplat {

std::unique_ptr<IPlatform> MakeX11Platform(const char*, std::string* error) {
  if (error) *error = "the X11 back end is not built yet";
  return nullptr;
}

}  // namespace wplat
