// The combo box: an edit field with a small button at its right end that
// opens a drop-down window holding a styled tree list. Picking an item puts
// its text into the field and tells the notify target (MSG_TreeSelected);
// Enter in the field reaches it as the field's MSG_EditCommit. The tree-list
// messages the box does not answer itself go to its list.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"
#include "tarnw/TreeList.h"
#include "tarnw/WinMgr.h"

enum : MSGID {
  // Closes the drop-down. A window that starts moving sends this id to every
  // control in it, so no drop-down stays behind at the old place.
  MSG_ComboClose = MSG_WMgrWindowMoving,
};

constexpr uint32_t CTLTYPE_COMBO = 0x30013;

// The parts of a combo box by id: the edit field, its button, the drop-down
// container and the list in it.
enum : uint32_t {
  COMBO_ID_EDIT = 1,
  COMBO_ID_BUTTON = 2,
  COMBO_ID_DROPDOWN = 3,
  COMBO_ID_LIST = 4,
};

// A new combo box with one reference, already a child of the parent; its
// drop-down is as wide as the box and dropHeight pixels high.
TARNW_API ITreeCtl* MakeComboCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, uint32_t dropHeight);
