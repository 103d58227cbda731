// The pick requests: one entity, or a set of them gathered by clicks,
// windows, colour, object id, Ctrl+A and typed coordinates.
#include <cstdlib>
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Canvas.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"

using namespace cmdpeer;

namespace {

// Lets the user choose entities, either one or a whole set. A typed point in the single request
// and the clicks and windows of the set request work alike: PickScope gives an enumerator, the
// entities are drawn through a pick processor, and a hit is read from it. The single request
// answers once and ends. The set request marks entities as selected in the document and keeps a
// count, moving by m_state between clicks, window, colour and object id, until Finish reports the
// result or Abort clears the selection.
enum : int32_t { kPickMode = 1 };

// Where the raw cursor point goes when no canvas has given the slot one.
GPOINT3D g_raw{};
// Points an empty slot at storage that lives as long as the program, so the address stays good
// after the request is gone; storage already in the slot is written through instead.
void SetRawPt(const GPOINT3D& p) {
  if (!pgp[ppt3CsrRaw]) pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&g_raw);
  *reinterpret_cast<GPOINT3D*>(pgp[ppt3CsrRaw]) = p;
}

bool Visible(IDbObject* o) { return AsBool(o->Msg(MSG_EntIsVisible, 0)); }

// Reads exactly two typed numbers.
bool TwoNumbers(const char16_t* text, GPOINT3D* out) {
  // Room for a third number, so that 1,2,3 is counted as 3 and refused instead of being cut to
  // two.
  double v[3] = {0, 0, 0};
  const char16_t* p = text ? text : u"";
  MSGS_CmdMgrScanExpr s{&p, SCANEXPR_NUMBER, 0, v, 3, 0, nullptr};
  if (AsInt(MsgSlot(hCmdMgr, MSG_CmdMgrScanExpr, MpPtr(&s))) != 2) return false;
  *out = GPOINT3D{v[0], v[1], 0};
  return true;
}

void EraseCsr() { MsgSlot(hCurDoc, MSG_DocFileEraseCsr, MpBool(true)); }

}  // namespace

// Enumerates the object that the view in hCsrGDraw shows, or the whole document when it shows
// none. Null when there is no document or the shown id is not found; there is no falling back to
// the document then. The caller has to release the result, as the MRef holders do.
IDbEnumObj* PickScope() {
  IMObject* doc = pgp[hCurDoc];
  if (!doc) return nullptr;
  const uint32_t shown = AsU32(MsgSlot(hCsrGDraw, MSG_ViewGetObjId));
  if (shown) {
    auto* obj = static_cast<IMObject*>(doc->Msg(MSG_IdxGet, MpU32(shown)));
    return obj ? static_cast<IDbEnumObj*>(obj->Msg(MSG_DbGetEnum, 0)) : nullptr;
  }
  return static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0));
}

// ---------------------------------------------------------------------------
// One entity

CCmdReqPick1::CCmdReqPick1(bool modify) : CCmdRequest(), m_bModify(modify) {
  fRepeatable = false;
  pgp[hCurReqPick] = this;
}

CCmdReqPick1::~CCmdReqPick1() {
  MsgSlot(hScriptMgr, MSG_ScriptResume);
  if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
  // A later pick request may have taken the slot, and its entry must stay.
  if (pgp[hCurReqPick] == this) pgp[hCurReqPick] = nullptr;
}

