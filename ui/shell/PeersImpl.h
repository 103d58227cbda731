// What the shell sends to managers of other subsystems, and the session
// settings record it reads. Those managers answer these ids; an empty slot
// means the manager is absent and the step is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/SessionMgr.h"

namespace shell {

enum : MSGID {
  MSG_CmdRestoreCsr = 3342,
  MSG_CmdToolsCancel = 3572,
  MSG_CmdMgrScreenCapture = 15367,
  MSG_CmdMgrFocus = 15381,
  MSG_CmdMgrHideTip = 15391,
  MSG_SessGetSettings = 5376,
  MSG_DMgrOpenDoc = 25872,
  MSG_DocFileSavePrior = 26386,
  MSG_DocFileAskSave = 26428,
  MSG_IniSaveDocSet = 25602,
  MSG_EntGetTagValue = 2844,
  MSG_TimePauseId = 4616,  // the time manager's pause, by timer id
};

// The session settings record (its address is the answer of
// MSG_SessGetSettings).
using SESSSETTINGS = ::SESSSETTINGS;

// The session's record, or the defaults while there is no session manager.
const SESSSETTINGS& Session();

}  // namespace shell
