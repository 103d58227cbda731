// The manager's built-in palette tables.
#pragma once

#include <cstdint>

#include "tarnc/PaletteMgr.h"

namespace palette {

extern const uint32_t kPalette0[PAL_ENTRIES];
extern const uint32_t kPalette1[PAL_ENTRIES];
extern const uint32_t kPalette2[PAL_ENTRIES];

}  // namespace palette