void* CCmdReqPick1::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
      return OnText(MPARMPTR(const char16_t*));
    case MSG_CmdMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CmdRestore:
    case MSG_CmdGetDynEnt:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdAbort:
    case MSG_CmdBreak:
      ReplyWith(idMsg, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(false);
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdPassColor:
      return RtnBool(true);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

void* CCmdReqPick1::OnMouse(MOUSEPKT* pkt) {
  if (!pkt || MBDynPan(pkt)) return IM_RTN_NOTHING;
  IControl* canvas = pkt->target;
  auto* view = canvas ? static_cast<IMObject*>(canvas->Msg(MSG_CnvGetView, 0)) : nullptr;
  auto* gp = view ? static_cast<IGeoProc*>(view->Msg(MSG_ViewGetGDraw, 0)) : nullptr;
  if (!gp) return IM_RTN_NOTHING;
  if (pkt->kind == MOUSE_LEAVE) {
    if (m_pCsrDoc) m_pCsrDoc->Msg(MSG_DocFileEraseCsr, MpBool(true));
    return IM_RTN_NOTHING;
  }
  const POINT dev{pkt->x, pkt->y};
  MSGS_GPDevToWorld3 w{&dev, &m_pt};
  gp->Msg(MSG_GPDevToWorld3, MpPtr(&w));
  // Stored before any reply: the point modifiers read this slot when the entity reaches them.
  SetRawPt(m_pt);
  MSGS_CmdHitTest h{static_cast<IEntity*>(pgp[hDynEnt]), kPickMode, 0};
  pgp[hCsrEnt] = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&h)));
  m_pCsrDoc = static_cast<IMObject*>(canvas->Msg(MSG_CtlGetDoc, 0));
  IMObject* cmdDoc = pgp[hCmdDoc];
  if (pkt->kind == MOUSE_MOVE) {
    // With a document bound to the command, the cursor is drawn only while the mouse is in that
    // document; a press elsewhere ends with a break below.
    if (m_pCsrDoc && (!cmdDoc || cmdDoc == pgp[hCsrDoc])) {
      MSGS_DocFileDrawCsr d{this, &m_pt};
      m_pCsrDoc->Msg(MSG_DocFileDrawCsr, MpPtr(&d));
    }
  } else if (pkt->kind == MOUSE_LDOWN) {
    if (cmdDoc && cmdDoc != pgp[hCsrDoc])
      ReplyWith(MSG_CmdBreak, 0);
    else
      ReplyWith(MSG_CmdEnt, MpPtr(pgp[hCsrEnt]));  // null when nothing was hit
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqPick1::OnText(const char16_t* line) {
  GPOINT3D pt{};
  auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
  if (!TwoNumbers(line, &pt) || !gp) {
    ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  EraseCsr();
  MRef<IDbEnumObj> en(PickScope());
  MRef<IGeoProc> pick(en ? MakeGPick(gp, &pt) : nullptr);
  IMObject* hit = nullptr;
  if (pick) {
    pick->Msg(MSG_GPSetPickMode, MpU32(kPickMode));
    while (IDbObject* o = en->DbEnumNext()) {
      if (!Visible(o)) continue;
      o->Msg(MSG_EntDraw, MpPtr(pick.get()));
      if (!AsBool(pick->Msg(MSG_GPIsHit, 0))) continue;
      hit = static_cast<IMObject*>(pick->Msg(MSG_GPGetHitObj, 0));
      // The processor may name no object for its hit; the entity just drawn is taken then. The
      // first hit ends the search, so no reset is needed.
      if (!hit) hit = o;
      break;
    }
  }
  if (!hit) {
    ReplyWith(MSG_CmdBreak, 0);
    return IM_RTN_NOTHING;
  }
  // Without this the asker would find the place of the last mouse move, not the typed point.
  SetRawPt(pt);
  ReplyWith(MSG_CmdEnt, MpPtr(hit));
  return IM_RTN_NOTHING;
}

void* CCmdReqPick1::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r) return IM_RTN_NOTHING;
  if (r->gdraw && r->pt) r->gdraw->Msg(MSG_GPPickCsr, MpPtr(r->pt));
  MSGS_CmdDrawCsr copy = *r;
  return MsgTo(m_pAsker, MSG_CmdDrawCsr, MpPtr(&copy));
}

// ---------------------------------------------------------------------------
// Selection sets

CCmdReqPickSS::CCmdReqPickSS(bool modify, bool multiple)
    : CCmdRequest(), m_bModify(modify), m_bMultiple(multiple) {
  fRepeatable = false;
  pgp[hCurDoc] = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetCurDoc));
  // Keeps a running script from going on while the user selects; the destructor lifts the hold and
  // only then resumes it.
  MsgSlot(hScriptMgr, MSG_ScriptHold, MpBool(true));
}

