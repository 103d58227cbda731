// What the command system asks of its neighbours that their public headers
// do not declare yet: the drawing document's block, the grid, the
// subscription events and the macro manager. Ids and records as the
// neighbours answer them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarne.h"

namespace cmdpeer {

enum : MSGID {
  // The drawing document.
  MSG_DocFileGetEntList = 26388,  // the entity list its enumerator walks
  MSG_DocFileGetInsertList = 26389,
  MSG_DocFileCanMake = 26398,   // class code; non-zero when it makes that class
  MSG_DocFileAssignId = 26400,  // IMObject*: gives it the next object id
  MSG_DocFileGetEnum = 26448,   // null: a new enumerator of its entities, or null
  MSG_DocFileRedraw = 26450,
  MSG_DocFileRedrawEnt = 26451,  // MSGS_DocFileRedrawEnt*
  MSG_DocFileGetMenuBar = 26459,
  MSG_DocFilePropsDlg = 26469,  // page name or null
  MSG_DocFileIsAttachOn = 26512,
  MSG_DocFileIsDepthOn = 26513,
  MSG_DocFileDrawCsr = 26533,  // MSGS_DocFileDrawCsr*
  // The drawing's tables, asked through the document, and the answers of
  // their selection dialogs (MSGS_Picked*).
  MSG_LayerFindByName = 13584,  // const char16_t*; the layer id, or 0
  MSG_LayerPicked = 13591,
  MSG_LSPicked = 13847,
  MSG_FSPicked = 14107,
  MSG_DocFileFindSheet = 26544,  // const char16_t*; the sheet entity, or null
  MSG_DlgSheetPicked = 26546,
  // The document's views.
  MSG_ViewGetGDraw = 26626,
  // The grid of the drawing database.
  MSG_GridSnap = 13353,     // GPOINT3D* in and out, x and y snapped
  MSG_GridSnapPt3 = 13354,  // GPOINT3D* in and out
  // Events to the subscription service.
  MSG_EvtCmdEnded = 6404,
  MSG_EvtViewCmdEnded = 6405,
  // To the command manager from the script feed.
  MSG_KeyRestore = 16394,
  MSG_KeyScriptBreak = 16395,
  MSG_CmdMgrRightClick = 14859,
  MSG_DlgPropsClosed = 17166,
  MSG_WebUrlCommand = 34250,
};

struct MSGS_DocFileRedrawEnt {
  IMObject* entity;
  uint32_t redraw;
};
static_assert(sizeof(MSGS_DocFileRedrawEnt) == 16 && offsetof(MSGS_DocFileRedrawEnt, redraw) == 8);

struct MSGS_DocFileDrawCsr {
  IMObject* cmd;
  GPOINT3D* pt;
};
static_assert(sizeof(MSGS_DocFileDrawCsr) == 16 && offsetof(MSGS_DocFileDrawCsr, pt) == 8);

// The session settings record, or null without a session manager.
inline const SESSSETTINGS* Settings() {
  IMObject* s = pgp[hSessionMgr];
  return s ? static_cast<const SESSSETTINGS*>(s->Msg(MSG_SessGetSettings, 0)) : nullptr;
}

}  // namespace cmdpeer
