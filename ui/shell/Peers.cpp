/*
 * Gives the shell's code one settings record to read: the session manager's live one when that
 * manager answers, else a constant set of fallback values.
 */
#include "shell/ShellSessionImpl.h"

namespace shell {

const SESSSETTINGS& Session() {
  // Built once, at the first call. The object pointers stay null here, unlike the manager's
  // strings.
  static const SESSSETTINGS kDefaults = [] {
    SESSSETTINGS s{};
    s.rbType = 1;
    s.mbType = 1;
    s.mainMenu = 1;
    s.editRedraw = 1;
    s.objActions = 1;
    s.reserved2 = 1;
    s.rolloverAlways = 1;
    s.rolloverDrag = 1;
    s.rolloverDelay = 800;
    s.cvtMergeLayer = 1;
    s.ttWaitMs = 200;
    s.ttShowMs = 2500;
    s.autoSaveMin = 1.0;
    s.defaultFontIndex = 2;
    s.cvtOldEnts = 1;
    s.antialiasing = 1;
    s.insideToolbars = 1;
    s.sysFileDlgs = 1;
    s.clipWidth = 500;
    s.clipHeight = 400;
    s.textHeight = 18;
    s.noSave = 1;
    return s;
  }();
  if (IMObject* sess = pgp[hSessionMgr])
    if (auto* rec = static_cast<const SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0))) return *rec;
  return kDefaults;
}

}  // namespace shell
