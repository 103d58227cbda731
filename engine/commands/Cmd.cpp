// The command base: construction onto the command stack, destruction off it
// (a request answering its asker), and the default answers of the protocol.
#include "tarne/Cmd.h"

#include <vector>

#include "commands/CmdSettingsImpl.h"
#include "tarnc/DbEnumSelected.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"

using namespace cmdpeer;

namespace {

// The document of the current canvas, or null when there is no canvas.
IDocFile* CurCanvasDoc() {
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  return static_cast<IDocFile*>(MsgTo(canvas, MSG_CtlGetDoc));
}

}  // namespace

// Commands form a stack linked through m_pAsker: hCurCmd holds the top, and each command remembers
// the one it was started over. The command document in force is saved first, so that the
// destructor can put it back. The type then decides what becomes the asker.
CCmd::CCmd(CMDTYPE type) : CDbObject(pgp[hCommandList], 0), m_type(type) {
  m_pSavedCmdDoc = static_cast<IDocFile*>(pgp[hCmdDoc]);
  m_pDoc = CurCanvasDoc();
  switch (type) {
    case CMDTYPE_ROOT:
      m_pAsker = static_cast<CCmd*>(pgp[hCurCmd]);
      break;
    case CMDTYPE_NORMAL:
      pgp[hCmdDoc] = nullptr;
      // Each destructor makes its asker current, so this walks down to the root.
      while (IMObject* cur = pgp[hCurCmd]) {
        // The root is never released here, so a normal command usually ends up directly above it.
        if (AsBool(cur->Msg(MSG_CmdIsRoot, 0))) break;
        cur->Release();
        if (pgp[hCurCmd] == cur) break;  // a command that would not leave the stack
      }
      m_pAsker = static_cast<CCmd*>(pgp[hCurCmd]);
      break;
    case CMDTYPE_VIEW:
      pgp[hCmdDoc] = nullptr;
      m_pAsker = static_cast<CCmd*>(pgp[hCurCmd]);
      // Saved so that the destructor can hand the same point back: panning or zooming in the
      // middle of another command leaves that command's last point as it was.
      MsgSlot(hCmdMgr, MSG_CmdMgrGetLastPt, MpPtr(&m_ptSavedLast));
      break;
    case CMDTYPE_REQUEST4:
    case CMDTYPE_REQUEST:
      m_pAsker = static_cast<CCmd*>(pgp[hCurCmd]);
      // The reply until an answer replaces it. A request that ends unanswered thus sends its asker
      // MSG_CmdBreak, which the base turns into an abort of the asker as well.
      m_idReply = MSG_CmdBreak;
      break;
  }
  // Must follow the switch, which still reads hCurCmd as the previous command.
  pgp[hCurCmd] = this;
  if (m_pDoc) {
    if (IDialog* dlg = DlgGetCurColorDlg()) {
      for (int32_t role : {0, 1, 3, 4}) {
        MSGS_EntSetColor c{AsU32(m_pDoc->Msg(MSG_EntGetColor, MpU32(static_cast<uint32_t>(role)))), role};
        dlg->Msg(MSG_EntSetColor, MpPtr(&c));
      }
    }
  }
}

