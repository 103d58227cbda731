// What the shell sends to managers of other subsystems, and the session
// settings record it reads. Those managers answer these ids; an empty slot
// means the manager is absent and the step is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/DocMgr.h"
#include "tarnw/SessionMgr.h"

namespace shell {

// The document manager's, the script runner's and the documents' ids.
using ::MSG_DMgrOpenDoc;
using ::MSG_DocFileAskSave;
using ::MSG_DocFileSavePrior;
using ::MSG_IniSaveDocSet;
using ::MSG_SessGetSettings;

// The session settings record (its address is the answer of
// MSG_SessGetSettings).
using SESSSETTINGS = ::SESSSETTINGS;

// The session's record, or the defaults while there is no session manager.
const SESSSETTINGS& Session();

}  // namespace shell
