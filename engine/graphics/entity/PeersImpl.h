// What the entity framework asks of its neighbours that their public
// headers do not declare yet: the drawing document's block, its tables and
// views, the command system, the subscription list. Ids and records as the neighbours answer them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw.h"

namespace entpeer {

enum : MSGID {
  // The drawing document.
  MSG_DocFileRedraw = 26450,
  MSG_DocFileRedrawEnt = 26451,  // MSGS_DocFileRedrawEnt*
  MSG_DocFileMenuKind = 26459,
  MSG_DocFileEditEntity = 26468,  // MSGS_DocFileEditEntity*
  MSG_DocFileGetLineColor = 26475,
  MSG_DocFileIsLoading = 26620,
  // Its tables.
  MSG_LayerGetCurId = 13577,
  MSG_LayerSetCurId = 13578,
  MSG_LayerGetMergeId = 13587,
  MSG_FontTblGetCurId = 14341,
  MSG_FontTblSetCurId = 14342,
  // Views.
  MSG_ViewGetExtents = 26630,
  // The command system.
  MSG_CmdText = 3329,
  MSG_CmdTakesRightClick = 3338,
  MSG_CmdShowsTooltips = 3358,
  MSG_CmdEntOpHitTest = 3408,
  MSG_CmdEntTargetHitTest = 3409,
  MSG_CmdModifyPt = 3414,
  MSG_CmdMgrPromptAtMouse = 15389,
  MSG_CmdMgrClosePromptWin = 15391,
  // A notice through the subscription list.
  MSG_EvtObjErased = 6403,
};

struct MSGS_DocFileRedrawEnt {
  IMObject* entity;
  uint32_t redraw;
};
struct MSGS_DocFileEditEntity {
  void* reserved;
  IMObject* entity;
};
struct MSGS_CmdEntOpHitTest {
  IMObject* exclude;
  int32_t pickMode;
};
struct MSGS_CmdMgrPromptAtMouse {
  IControl* control;
  int32_t x, y;
};
static_assert(sizeof(MSGS_DocFileRedrawEnt) == 16 && offsetof(MSGS_DocFileRedrawEnt, redraw) == 8);
static_assert(sizeof(MSGS_DocFileEditEntity) == 16 && offsetof(MSGS_DocFileEditEntity, entity) == 8);
static_assert(sizeof(MSGS_CmdEntOpHitTest) == 16 && offsetof(MSGS_CmdEntOpHitTest, pickMode) == 8);
static_assert(sizeof(MSGS_CmdMgrPromptAtMouse) == 16 && offsetof(MSGS_CmdMgrPromptAtMouse, x) == 8);

// Sends to a global slot's object; 0 when the slot is empty.
inline void* ToSlot(uint32_t slot, MSGID id, MPPTR mp = 0) {
  IMObject* o = pgp[slot];
  return o ? o->Msg(id, mp) : nullptr;
}
inline void* ToObj(IMObject* o, MSGID id, MPPTR mp = 0) { return o ? o->Msg(id, mp) : nullptr; }

inline bool ShiftDown() { return AsBool(ToSlot(hWinMgr, MSG_WMgrIsShiftDown)); }

}  // namespace entpeer