// Undoes the constructor by type. The asker becomes current before it gets MSG_CmdRestore, so
// whatever it does in response already finds it on top of the stack.
CCmd::~CCmd() {
  pgp[hCmdDoc] = m_pSavedCmdDoc;
  if (!pgp[hXPMgr]) return;  // shutting down: the stack is going away as a whole
  MsgSlot(hRootCmd, MSG_CmdSetRepeat, MpBool(fRepeatable));
  switch (m_type) {
    case CMDTYPE_ROOT:
      MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(true));
      pgp[hCurCmd] = m_pAsker;
      break;
    case CMDTYPE_NORMAL:
      MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(true));
      // Inside a destructor this call reaches CCmd::Msg and not a derived override, because the
      // derived part is already gone.
      Msg(MSG_CmdUpdCursor, 0);
      pgp[hCurCmd] = m_pAsker;
      MsgTo(m_pAsker, MSG_CmdRestore);
      MsgSlot(hSubscribe, MSG_EvtCmdEnded);
      // An entity still in this slot was never committed, since NewEntityAdded empties the slot
      // when the document takes the entity over. It is released here, except during system
      // shutdown; the slot is cleared either way.
      if (IMObject* dyn = pgp[hDynEnt]) {
        if (!AsBool(MsgSlot(hSystemM, MSG_SysIsShuttingDown))) dyn->Release();
        pgp[hDynEnt] = nullptr;
      }
      MsgTo(m_pDoc, MSG_DocFileRedraw);
      break;
    case CMDTYPE_VIEW:
      MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(true));
      MsgSlot(hCmdMgr, MSG_CmdMgrSetLastPt, MpPtr(&m_ptSavedLast));
      Msg(MSG_CmdUpdCursor, 0);
      pgp[hCurCmd] = m_pAsker;
      MsgTo(m_pAsker, MSG_CmdRestore);
      MsgTo(m_pDoc, MSG_DocFileRedraw);
      MsgSlot(hSubscribe, MSG_EvtViewCmdEnded);
      break;
    case CMDTYPE_REQUEST4:
    case CMDTYPE_REQUEST: {
      pgp[hCurCmd] = m_pAsker;
      // An undo or redo that ended the request takes precedence over its ordinary reply.
      const MSGID reply = m_idReplyOverride ? m_idReplyOverride : m_idReply;
      MsgTo(m_pAsker, MSG_CmdRestore);
      MsgSlot(hDocMgr, MSG_DMgrEraseCsrAll, MpBool(false));
      // Sent last because the reply may end the asker too, running its destructor inside this
      // call. m_pAsker must not be used after this line.
      MsgTo(m_pAsker, reply, m_mpReply);
      break;
    }
  }
  // The first test keeps two empty slots from counting as a match. The manager answers by hiding
  // the prompt and running an automatic save that was put off while a command was active.
  if (pgp[hCurCmd] && pgp[hCurCmd] == pgp[hRootCmd]) MsgSlot(hCmdMgr, MSG_CmdAtRoot);
}

void* CCmd::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdAbort:
      return OnCmdAbort();
    case MSG_CmdBreak:
      // Sent through Msg rather than calling OnCmdAbort directly, so a derived command that
      // handles the abort itself is reached.
      Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdCanRepeat:
      return RtnBool(true);
    case MSG_CmdGetDynEnt:
      return pgp[hDynEnt];
    case MSG_CmdSetColor:
      return OnCmdSetColor(MPARMPTR(const MSGS_CmdColor*));
    case MSG_CtlSetColor:
      return OnCtlSetColor(MPARMPTR(const MSGS_CmdColor*));
    case MSG_CmdDocClosed:
      return OnDocClosed(MPARMPTR(IDocFile*));
    case MSG_CmdRestoreCsr:
      return OnRestoreCsr();
    case MSG_CmdRestoreMouse:
      return OnRestoreMouse();
    case MSG_CmdUpdCursor:
      return OnUpdCursor(MPARMINT);
    case MSG_CmdUndo:
    case MSG_CmdRedo:
      // The destructor of a request passes this on to its asker. With two nested requests, the
      // inner one sends MSG_CmdUndo to the outer, which stores it and releases itself in turn, so
      // the undo travels down the stack.
      m_idReplyOverride = idMsg;
      Release();
      return IM_RTN_NOTHING;
    case MSG_CmdOrthoOk:
      return RtnBool(m_bOrtho);
    case MSG_CmdSetOrthoOk:
      m_bOrtho = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_CmdGetType:
      return RtnInt(m_type);
    case MSG_CmdDocInvalid:
      return OnCmdDocInvalid(MPARMPTR(const MSGS_CmdDocInvalid*));
    case MSG_CmdDocInvalidEx:
      return OnCmdDocInvalidEx(MPARMPTR(const MSGS_CmdDocInvalid*));
    case MSG_CmdError:
      return OnCmdError(MPARMPTR(const char16_t*));
    case MSG_CmdEntOpHitTest:
      return OnEntOpHitTest(MPARMPTR(const MSGS_CmdHitTest*));
    case MSG_CmdEntTargetHitTest:
      return OnEntTargetHitTest(MPARMPTR(IEntity*));
    case MSG_CmdSelActiveObj:
      return SelActiveObj(MPARMPTR(IEntity*));
    case MSG_CmdClearActiveObj:
      return ClearActiveObj();
    case MSG_CmdRedrawEdit:
      return OnRedrawEdit(MPARMPTR(IEntity*));
    case MSG_CmdMouseToPt3:
      return OnMouseToPt3(MPARMPTR(const MSGS_CmdMouseToPt3*));
    case MSG_CmdGetParent:
      return m_pAsker;
    case MSG_CmdSetNotify:
      return OnSetNotify(MPARMPTR(IMObject*));
    case MSG_CmdGetNotify:
      return m_pNotify;
    case MSG_DbOType:
      return RtnU32(0x10001);
    default:
      // A value reply that the command did not take ends it.
      if (idMsg >= MSG_CmdFirstValueReply && idMsg <= MSG_CmdLastValueReply) return OnCmdAbort();
      return IM_RTN_IGNORED;
  }
}