CCmdReqPickSS::~CCmdReqPickSS() {
  MsgSlot(hScriptMgr, MSG_ScriptHold, MpBool(false));
  MsgSlot(hScriptMgr, MSG_ScriptResume);
  EraseCsr();
}

void* CCmdReqPickSS::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdText:
      MsgSlot(hCmdMgr, MSG_CmdMgrRunTransCmd, mp);
      return IM_RTN_NOTHING;
    case MSG_CmdMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CmdRestore:
      return OnRestore();
    case MSG_CmdAbort:
      Abort();
      return IM_RTN_NOTHING;
    // Break is the normal end here: what is selected so far is the answer.
    case MSG_CmdBreak:
      Finish();
      return IM_RTN_NOTHING;
    case MSG_CmdDrawCsr:
      return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
    case MSG_CmdKey:
      return OnKey(static_cast<uint32_t>(mp));
    case MSG_CmdWantsRButton:
    case MSG_CmdPassColor:
      return RtnBool(true);
    case MSG_CmdGetDynEnt:
      return MsgTo(m_pAsker, idMsg, mp);
    case MSG_CmdInt:
      return OnObjectId(MPARMINT);
    case MSG_CmdColor:
      return OnColor(static_cast<uint32_t>(mp));
    case MSG_CmdCanRepeat:
    case MSG_CmdSpaceIsEnter:
      return RtnBool(false);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

void* CCmdReqPickSS::OnRestore() {
  struct Row {
    uint32_t id;
    const char16_t* text;
  };
  static constexpr Row kPrompts[] = {{404, u"Pick entities (%1 selected): "},
                                     {405, u"Pick in window (%1 selected): "},
                                     {409, u"Pick by color (%1 selected): "},
                                     {429, u"Pick Object Id (%1 selected):"}};
  // m_state picks the row: 0 clicks, 1 window, 2 colour, 3 object id; other values get the first.
  const Row& row = kPrompts[m_state >= 0 && m_state < 4 ? m_state : 0];
  uint32_t id = row.id;
  // The asker may put its own resource id in place of 404; the built-in text stays the fallback.
  if (m_state == 0 && m_pAsker) {
    const uint32_t own = AsU32(m_pAsker->Msg(MSG_CmdGetPickPrompt, 0));
    if (own) id = own;
  }
  char16_t text[200] = {};
  SvcStFormat(text, u"i", RscTextOr(id, row.text), static_cast<int32_t>(m_count));
  ReqPrompt(text);
  return IM_RTN_NOTHING;
}

bool CCmdReqPickSS::Eligible(IDbObject* o) {
  return Visible(o) && !(m_bModify && AsBool(o->Msg(MSG_EntIsLayerLocked, 0)));
}

void CCmdReqPickSS::Take(IDbObject* o) {
  // Scan tests visibility but not the lock, so locked layers are turned away here.
  if (m_bModify && AsBool(o->Msg(MSG_EntIsLayerLocked, 0))) return;
  const bool selected = o->DbIsSelected();
  // Adding skips what is selected, removing skips what is not, so a second hit on an entity cannot
  // count twice.
  if (selected != m_bDeselect) return;  // already as this operation wants it
  if (m_bDeselect) {
    // Entities selected before this request began are not in the count, so it is kept from going
    // below 0.
    if (m_count) --m_count;
  } else {
    ++m_count;
  }
  ++m_changed;
  o->Msg(MSG_DbSetSelected, MpBool(!m_bDeselect));
}

// Every entity under the processor is taken, then the sub-lists of those
// that missed.
void CCmdReqPickSS::Scan(IDbEnumObj* en, IGeoProc* pick) {
  if (!en) return;
  while (IDbObject* o = en->DbEnumNext()) {
    if (!Visible(o)) continue;
    o->Msg(MSG_EntDraw, MpPtr(pick));
    if (AsBool(pick->Msg(MSG_GPIsHit, 0))) {
      auto* hit = static_cast<IDbObject*>(pick->Msg(MSG_GPGetHitObj, 0));
      Take(hit ? hit : o);
      // The hit would otherwise stick to the processor and the next entity would pass as hit.
      pick->Msg(MSG_GPResetHit, 0);
    } else if (o->DbHasSL()) {
      MRef<IDbEnumObj> sub(o->DbGetEnum());
      Scan(sub.get(), pick);
    }
  }
}

