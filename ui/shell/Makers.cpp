#include <array>

#include "shell/MakersImpl.h"
#include "tarnw/BkImage.h"

namespace shell {

namespace {
// Filled while the library loads, read when the window manager is made.
std::array<MAKERFN, 128>& Makers() {
  static std::array<MAKERFN, 128> makers{};
  return makers;
}
}  // namespace

// The image cache of the back buffers.
static const WinMgrMaker kImageCache(hImageMgr, &MakeImageMgr);

MAKERFN ManagerMaker(uint32_t slot) { return slot < Makers().size() ? Makers()[slot] : nullptr; }

void SetManagerMaker(uint32_t slot, MAKERFN make) {
  if (slot < Makers().size()) Makers()[slot] = make;
}

}  // namespace shell