// Deselects whatever is selected in the document, redraws it and lets go of the command. The
// object may be destroyed on return, so callers must not touch its members afterwards.
void* CCmd::OnCmdAbort() {
  if (IDocFile* doc = m_pDoc) {
    doc->Msg(MSG_DocFileEraseCsr, MpBool(true));
    if (auto* en = static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0))) {
      doc->Msg(MSG_DocFileEraseCsr, MpBool(false));
      const auto deselect = [doc](IDbObject* o) {
        // The fallback walk hands over every entity, so those not selected are left without a
        // redraw.
        if (!o->DbIsSelected()) return;
        o->Msg(MSG_DbSetSelected, MpBool(false));
        MSGS_DocFileRedrawEnt r{o, 0};
        doc->Msg(MSG_DocFileRedrawEnt, MpPtr(&r));
      };
      // The drawing's own enumerator finds what is selected without walking
      // every entity: an abort then costs what it deselects.
      std::vector<IDbObject*> selected;
      if (DbEnumSelectedAhead(en, &selected)) {
        for (IDbObject* o : selected) deselect(o);
      } else {
        while (IDbObject* o = en->DbEnumNext()) deselect(o);
      }
      en->Release();
    }
    doc->Msg(MSG_DocFileRedraw, 0);
  }
  Release();
  return IM_RTN_NOTHING;
}

// A refusing document never becomes the command document, whether or not the
// caller gave a text; no document is a refusal too.
void* CCmd::OnCmdDocInvalid(const MSGS_CmdDocInvalid* r) {
  if (!r) return RtnInt(1);
  // Set even if the document then refuses, so an abort that follows cleans up this document and
  // not the earlier one.
  if (r->doc) m_pDoc = r->doc;
  if (r->doc && AsBool(r->doc->Msg(MSG_DocFileCanMake, MpU32(static_cast<uint32_t>(r->classCode))))) {
    pgp[hCmdDoc] = r->doc;
    return RtnInt(0);
  }
  // MSG_CmdError ends in an abort, so a caller that gave a text and receives 1 must treat the
  // command as possibly gone.
  if (r->text) Msg(MSG_CmdError, MpPtr(r->text));
  return RtnInt(1);
}

// Makes the same check with the same answers, 0 for accepted and 1 for refused, but shows no error
// and leaves the command running.
void* CCmd::OnCmdDocInvalidEx(const MSGS_CmdDocInvalid* r) {
  if (!r || !r->doc) return RtnInt(1);
  m_pDoc = r->doc;
  if (!AsBool(r->doc->Msg(MSG_DocFileCanMake, MpU32(static_cast<uint32_t>(r->classCode))))) return RtnInt(1);
  pgp[hCmdDoc] = r->doc;
  return RtnInt(0);
}

void* CCmd::OnCmdError(const char16_t* text) {
  MsgSlot(hCmdMgr, MSG_CtlHideTooltip);
  MakeDlgAlert(RscTextOr(2000, u"Unable to complete command:"), text ? text : u"", nullptr);
  Msg(MSG_CmdAbort, 0);
  return IM_RTN_NOTHING;
}

void* CCmd::OnUpdCursor(int32_t cursor) {
  // Zero asks for the default: 17 when the settings have objActions on, 13 when it is off or there
  // are no settings. Other values go through unchanged.
  if (cursor == 0) {
    const SESSSETTINGS* s = Settings();
    cursor = s && s->objActions ? 17 : 13;
  }
  MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(static_cast<uint32_t>(cursor)));
  return IM_RTN_NOTHING;
}

void* CCmd::OnSetNotify(IMObject* notify) {
  // The previous receiver is returned so that the caller can put it back later.
  IMObject* old = m_pNotify;
  m_pNotify = notify;
  return old;
}

void* CCmd::OnDocClosed(IDocFile* doc) {
  // Without this, the abort and the destructor would send messages to a closed document.
  if (doc && doc == m_pDoc) m_pDoc = nullptr;
  return IM_RTN_NOTHING;
}