void CCmdReqPickSS::Repaint() {
  if (m_changed) MsgSlot(hCurDoc, MSG_DocFileInvalidate);
}

void CCmdReqPickSS::PickAt() {
  EraseCsr();
  MRef<IDbEnumObj> en(PickScope());
  if (!en) {
    Abort();
    return;
  }
  m_changed = 0;
  // A typed point may come while the cursor slot is empty; the last view used stands in. Without
  // one either, nothing is hit.
  auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw] ? pgp[hCsrGDraw] : m_pLastGp);
  MRef<IGeoProc> pick(gp ? MakeGPick(gp, &m_pt) : nullptr);
  if (pick) {
    pick->Msg(MSG_GPSetPickMode, MpU32(kPickMode));
    Scan(en.get(), pick.get());
  }
  Repaint();
  // Nothing changed means a miss, or an entity already in the wanted state; both make the point
  // the first corner of a window.
  if (!m_changed) {
    m_first = m_pt;
    m_state = 1;
  }
  OnRestore();
}

void CCmdReqPickSS::PickWindow() {
  EraseCsr();
  m_state = 0;
  MRef<IDbEnumObj> en(PickScope());
  if (!en) {
    Abort();
    return;
  }
  m_changed = 0;
  auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw] ? pgp[hCsrGDraw] : m_pLastGp);
  MRef<IGeoProc> pick(gp ? MakeGPick(gp, &m_first, &m_pt) : nullptr);
  if (pick) Scan(en.get(), pick.get());
  Repaint();
  OnRestore();
}

void* CCmdReqPickSS::OnMouse(MOUSEPKT* pkt) {
  if (!pkt || MBDynPan(pkt) || !pgp[hCsrDoc]) return IM_RTN_NOTHING;
  // Other documents take no picks. A right press there still ends the request.
  if (pgp[hCsrDoc] != pgp[hCurDoc]) {
    MsgSlot(hCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
    if (pkt->kind == MOUSE_RDOWN) {
      if (m_count)
        ReplyWith(MSG_CmdSelected, 0);
      else
        ReplyWith(MSG_CmdBreak, 0);
    }
    return IM_RTN_NOTHING;
  }
  auto* gp = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
  if (!gp) return IM_RTN_NOTHING;
  const POINT dev{pkt->x, pkt->y};
  MSGS_GPDevToWorld3 w{&dev, &m_pt};
  gp->Msg(MSG_GPDevToWorld3, MpPtr(&w));
  m_pLastGp = gp;
  // A press is a click or the start of a window: which, the release or a
  // drag past the threshold tells, wherever the press was.
  const bool far = std::abs(pkt->x - m_press.x) > 4 || std::abs(pkt->y - m_press.y) > 4;
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      m_bDeselect = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
      if (m_state == 0) {
        m_press = POINT{pkt->x, pkt->y};
        m_pressPt = m_pt;
        m_bPressed = true;
      } else if (m_state == 1) {
        // Second click of a window begun by a miss. It closes on the press, and the release that
        // follows does nothing, as the state is 0 and no press is noted.
        PickWindow();
      }
      break;
    case MOUSE_LUP:
      if (m_bPressed && m_state == 0) {
        m_bPressed = false;
        if (far) {
          m_first = m_pressPt;
          m_bDeselect = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
          PickWindow();
        } else {
          // The press counts, so a slight slip of up to 4 does not move the pick.
          m_pt = m_pressPt;
          PickAt();
        }
      } else if (m_state == 1 && far) {
        // The end of a window opened by dragging; Shift is read again, as it may have changed
        // since the press.
        m_bDeselect = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
        PickWindow();
      }
      m_bPressed = false;
      break;
    case MOUSE_RDOWN:
      m_bPressed = false;
      Finish();
      break;
    case MOUSE_LDRAG:
    case MOUSE_MOVE:
      if (pkt->kind == MOUSE_LDRAG && m_bPressed && m_state == 0 && far) {
        // The window's rubber band follows from here on.
        m_bPressed = false;
        EraseCsr();
        m_first = m_pressPt;
        m_state = 1;
        OnRestore();
      }
      if (pkt->kind == MOUSE_MOVE || m_state == 1) {
        MSGS_DocFileDrawCsr d{this, &m_pt};
        MsgSlot(hCsrDoc, MSG_DocFileDrawCsr, MpPtr(&d));
      }
      break;
    default:
      break;
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqPickSS::OnDrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r || !r->gdraw || !r->pt) return IM_RTN_NOTHING;
  if (m_state == 1) {
    MSGS_GPWinCsr w{r->pt, &m_first, static_cast<IGeoProc*>(pgp[hCsrGDraw])};
    r->gdraw->Msg(MSG_GPWinCsr, MpPtr(&w));
  } else if (m_state == 3) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(13));
  } else {
    r->gdraw->Msg(MSG_GPPickCsr, MpPtr(r->pt));
  }
  return IM_RTN_NOTHING;
}

