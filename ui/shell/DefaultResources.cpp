// The resource pack built into the program: registered with the pack
// manager, then read by the resource manager, the menu manager and the font
// registry through the window manager.
#include "tarnc/PackMgr.h"
#include "tarnw/WinApp.h"
#include "tarnw/WinMgr.h"

void LoadDefaultResources() {
  auto* packs = GPObj<IPackMgr>(hPackMgr);
  if (!packs) return;
  uint32_t size = 0;
  const uint8_t* pack = PackBuiltin(&size);
  if (!pack || !packs->PackAddMem(pack, size)) return;
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrLoadPackResources, 0);
}
