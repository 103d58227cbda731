// Ids and records of the classes the dialogs talk to that have no public
// header yet: labels, edits, multi-line texts, the command manager and
// documents. They stand here only until
// their owners' headers carry them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/MLText.h"
#include "tarnw/TreeList.h"
#include "tarnw/Window.h"

namespace dlgpeer {

using ::MSG_MLGetText;
using ::MSG_MLSetText;

enum : MSGID {
  MSG_WMgrPushKeyTarget = 14916,  // IMObject*, null pops
  MSG_WMgrSysDlgNest = 14933,     // non-null: a file dialog opens; null: it closes
  MSG_WMgrSelectUIFont = 15081,   // IDraw*
  MSG_WMgrWinClosing = 15056,     // the window

  MSG_CmdMgrHidePrompt = 15397,

  MSG_LblSetText = 17665,  // const char16_t*, copied
  MSG_LblGetText = 17666,  // answers the text, owned by the label

  MSG_TreeAddItem = 17922,  // MSGS_TreeAddItem*
  MSG_TreeEmpty = 17923,
  MSG_TreeSetSel = 17925,    // int index
  MSG_TreeGetSel = 17926,    // answers the selected index, -1 for none
  MSG_TreeGetItem = 17927,   // int index: answers the item's user value
  MSG_TreeSelected = 17928,  // MSGS_ItemChoice*, to the notify target

  MSG_EditSetText = 18433,  // const char16_t*
  MSG_EditGetText = 18434,  // answers the text, owned by the edit
  MSG_EditCommit = 18435,   // MSGS_EditCommit*, to the notify target
  MSG_EditTab = 18439,      // MSGS_EditCommit*

  MSG_DocFileGetDefExt = 26371,  // answers the extension with its '.'
  MSG_DocFileGetPath = 26372,
};

struct MSGS_EditCommit {
  const char16_t* text;
  IControl* edit;
};
static_assert(sizeof(MSGS_EditCommit) == 16 && offsetof(MSGS_EditCommit, edit) == 8);

}  // namespace dlgpeer
