#include <array>

#include "shell/MakersImpl.h"
#include "tarnw/BkImage.h"
#include "tarnw/Font.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/PrintMgr.h"

namespace shell {

namespace {
// Filled while the library loads, read when the window manager is made.
std::array<MAKERFN, 128>& Makers() {
  static std::array<MAKERFN, 128> makers{};
  return makers;
}
}  // namespace

// The makers of the managers that already exist in the library.
static const WinMgrMaker kImageCache(hImageMgr, &MakeImageMgr);
static const WinMgrMaker kControlFactory(hMakeMgr, &MakeMakeMgr);
static const WinMgrMaker kFontRegistry(hIntFontMgr, &MakeIntFontMgr);
static const WinMgrMaker kFontManager(hFontMgr2, &MakeFontMgr2);
static const WinMgrMaker kPrintManager(hPrintMgrM, &MakePrintMgrM);

MAKERFN ManagerMaker(uint32_t slot) { return slot < Makers().size() ? Makers()[slot] : nullptr; }

void SetManagerMaker(uint32_t slot, MAKERFN make) {
  if (slot < Makers().size()) Makers()[slot] = make;
}

}  // namespace shell
