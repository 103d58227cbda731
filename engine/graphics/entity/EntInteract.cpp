// The entity base's answers to clicks (through its event attributes and the
// action popup), tooltips and drag and drop.
#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"

using namespace entpeer;
using namespace entimpl;

namespace {

// The action popup's list id.
constexpr uint32_t kActionListId = 45;

// The packet with which the last action popup was offered: a choice made
// later in the popup runs with it. User-interface thread only.
MOUSEPKT g_popupPkt{};

// Passing null as after asks for the first match, and passing the previous match asks for the next
// one, so callers walk the list by feeding each answer back in.
IMObject* FindEvent(IMObject* ent, uint32_t event, IDbObject* after) {
  MSGS_DbFindEvent r{event, after};
  return static_cast<IMObject*>(ent->Msg(MSG_DbFindEvent, MpPtr(&r)));
}

IMObject* InteractFindAtr(IMObject* ent, uint32_t type) {
  MSGS_DbFindAtr r{type, nullptr};
  return static_cast<IMObject*>(ent->Msg(MSG_DbFindAtr, MpPtr(&r)));
}

}  // namespace

// One attribute of the click's event runs at once; several are offered in
// the action popup, whose choice arrives later.
void* CDbEntity::RunClickEvents(uint32_t eventType, MOUSEPKT* pkt, bool* handled) {
  *handled = false;
  // With Shift held no event runs and handled stays false, so the callers go on to their own
  // defaults: a double click can still open a view and a right click still shows the object's
  // menu.
  if (ShiftDown()) return IM_RTN_NOTHING;
  IMObject* first = FindEvent(this, eventType, nullptr);
  if (!first) return IM_RTN_NOTHING;
  // This second lookup only decides between running and offering. With three events it finds the
  // second one, and the loop below starts again from the first.
  IMObject* second = FindEvent(this, eventType, static_cast<IDbObject*>(first));
  if (pkt) g_popupPkt = *pkt;
  // A lone event's own answer becomes handled, so an action that answers zero leaves the caller
  // free to do its default.
  if (!second) {
    *handled = AsBool(first->Msg(MSG_AtrExecute, MpPtr(pkt)));
    return IM_RTN_NOTHING;
  }
  IControl* parent = pkt ? (pkt->target ? pkt->target : pkt->window) : nullptr;
  IControl* popup = MakePopupSelR2(kActionListId, this, parent, pkt ? pkt->x : 0, pkt ? pkt->y : 0);
  if (!popup) return IM_RTN_NOTHING;
  // The title goes in first and carries no attribute; OnSelectorNotify turns away a choice without
  // a value or with a row of 0 or less.
  MSGS_CtlSelAddItem title{u"Select action:", nullptr, nullptr, nullptr};
  popup->Msg(MSG_CtlSelAddItem, MpPtr(&title));
  // Each item carries its attribute's address, which OnSelectorNotify later compares with the
  // attributes the entity still has.
  for (IMObject* ev = first; ev; ev = FindEvent(this, eventType, static_cast<IDbObject*>(ev))) {
    const char16_t* main = static_cast<const char16_t*>(ev->Msg(MSG_AtrGetText, 0));
    const char16_t* label = static_cast<const char16_t*>(ev->Msg(MSG_AtrGetLabel, 0));
    MSGS_CtlSelAddItem item{(label && *label) ? label : main, main, nullptr, ev};
    popup->Msg(MSG_CtlSelAddItem, MpPtr(&item));
  }
  // Showing the popup already counts as handled, though no action has run yet; otherwise the
  // caller would add its own default on top of the popup.
  popup->CtlShow(true);
  *handled = true;
  return IM_RTN_NOTHING;
}

void* CDbEntity::OnLeftClick(MOUSEPKT* pkt) {
  bool handled = false;
  RunClickEvents(EVENT_LCLICK, pkt, &handled);
  return RtnBool(handled);
}

// Events come first; only when none handled the click does an entity with contents open in a view
// of its own.
void* CDbEntity::OnDblClick(MOUSEPKT* pkt) {
  bool handled = false;
  RunClickEvents(EVENT_DBLCLICK, pkt, &handled);
  if (handled) return RtnBool(true);
  if (!Msg(MSG_DbAskHasContents, 0)) return RtnBool(false);
  MSGS_DMgrAddView v{nullptr, 1, this};
  MsgTo(DocObj(), MSG_DocFileOpenView, MpPtr(&v));
  return RtnBool(true);
}

// Unlike OnDblClick this ignores Shift, runs only the first event without offering a popup, and
// opens the view without asking for contents. It reports the click as handled in either case.
void* CDbEntity::OnDblClickNoSLRqd(MOUSEPKT* pkt) {
  IMObject* ev = FindEvent(this, EVENT_DBLCLICK, nullptr);
  if (!ev || !ev->Msg(MSG_AtrExecute, MpPtr(pkt))) {
    MSGS_DMgrAddView v{nullptr, 1, this};
    MsgTo(DocObj(), MSG_DocFileOpenView, MpPtr(&v));
  }
  return RtnBool(true);
}