void* CCmd::OnCmdSetColor(const MSGS_CmdColor* r) { return OnCtlSetColor(r); }

void* CCmd::OnCtlSetColor(const MSGS_CmdColor* r) {
  if (!r) return IM_RTN_NOTHING;
  // The asker receives MSG_CmdSetColor and makes the same test, so a colour climbs the stack until
  // a command does not pass it on.
  if (AsBool(Msg(MSG_CmdPassColor, 0))) {
    MSGS_CmdColor copy = *r;
    MsgTo(m_pAsker, MSG_CmdSetColor, MpPtr(&copy));
    return IM_RTN_NOTHING;
  }
  MSGS_EntSetColor c{r->color, r->role};
  // The current document is preferred; the canvas's document serves only when that slot is empty.
  IMObject* doc = pgp[hCurDoc] ? pgp[hCurDoc] : CurCanvasDoc();
  MsgTo(doc, MSG_EntSetColor, MpPtr(&c));
  if (IMObject* dyn = pgp[hDynEnt]) dyn->Msg(MSG_EntInitAttr, 0);
  return IM_RTN_NOTHING;
}

void* CCmd::SelActiveObj(IEntity* entity) {
  pgp[hActiveObj] = entity;
  // The two slots change together, because ClearActiveObj needs the document to redraw the object.
  pgp[hActiveObjDoc] = entity ? static_cast<IMObject*>(entity->Msg(MSG_EntGetDoc, 0)) : nullptr;
  return IM_RTN_NOTHING;
}

void* CCmd::ClearActiveObj() {
  IMObject* old = pgp[hActiveObj];
  if (!old) return IM_RTN_NOTHING;
  IMObject* owner = pgp[hActiveObjDoc];
  // Both slots are emptied before the redraw, so drawing code that looks at them no longer finds
  // the object active.
  pgp[hActiveObj] = nullptr;
  pgp[hActiveObjDoc] = nullptr;
  MSGS_DocFileRedrawEnt r{old, 1};
  MsgTo(owner, MSG_DocFileRedrawEnt, MpPtr(&r));
  return IM_RTN_NOTHING;
}

void* CCmd::OnRedrawEdit(IEntity* entity) {
  if (!entity) return IM_RTN_NOTHING;
  auto* doc = static_cast<IMObject*>(entity->Msg(MSG_EntGetDoc, 0));
  const SESSSETTINGS* s = Settings();
  // With editRedraw on, the whole document is invalidated; otherwise only this entity is redrawn.
  if (s && s->editRedraw) {
    MsgTo(doc, MSG_DocFileInvalidate);
  } else {
    MSGS_DocFileRedrawEnt r{entity, 0};
    MsgTo(doc, MSG_DocFileRedrawEnt, MpPtr(&r));
  }
  return IM_RTN_NOTHING;
}

void* CCmd::OnRestoreCsr() {
  if (m_pDoc) {
    MSGS_DocFileDrawCsr r{this, reinterpret_cast<GPOINT3D*>(pgp[ppt3Csr])};
    m_pDoc->Msg(MSG_DocFileDrawCsr, MpPtr(&r));
  }
  return IM_RTN_NOTHING;
}

void* CCmd::OnRestoreMouse() {
  const auto* cur = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt));
  if (!cur || !pgp[hCurCanvas]) return IM_RTN_NOTHING;
  // A copy, so the window manager's own packet keeps its kind. Kind 6 is the plain move, so the
  // canvas acts as if the mouse had just moved to where it already is.
  MOUSEPKT pkt = *cur;
  pkt.kind = 6;
  pgp[hCurCanvas]->Msg(MSG_CtlMouse, MpPtr(&pkt));
  return IM_RTN_NOTHING;
}

void* CCmd::OnMouseToPt3(const MSGS_CmdMouseToPt3* r) {
  if (r && r->pkt && r->out) MouseToPt3(r->pkt, r->out);
  return IM_RTN_NOTHING;
}

// The order matters: the first message writes the world point into out, and the grid then snaps
// that same point in place.
void CCmd::MouseToPt3(const MOUSEPKT* pkt, GPOINT3D* out) {
  if (!pkt || !out) return;
  const POINT dev{pkt->x, pkt->y};
  MSGS_GPDevToWorld3 r{&dev, out};
  MsgSlot(hCsrGDraw, MSG_GPDevToWorld3, MpPtr(&r));
  MsgSlot(hCsrGrid, MSG_GridSnapPt3, MpPtr(out));
}
