/*
 * Maps window kinds to flag bits and checks pixel buffers for usable dimensions.
 */
#include "tarnw/Platform.h"

namespace wplat {

uint32_t KindFlags(int32_t kind, bool hasOwner) {
  switch (kind) {
    case kWinPopup:
    case kWinTooltip:
      return kWinFlagPopup | kWinFlagNoActivate | (hasOwner ? 0u : kWinFlagTopmost);
    case kWinTopmostPopup:
      return kWinFlagPopup | kWinFlagNoActivate | kWinFlagTopmost;
    case kWinDropDown:
      return kWinFlagPopup | kWinFlagNoActivate | kWinFlagLayered | kWinFlagTopmost;
    default:
      return 0;
  }
}

bool ValidPixels(const Pixels& px) {
  // Dividing rowBytes avoids overflow in width * 4; a width of 10 needs at least 40 bytes.
  return px.bits && px.width > 0 && px.height > 0 && px.rowBytes / 4 >= px.width;
}

}  // namespace wplat
