// What the shell sends to managers of other subsystems, and the session
// settings record it reads. Those managers answer these ids; an empty slot
// means the manager is absent and the step is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"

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

// The session settings record as the session manager keeps it; its address is
// the answer of MSG_SessGetSettings.
struct SESSSETTINGS {
  int64_t startTime;
  int32_t weekStart;
  int32_t reserved1;
  int32_t rbType;
  int32_t mbType;
  int32_t mainMenu;
  int32_t saveCompressed;
  int32_t editRedraw;
  int32_t objActions;
  int32_t reserved2;
  int32_t rolloverAlways;
  int32_t rolloverDrag;
  int32_t rolloverDelay;
  int32_t reserved3;
  int32_t cvtMergeLayer;
  int32_t reserved4;
  int32_t ttWaitMs;
  int32_t ttShowMs;
  double autoSaveMin;
  IMObject* defaultFont;
  int32_t defaultFontIndex;
  int32_t canAnimate;
  int32_t cvtOldEnts;
  int32_t antialiasing;
  IMObject* uiDoc;
  int32_t insideToolbars;
  int32_t untitledDocWins;
  int32_t sysFileDlgs;
  int32_t psMenuWidth;
  int32_t clipWidth;
  int32_t clipHeight;
  IMObject* newsDate;
  IMObject* uiStyleName;
  int32_t textHeight;
  uint8_t noSave;
};
static_assert(offsetof(SESSSETTINGS, rolloverAlways) == 44 && offsetof(SESSSETTINGS, ttWaitMs) == 68 &&
              offsetof(SESSSETTINGS, autoSaveMin) == 80 && offsetof(SESSSETTINGS, untitledDocWins) == 124 &&
              offsetof(SESSSETTINGS, textHeight) == 160);

// The session's record, or the defaults while there is no session manager.
const SESSSETTINGS& Session();

}  // namespace shell
