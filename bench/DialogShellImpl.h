// The headless shell the dialog benchmarks open their dialogs on: the
// built-in resource pack loaded, as the program has it, and the open
// animation off, since it waits on the clock and both sides of each figure
// open without it.
#pragma once

#include "tarnc/PackMgr.h"
#include "tarnw/SessionMgr.h"
#include "tarnw_testkit/ShellStartImpl.h"

namespace benchdlg {

// Answers the back end, which the host owns.
inline wplat::IHeadlessPlatform* StartDialogShell() {
  wplat::IHeadlessPlatform* plat = shelltest::StartHeadlessShell();
  uint32_t size = 0;
  const uint8_t* pack = PackBuiltin(&size);
  if (auto* packs = GPObj<IPackMgr>(hPackMgr)) packs->PackAddMem(pack, size);
  pgp[hWinMgr]->Msg(MSG_WMgrLoadPackResources, 0);
  if (IMObject* sess = pgp[hSessionMgr])
    if (auto* s = static_cast<SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0))) s->canAnimate = 0;
  return plat;
}

}  // namespace benchdlg
