/*
 * Picks the back end: a named choice wins; with none, a non-empty DISPLAY selects X11, otherwise
 * headless.
 */
#include <cstdlib>
#include <cstring>

#include "tarnw/PlatformHeadless.h"

namespace wplat {

std::unique_ptr<IPlatform> MakePlatform(const char* choice, std::string* error) {
  if (choice && std::strcmp(choice, "headless") == 0) return MakeHeadlessPlatform();
  if (choice && std::strcmp(choice, "x11") == 0) return MakeX11Platform(nullptr, error);
  if (choice && *choice) {
    if (error) *error = std::string("unknown platform \"") + choice + "\": use x11 or headless";
    return nullptr;
  }
  const char* display = std::getenv("DISPLAY");
  // If X11 fails here, its result is returned without trying headless.
  if (display && *display) return MakeX11Platform(display, error);
  return MakeHeadlessPlatform();
}

}  // namespace wplat