void* CCmdReqPickSS::OnColor(uint32_t color) {
  m_state = 0;
  auto* pal = GPObj<IPaletteMgr>(hPaletteMgr);
  // Both sides of the comparison go through the palette, so a colour is matched by what it
  // resolves to.
  const uint32_t want = pal ? pal->PalResolve(color) : color;
  EraseCsr();
  m_changed = 0;
  IMObject* doc = pgp[hCurDoc];
  MRef<IDbEnumObj> en(doc ? static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0)) : nullptr);
  if (!en) {
    Abort();
    return IM_RTN_NOTHING;
  }
  while (IDbObject* o = en->DbEnumNext()) {
    if (!Eligible(o) || o->DbIsSelected()) continue;
    const uint32_t c = AsU32(o->Msg(MSG_EntGetColor, 0));
    if ((pal ? pal->PalResolve(c) : c) == want) Take(o);
  }
  Repaint();
  OnRestore();
  return IM_RTN_NOTHING;
}

void* CCmdReqPickSS::OnObjectId(int32_t id) {
  if (m_state != 3) {
    Repaint();
    OnRestore();
    return IM_RTN_NOTHING;
  }
  m_state = 0;
  EraseCsr();
  m_changed = 0;
  IMObject* doc = pgp[hCurDoc];
  MRef<IDbEnumObj> en(doc ? static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0)) : nullptr);
  if (en) {
    while (IDbObject* o = en->DbEnumNext()) {
      if (!Eligible(o) || o->DbId() != static_cast<uint32_t>(id)) continue;
      // Shift is read on the match, since the question came between the # key and the answer.
      m_bDeselect = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
      Take(o);
    }
  }
  Repaint();
  OnRestore();
  return IM_RTN_NOTHING;
}

void CCmdReqPickSS::All() {
  EraseCsr();
  MRef<IDbEnumObj> en(PickScope());
  if (!en) {
    Abort();
    return;
  }
  // Counts anew: entities selected earlier come by again in the loop and would be counted twice.
  m_count = 0;
  // One redraw of the drawing shows the whole selection.
  while (IDbObject* o = en->DbEnumNext()) {
    if (!Eligible(o)) continue;
    ++m_count;
    o->Msg(MSG_DbSetSelected, MpBool(true));
  }
  MsgSlot(hCurDoc, MSG_DocFileInvalidate);
}

void CCmdReqPickSS::Clear() {
  EraseCsr();
  IMObject* doc = pgp[hCurDoc];
  MRef<IDbEnumObj> en(doc ? static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0)) : nullptr);
  if (!en) return;
  // Scan can select inside sub-lists, so the enumeration is set to nested before it starts.
  en->DbEnumNested();
  while (IDbObject* o = en->DbEnumNext())
    if (o->DbIsSelected()) o->Msg(MSG_DbSetSelected, MpBool(false));
  MsgSlot(hCurDoc, MSG_DocFileInvalidate);
}

void CCmdReqPickSS::Abort() {
  // Clears before replying, because the reply can end the request.
  Clear();
  ReplyWith(MSG_CmdAbort, 0);
}

