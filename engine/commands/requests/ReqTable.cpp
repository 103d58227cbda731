// The table requests (colour, layer, line style, fill style, sheet) and the
// link-point request.
#include <new>
#include <string>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Canvas.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"
#include "tarne/StyleIB.h"

using namespace cmdpeer;

namespace {

// Answers a request for a table entry or a link with one reply to the asker. For table entries,
// m_kind selects the lookup, the dialog and the reply message, and the value comes from typed
// text, from the entity under a click or from the dialog that Enter opens; OnPicked receives that
// dialog's answer. The link request works by mouse alone: moving draws the cursor, drawing it
// finds the entity and stores it in hCsrEnt, and the click reads it from there. Both remember the
// document last under the mouse so that their cursor can be erased when they end.
enum : int32_t { kTablePickMode = 1 };

// The selection dialog of the table, owned by the request, with its preset.
IDialog* OpenTableDialog(TableKind kind, IDocFile* doc, IMObject* owner, uint32_t color, uint32_t item,
                         IMObject* sheet) {
  switch (kind) {
    case TableKind::Color:
      return MakeDlgColorSelect(doc, owner, color, nullptr);
    case TableKind::Layer:
      return MakeDlgLayerSelect(doc, owner, item, nullptr);
    case TableKind::LStyle:
      return MakeDlgLStyleSelect2(doc, owner, item, nullptr);
    case TableKind::FStyle:
      return MakeDlgFStyleSelect2(doc, owner, item, nullptr);
    case TableKind::Sheet:
      // The sheet picker only sends its owner its answer.
      return MakeDlgSheetSelect(doc, reinterpret_cast<IControl*>(owner), AsEntity(sheet), nullptr);
  }
  return nullptr;
}

// Static storage keeps the address sent with MSG_CmdLinkId valid after the request is gone. The
// next left click clears the value.
LINKID g_link{};  // the link-point request's answer, one per kind

// Goes from the packet's canvas to its view and on to the view's processor, giving null as soon as
// one of them is missing.
IGeoProc* ProcessorOf(const MOUSEPKT* pkt) {
  IControl* canvas = pkt ? pkt->target : nullptr;
  auto* view = canvas ? static_cast<IMObject*>(canvas->Msg(MSG_CnvGetView, 0)) : nullptr;
  return view ? static_cast<IGeoProc*>(view->Msg(MSG_ViewGetGDraw, 0)) : nullptr;
}

}  // namespace

// Typed names are looked up in the document that is current now, even if another canvas becomes
// current while the request waits. Without a canvas m_pTableDoc is null.
CCmdReqTable::CCmdReqTable(TableKind kind) : CCmdRequest(), m_kind(kind) {
  fRepeatable = false;
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  m_pTableDoc = canvas ? static_cast<IDocFile*>(canvas->Msg(MSG_CtlGetDoc, 0)) : nullptr;
}

