// Cursor files (".cur"): an icon directory of type 2 whose entries carry the
// hot spot where an icon has its planes and bit count. The image itself is
// read by the core's icon reader.
#pragma once

#include <cstdint>

#include "tarnw/Platform.h"

class IImage;

namespace shell {

// The first image of a cursor file held in memory and its hot spot; null for
// anything but a well-formed cursor file.
IImage* ReadCursorMem(const uint8_t* data, uint32_t size, int32_t* hotX, int32_t* hotY);
// A platform cursor from the file at the expanded path, or 0.
wplat::CursorId LoadCursorFile(const char16_t* path, wplat::IPlatform* host);

}  // namespace shell