void CCmdReqPickSS::Finish() {
  IMObject* doc = pgp[hCurDoc];
  if (!doc) {
    ReplyWith(MSG_CmdBreak, 0);
    return;
  }
  EraseCsr();
  // Here the selected marks in the document are the result and only their number is sent;
  // otherwise a set is built from them.
  if (m_bMultiple) {
    if (m_count)
      ReplyWith(MSG_CmdSelected, m_count);
    else
      ReplyWith(MSG_CmdBreak, 0);
    return;
  }
  MRef<IDbEnumObj> en(PickScope());
  if (!en) {
    Abort();
    return;
  }
  en->DbEnumNested();
  ISelSet* set = MakeSelSet(static_cast<IDocFile*>(doc));
  if (set) set->SSAddSelected(en.detach());  // the set releases the enumerator
  // An empty set is released on the spot, because no asker will take it over.
  if (!set || set->SSCount() == 0 || m_count == 0) {
    if (set) set->Release();
    ReplyWith(MSG_CmdBreak, 0);
    return;
  }
  ReplyWith(MSG_CmdSelSet, MpPtr(set));  // the asker owns the set
}

// Typed coordinates: an entry ends at the first character that cannot be
// part of a number; exactly two numbers pick there.
bool CCmdReqPickSS::TypedKey(char16_t c) {
  // Other characters end the entry, so 1e5 stops at the e.
  if (c == u'+' || c == u',' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9')) {
    m_typed.push_back(c);
    return true;
  }
  return false;
}

void CCmdReqPickSS::EndTyping() {
  m_bTyping = false;
  GPOINT3D pt{};
  const bool ok = TwoNumbers(m_typed.c_str(), &pt);
  m_typed.clear();
  if (!ok) {
    ReplyWith(MSG_CmdBreak, 0);
    return;
  }
  m_pt = pt;
  // A window begun earlier is dropped and the point works like a fresh click: a miss makes it a
  // first corner.
  m_state = 0;
  PickAt();
}

void* CCmdReqPickSS::OnKey(uint32_t key) {
  const auto c = static_cast<char16_t>(key);
  if (m_bTyping) {
    if (TypedKey(c)) return RtnInt(1);
    // The request may end here: nothing of it is touched afterwards.
    AddRef();
    EndTyping();
    // Read while the extra reference still holds the object. When the request goes on, the ending
    // key is then treated as a key of its own: 1,2# picks at (1,2) and then asks for an object id.
    const bool ended = Replied();
    Release();
    if (ended) return RtnInt(1);
  }
  if (m_bScript) {
    // The variable's text is read as typed coordinates of the selection,
    // never run as commands.
    m_script.push_back(c);
    // Collects up to the closing bracket, so $(p) is expanded as one piece; a zero character ends
    // it too.
    if (c == u')' || c == 0) {
      m_bScript = false;
      const auto* v =
          static_cast<const char16_t*>(MsgSlot(hScriptMgr, MSG_ScriptExpandVar, MpPtr(m_script.c_str())));
      m_script.clear();
      GPOINT3D pt{};
      if (v && TwoNumbers(v, &pt)) {
        m_pt = pt;
        m_state = 0;
        PickAt();
        return RtnInt(1);
      }
      // Text that is not exactly two numbers picks nothing and leaves the request running, unlike
      // a bad typed entry.
      OnRestore();
    }
    return RtnInt(1);
  }
  switch (c) {
    case 1:
      All();
      OnRestore();
      return RtnInt(1);
    case 3:
      m_bDeselect = AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown));
      m_state = 2;
      CmdMgrRunCmd(u"$REQCOLOR");
      OnRestore();
      return RtnInt(1);
    case u'#':
      m_bDeselect = false;
      m_state = 3;
      CmdMgrRunCmd(u"$REQINT");
      return RtnInt(1);
    case u'$':
      m_bScript = true;
      m_script.assign(1, u'$');
      return RtnInt(1);
    case 27:
      Abort();
      return RtnInt(1);
    default:
      // A comma can go on an entry but not begin one.
      if (c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9')) {
        m_bTyping = true;
        m_typed.clear();
        TypedKey(c);
        return RtnInt(1);
      }
      return RtnInt(0);
  }
}