// The object's menu needs a control to appear on, so a packet with neither target nor window is
// refused before any event runs.
void* CDbEntity::OnDfltRightClick(MOUSEPKT* pkt) {
  if (!pkt) return RtnBool(false);
  IControl* ctl = pkt->target ? pkt->target : pkt->window;
  if (!ctl) return RtnBool(false);
  bool handled = false;
  RunClickEvents(EVENT_RCLICK, pkt, &handled);
  if (handled) return RtnBool(true);
  // The object's popup: the menu bar of the document's menu set, the
  // entity's menu; the chosen item's command text comes back to the entity.
  MSGS_WMgrPopupMenuRC m{ctl,
                         this,
                         pkt->x,
                         pkt->y,
                         AsInt(MsgTo(DocObj(), MSG_DocFileMenuKind)),
                         AsInt(Msg(MSG_EntGetMenuNum, 0))};
  MsgSlot(hWinMgr, MSG_WMgrPopupMenuRC, MpPtr(&m));
  return RtnBool(true);
}

void* CDbEntity::OnSelectorNotify(const void* selection) {
  const auto* r = static_cast<const MSGS_CtlPopupSelDone2*>(selection);
  if (!r || r->id != static_cast<int32_t>(kActionListId) || !r->value || r->row <= 0) return IM_RTN_NOTHING;
  // The choice is run only while it is still one of this entity's attributes.
  for (IMObject* ev = InteractFindAtr(this, DBATR_EVENT); ev;) {
    // The stored value is only compared by address until it matches, because the attribute may
    // have been removed while the popup was open.
    if (ev == r->value) {
      // The action gets its own copy, so a popup offered while it runs can overwrite g_popupPkt
      // without changing the packet in use. The loop then ends at once, so ev is not used after
      // its action.
      MOUSEPKT pkt = g_popupPkt;
      ev->Msg(MSG_AtrExecute, MpPtr(&pkt));
      break;
    }
    MSGS_DbFindAtr next{DBATR_EVENT, static_cast<IDbObject*>(ev)};
    ev = static_cast<IMObject*>(Msg(MSG_DbFindAtr, MpPtr(&next)));
  }
  return IM_RTN_NOTHING;
}

// A tooltip attribute takes precedence; an event attribute is asked to show one only when there is
// none.
void* CDbEntity::OnTooltip(const CTLHOVER* hover) {
  if (!hover) return RtnBool(false);
  IMObject* atr = InteractFindAtr(this, DBATR_TOOLTIP);
  if (!atr) atr = InteractFindAtr(this, DBATR_EVENT);
  if (!atr) return RtnBool(false);
  MSGS_AtrShowTooltip r{hover->target, hover->x, hover->y};
  atr->Msg(MSG_AtrShowTooltip, MpPtr(&r));
  return RtnBool(true);
}

// The drop-onto event may settle the drop itself. A null answer from it, or no such event, passes
// the drop on to the target's receiving side.
void* CDbEntity::OnDropSend(IMObject* target) {
  if (IMObject* ev = FindEvent(this, EVENT_DROPONTO, nullptr))
    if (void* r = ev->Msg(MSG_AtrExecute, MpPtr(target))) return r;
  return MsgTo(target, MSG_DbDropRcv, MpPtr(static_cast<IMObject*>(this)));
}

void* CDbEntity::OnDropRcv(IMObject* dropped) {
  if (IMObject* ev = FindEvent(this, EVENT_DROPRCV, nullptr)) return ev->Msg(MSG_AtrExecute, MpPtr(dropped));
  return RtnInt(DROP_NONE);
}

// A non-null answer from the drop-receive event is final. Otherwise the dropped object is appended
// here, takes over this entity's document pointer if it is a CDbEntity, and the entity is redrawn.
void* CDbEntity::OnDropRcvOk(IMObject* dropped) {
  if (void* r = OnDropRcv(dropped)) return r;
  if (!dropped) return RtnInt(DROP_NONE);
  Msg(MSG_DbAppend, MpPtr(dropped));
  if (auto* ent = dynamic_cast<CDbEntity*>(dropped)) ent->m_pDoc = m_pDoc;
  MSGS_DocFileRedrawEnt r{this, 1};
  MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&r));
  return RtnInt(DROP_MOVED);
}

void* CDbEntity::OnDropRcvSWO(IMObject* dropped) {
  // Only the sheet now held in hCsrSheet accepts drops, and the test stands before OnDropRcv so
  // that no event runs for another sheet.
  if (pgp[hCsrSheet] != static_cast<IMObject*>(this)) return RtnInt(DROP_NONE);
  if (void* r = OnDropRcv(dropped)) return r;
  if (!dropped) return RtnInt(DROP_NONE);
  Msg(MSG_DbAppend, MpPtr(dropped));
  if (auto* ent = dynamic_cast<CDbEntity*>(dropped)) ent->m_pDoc = m_pDoc;
  return RtnInt(DROP_MOVED);
}

void* CDbEntity::OnDropRcvParent(IMObject* dropped) {
  return m_pParent ? m_pParent->Msg(MSG_DbDropRcv, MpPtr(dropped)) : RtnInt(DROP_NONE);
}

void* CDbEntity::OnNewEntityDrop() {
  auto* under =
      static_cast<IMObject*>(MsgSlot(hCurCmd, MSG_CmdEntTargetHitTest, MpPtr(static_cast<IMObject*>(this))));
  // An entity dropped over its present parent is already where it belongs, so nothing is sent.
  if (!under || under == m_pParent) return RtnInt(DROP_NONE);
  return Msg(MSG_DbDropSend, MpPtr(under));
}
