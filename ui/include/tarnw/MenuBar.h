// The menu bar: a window's main menu as a row of entries along its top,
// taken from one menu of the menu manager. Pressing an entry opens its
// drop-down menu or runs its command; pressing empty bar space drags the
// window. The bar takes space only while the session's MAINMENU is on.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Export.h"

enum : MSGID {
  // To the document manager on every mouse event inside a bar except a
  // right release and the end of hover: the bar.
  MSG_DMgrMenuBarPress = MSG_DMgrCanvasOfWin,
};

constexpr uint32_t CTLTYPE_MENUBAR = 0x30015;
// The entry table holds at most this many entries; further ones are
// neither drawn nor hit.
constexpr int32_t MENUBAR_MAX_ENTRIES = 64;

// The new bar has one reference and is already a child of the parent; null
// when memory runs out.
TARNW_API IControl* MakeMenuBar(IControl* parent, uint32_t id, uint32_t menu);