CCmdReqTable::~CCmdReqTable() {
  // The colour request erases its cursor before the script goes on.
  if (m_kind == TableKind::Color && m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
  MsgSlot(hScriptMgr, MSG_ScriptResume);
  if (m_kind != TableKind::Color && m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
  // OnPicked clears m_pDialog first, so only a dialog that has not answered yet is told here. The
  // colour dialog learns that its client is gone but is not asked to end.
  if (m_pDialog) {
    // The dialog answers nobody once this request is gone.
    m_pDialog->Msg(MSG_CtlClientGone, 0);
    if (m_kind != TableKind::Color) m_pDialog->Msg(MSG_CtlReqDlgEnd, 0);
  }
}

MSGID CCmdReqTable::ValueReply() const {
  // Indexed by TableKind, so the order must follow that enum, as must kFind in OnText. A new kind
  // needs an entry in both.
  static constexpr MSGID kReply[] = {MSG_CmdColor, MSG_CmdLayer, MSG_CmdLStyle, MSG_CmdFStyle, MSG_CmdSheet};
  return kReply[static_cast<int32_t>(m_kind)];
}

void* CCmdReqTable::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
    case MSG_ScriptRunText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CmdBreak:
      return OnBreak();
    case MSG_CmdAbort:
      ReplyWith(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    case MSG_DlgColorPicked:
    case MSG_LayerPicked:
    case MSG_LSPicked:
    case MSG_FSPicked:
    case MSG_DocFileSheetChosen:
      return OnPicked(idMsg, mp);
    case MSG_CmdDrawCsr: {
      const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*);
      if (!r) return IM_RTN_NOTHING;
      // The pick cursor is left out while a fill style dialog is open; the asker still draws its
      // own part below.
      if (r->gdraw && r->pt && !(m_kind == TableKind::FStyle && m_pDialog))
        r->gdraw->Msg(MSG_GPPickCsr, MpPtr(r->pt));
      MSGS_CmdDrawCsr copy = *r;
      return MsgTo(m_pAsker, MSG_CmdDrawCsr, MpPtr(&copy));
    }
    case MSG_CmdRestore:
      if (m_pAsker) m_pAsker->Msg(MSG_CmdRestore, 0);
      MsgSlot(hCmdMgr, MSG_CmdMgrKeepPrompt);
      return IM_RTN_NOTHING;
    // The presets matter only if they arrive before Enter, since OnBreak reads them when it opens
    // the dialog. The role also chooses which colour FromEntity asks an entity for.
    case MSG_CmdSetDefColor:
      if (const auto* c = MPARMPTR(const MSGS_CmdColor*)) {
        m_presetColor = c->color;
        m_presetRole = c->role;
      }
      return IM_RTN_NOTHING;
    case MSG_CmdSetDefItem:
      // The message parameter is the id itself, not a pointer to it.
      m_presetItem = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_CmdSetDefSheet:
      m_pPresetSheet = MPARMPTR(IMObject*);
      return IM_RTN_NOTHING;
    case MSG_CmdSetColor:
    case MSG_EntSetColor:
      // A palette colour picked while a colour is asked is the answer.
      if (m_kind == TableKind::Color) {
        if (const auto* c = MPARMPTR(const MSGS_CmdColor*)) ReplyWith(MSG_CmdColor, c->color);
        return IM_RTN_NOTHING;
      }
      return CCmd::Msg(idMsg, mp);
    case MSG_CmdPassColor:
      // False for the colour request, which takes a set colour as its own answer above.
      return RtnBool(m_kind != TableKind::Color);
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(false);
    case MSG_CmdWantsRButton:
      return RtnBool(true);
    case MSG_CmdGetDynEnt:
    case MSG_CmdTypedText:
      return MsgTo(m_pAsker, idMsg, mp);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

void* CCmdReqTable::OnText(const char16_t* text) {
  std::u16string name = text ? text : u"";
  // A script variable needs at least one character between the brackets: "$(A)" is expanded, "$()"
  // is taken as it stands. If the script manager returns null, the typed text itself is looked up.
  if (name.size() > 3 && name.compare(0, 2, u"$(") == 0 && name.back() == u')') {
    if (const auto* v =
            static_cast<const char16_t*>(MsgSlot(hScriptMgr, MSG_ScriptExpandVar, MpPtr(name.c_str()))))
      name = std::u16string(v);
  }
  // Colours have no lookup by name, so the text must scan as an integer. A failure replies a break
  // here, while an unknown name of the other kinds aborts.
  if (m_kind == TableKind::Color) {
    auto* svc = GPObj<IServices>(hServices);
    const char16_t* cur = name.c_str();
    int32_t v = 0;
    char16_t stop = 0;
    if (svc && svc->SvcScanInt(&cur, &v, &stop))
      ReplyWith(MSG_CmdColor, static_cast<uint32_t>(v));
    else
      ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  static constexpr MSGID kFind[] = {0, MSG_LayerFindByName, MSG_LSFindByName, MSG_FSFindByName,
                                    MSG_DocFileFindSheet};
  void* found = MsgTo(m_pTableDoc, kFind[static_cast<int32_t>(m_kind)], MpPtr(name.c_str()));
  if (found)
    ReplyWith(ValueReply(), reinterpret_cast<MPPTR>(found));
  else
    ReplyWith(MSG_CmdAbort, 0);
  return IM_RTN_NOTHING;
}

// Reads from the entity the property that m_kind asks for. The value counts only when the result
// is true; false means that the entity has none, and OnMouse then replies as if nothing had been
// hit.
bool CCmdReqTable::FromEntity(IEntity* e, MPPTR* value) {
  switch (m_kind) {
    case TableKind::Color: {
      const uint32_t c = AsU32(e->Msg(MSG_EntGetColor, MpU32(static_cast<uint32_t>(m_presetRole))));
      // The entity's colour goes through the palette when there is one; otherwise the raw value is
      // the answer.
      auto* pal = GPObj<IPaletteMgr>(hPaletteMgr);
      *value = pal ? pal->PalResolve(c) : c;
      return true;
    }
    case TableKind::Layer:
    case TableKind::LStyle: {
      const ENTPROPS* p = e->EntGetProps();
      if (!p) return false;
      *value = m_kind == TableKind::Layer ? p->layer : p->lstyle;
      return true;
    }
    case TableKind::FStyle: {
      const auto* fill = static_cast<const uint32_t*>(e->Msg(MSG_FSGetFillAttr, 0));
      if (!fill) return false;
      *value = fill[0];
      return true;
    }
    case TableKind::Sheet: {
      auto* sheet = static_cast<IMObject*>(e->Msg(MSG_EntGetSheet, 0));
      *value = MpPtr(sheet);
      return sheet != nullptr;
    }
  }
  return false;
}

void* CCmdReqTable::OnMouse(MOUSEPKT* pkt) {
  if (!pkt) return IM_RTN_NOTHING;
  if (pkt->kind == MOUSE_LEAVE) {
    if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
    return IM_RTN_NOTHING;
  }
  IGeoProc* gp = ProcessorOf(pkt);
  if (!gp) return IM_RTN_NOTHING;
  const POINT dev{pkt->x, pkt->y};
  MSGS_GPDevToWorld3 w{&dev, &m_pt};
  gp->Msg(MSG_GPDevToWorld3, MpPtr(&w));
  // ProcessorOf gave a processor, so pkt->target cannot be null here. The document is kept for the
  // erase on leaving the view and in the destructor.
  m_pCsrDoc = static_cast<IDocFile*>(pkt->target->Msg(MSG_CtlGetDoc, 0));
  switch (pkt->kind) {
    case MOUSE_LDOWN: {
      if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
      // A click that yields no value breaks a colour request and aborts the others, the same split
      // as for typed text.
      const MSGID none = m_kind == TableKind::Color ? MSG_CmdBreak : MSG_CmdAbort;
      if (!m_pCsrDoc) {
        ReplyWith(MSG_CmdBreak, 0);
        return IM_RTN_NOTHING;
      }
      MSGS_CmdHitTest h{static_cast<IEntity*>(pgp[hDynEnt]), kTablePickMode, 0};
      auto* e = static_cast<IEntity*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
      pgp[hCsrEnt] = e;
      MPPTR value = 0;
      if (e && FromEntity(e, &value))
        ReplyWith(ValueReply(), value);
      else
        ReplyWith(none, 0);
      return IM_RTN_NOTHING;
    }
    // The right button acts as Enter and opens the dialog.
    case MOUSE_RDOWN:
      if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
      return OnBreak();
    case MOUSE_MOVE:
      if (m_pCsrDoc) {
        MSGS_DocFileDrawCsr d{this, &m_pt};
        m_pCsrDoc->Msg(MSG_DocFileDrawCsr, MpPtr(&d));
      }
      return IM_RTN_NOTHING;
    default:
      return IM_RTN_NOTHING;
  }
}

// Enter opens the table's selection dialog; the request waits for it.
void* CCmdReqTable::OnBreak() {
  // A second Enter while the dialog is open must not open another one.
  if (m_pDialog) return IM_RTN_NOTHING;
  auto* canvas = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurCanvas));
  auto* doc = canvas ? static_cast<IDocFile*>(canvas->Msg(MSG_CtlGetDoc, 0)) : nullptr;
  // A picker that cannot open answers its cancel at once, which ends this
  // request: it stays alive until the picker is back.
  AddRef();
  IDialog* d = OpenTableDialog(m_kind, doc, this, m_presetColor, m_presetItem, m_pPresetSheet);
  // If the picker has already answered, OnPicked has run and the dialog must not be stored, or the
  // destructor would send messages to it. If none opened and nothing was replied, a break ends the
  // request.
  if (!Replied()) {
    m_pDialog = d;
    if (!d) ReplyWith(MSG_CmdBreak, 0);
  }
  // This may destroy the request, so no member may be used after it.
  Release();
  return IM_RTN_NOTHING;
}

// A cancelled dialog aborts: its empty answer is no value.
void* CCmdReqTable::OnPicked(MSGID id, MPPTR mp) {
  // Cleared before the reply, because the reply can end the request and the destructor must not
  // address a dialog that has just answered.
  m_pDialog = nullptr;
  if (id == MSG_DlgColorPicked) {
    const auto* r = reinterpret_cast<const MSGS_DlgColorPicked*>(mp);
    if (r && r->color)
      ReplyWith(MSG_CmdColor, r->value);
    else
      ReplyWith(MSG_CmdAbort, 0);
    return IM_RTN_NOTHING;
  }
  const auto* r = reinterpret_cast<const MSGS_Picked*>(mp);
  // A null name marks a cancelled dialog; the id is sent only along with a name.
  if (r && r->name)
    ReplyWith(ValueReply(), r->id);
  else
    ReplyWith(MSG_CmdAbort, 0);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Link points

CCmdReqLinkPt::CCmdReqLinkPt() : CCmdRequest() { fRepeatable = false; }

CCmdReqLinkPt::~CCmdReqLinkPt() {
  if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
}

void* CCmdReqLinkPt::Msg(MSGDISPATCH) {
  switch (idMsg) {
    // A link cannot be typed: whatever the text says, it ends the request like Enter.
    case MSG_CmdText:
    case MSG_CmdBreak:
      ReplyWith(MSG_CmdBreak, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdAbort:
      ReplyWith(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdRestore:
    case MSG_CmdGetDynEnt:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdPassColor:
      return RtnBool(true);
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(false);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

void* CCmdReqLinkPt::OnMouse(MOUSEPKT* pkt) {
  if (!pkt || MBDynPan(pkt)) return IM_RTN_NOTHING;
  if (pkt->kind == MOUSE_RDOWN) {
    ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  if (pkt->kind == MOUSE_LEAVE) {
    if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
    return IM_RTN_NOTHING;
  }
  auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
  if (!gp) return IM_RTN_NOTHING;
  const POINT dev{pkt->x, pkt->y};
  MSGS_GPDevToWorld3 w{&dev, &m_pt};
  gp->Msg(MSG_GPDevToWorld3, MpPtr(&w));
  // Remembered only for erasing; the cursor itself is drawn through hCsrDoc.
  if (pkt->target) m_pCsrDoc = static_cast<IDocFile*>(pkt->target->Msg(MSG_CtlGetDoc, 0));
  if (pkt->kind == MOUSE_MOVE) {
    if (IMObject* doc = pgp[hCsrDoc]) {
      MSGS_DocFileDrawCsr d{this, &m_pt};
      doc->Msg(MSG_DocFileDrawCsr, MpPtr(&d));
    }
  } else if (pkt->kind == MOUSE_LDOWN) {
    // No hit test is made on the click. It takes the entity that OnDrawCsr stored when the cursor
    // was last drawn, so the drawing on each move is part of the pick.
    auto* e = static_cast<IEntity*>(pgp[hCsrEnt]);
    // Emptied first so that no link from an earlier request is left in it. The entity fills it
    // with the link near m_pt; with no entity or no such link the reply is a break.
    g_link = LINKID{};
    MSGS_EntGetInfo q{EGI_NEAR_LINK, &m_pt, &g_link};
    if (e && AsBool(e->Msg(MSG_EntGetInfo, MpPtr(&q))))
      ReplyWith(MSG_CmdLinkId, MpPtr(&g_link));
    else
      ReplyWith(MSG_CmdBreak, 0);
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqLinkPt::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r) return IM_RTN_NOTHING;
  MSGS_CmdDrawCsr copy = *r;
  if (m_pAsker) m_pAsker->Msg(MSG_CmdDrawCsr, MpPtr(&copy));
  MSGS_CmdHitTest h{static_cast<IEntity*>(pgp[hDynEnt]), kTablePickMode, 0};
  auto* e = static_cast<IEntity*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
  // Stored even when null, so that a click after the cursor has left an entity does not pick that
  // entity.
  pgp[hCsrEnt] = e;
  if (e) MarkLinkPts(r->gdraw, e);
  return IM_RTN_NOTHING;
}
