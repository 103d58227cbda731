// The combo box: an edit field with a button that opens a drop-down window
// holding a styled tree list.
#include <algorithm>
#include <new>

#include "controls/ButtonImpl.h"
#include "controls/ComboCtlImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Button.h"
#include "tarnw/Container.h"
#include "tarnw/Dialog.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"

namespace {

constexpr int32_t kOpenAnimation = 5;
constexpr int32_t kDropLayer = 2;

IMObject* WMgr() { return pgp[hWinMgr]; }

}  // namespace

// Stops at the first container or list that cannot be made, leaving the later pointers unset;
// MakeComboCtl() then asks Complete(). The drop-down box is built under a hidden container without
// a parent, where it stays while the combo is closed.
CComboCtl::CComboCtl(IControl* parent, uint32_t id, uint32_t dropHeight)
    : CControl(parent, id), m_dropHeight(static_cast<int32_t>(std::min<uint32_t>(dropHeight, INT32_MAX))) {
  CTRLLOC top{};
  top.mode = CTRLLOC_TOP;
  m_pEdit = MakeEditCtl(Ctl(), COMBO_ID_EDIT, &top, u"");
  if (m_pEdit) {
    m_pEdit->CtlSetNotify(this);
    m_pEdit->EditAddButton(COMBO_ID_BUTTON);
  }
  m_pPark = MakeContainer(static_cast<IControl*>(nullptr), 0);
  if (!m_pPark) return;
  m_pPark->CtlShow(false);
  m_pBox = MakeContainer(m_pPark, COMBO_ID_DROPDOWN);
  if (!m_pBox) return;
  m_pBox->CtlSetNotify(this);
  // Painted as a window of the style's drop-down kind.
  m_pBox->Msg(MSG_CtlSetStylePanel, 0);
  CTRLLOC all{};
  all.mode = CTRLLOC_ALL;
  m_pList = MakeTreeList2(m_pBox, COMBO_ID_LIST, &all);
  if (!m_pList) return;
  m_pList->CtlSetNotify(this);
  m_pList->Msg(MSG_CtlKeepInside, 0);
}

CComboCtl::~CComboCtl() {
  // Makes Close() leave the edit field alone during destruction.
  m_fClosing = true;
  if (IMObject* wm = WMgr()) {
    // The capture is dropped if the combo or one of its parts holds it, so that the window manager
    // does not keep a control that is going away.
    auto* held = static_cast<IMObject*>(wm->Msg(MSG_WMgrGetCaptureCtl, 0));
    if (held && (held == this || held == m_pEdit || held == m_pBox || held == m_pList))
      wm->Msg(MSG_WMgrCaptureCtl, 0);
  }
  // This must come before the release of m_pPark: Shut() moves the box out of the window and back
  // under that container.
  Close();
  if (m_pList) m_pList->CtlSetNotify(nullptr);
  // The parked container goes with its holder.
  if (m_pPark) m_pPark->Release();
}

// The combo answers as a tree control: tree messages that touch the field's text or the open state
// are handled here, and the others of that class go to the list. Notifications from the field and
// the list arrive here too, because the constructor makes the combo their notify target.
void* CComboCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_COMBO);
    case MSG_ComboClose:
    case MSG_DlgEnd:
      Close();
      return IM_RTN_NOTHING;
    case MSG_CtlResize:
      return OnComboResize(MPARMPTR(const RECT*));
    case MSG_CtlKey:
      return OnComboKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlTakesFocus:
      return RtnBool(m_fShown);
    case MSG_CtlDraw:
      return OnComboDraw();
    case MSG_CtlShow:
      return OnComboShow(MPARMBOOL);
    case MSG_TreeClear:
      return OnClear();
    case MSG_TreeAddItem:
      return OnAddItem(mp);
    case MSG_TreeSetSel:
      return OnSetSel(MPARMINT);
    case MSG_TreeSelected:
      return OnSelected(MPARMPTR(const MSGS_ItemChoice*));
    case MSG_TreeListGone:
      return OnListGone();
    case MSG_EditGetText:
      return MsgTo(m_pEdit, MSG_EditGetText, 0);
    case MSG_EditCommit:
      return OnCommit(MPARMPTR(const MSGS_EditText*));
    case MSG_EditSetEditable:
      return MsgTo(m_pEdit, MSG_EditSetEditable, mp);
    case MSG_EditLostFocus:
      Close();
      return IM_RTN_NOTHING;
    case MSG_BtnNotify:
      return OnButton(MPARMPTR(const MSGS_BtnNotify*));
  }
  if ((idMsg & MSGC_MASK) == MSGC_TREE) return MsgTo(m_pList, idMsg, mp);
  if ((idMsg >= 256 && idMsg <= 511) || (idMsg & MSGC_MASK) == MSGC_CTL) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void* CComboCtl::OnComboResize(const RECT* offered) {
  if (!m_fShown || !offered) return IM_RTN_NOTHING;
  if (m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  RECT at = *offered;
  // MSG_CtlLocate comes first because the field below is sized from m_rcOuter and m_rcInner.
  Msg(MSG_CtlLocate, MpPtr(&at));
  if (m_pEdit) {
    // The field takes the box's whole height; a location size of 0 would
    // mean the font's height instead.
    CTRLLOC top{};
    top.mode = CTRLLOC_TOP;
    top.size = std::max(m_rcOuter.bottom - m_rcOuter.top, 1);
    m_pEdit->CtlSetLoc(&top);
    RECT inner = m_rcInner;
    m_pEdit->CtlResize(&inner);
  }
  m_fLocated = m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

void* CComboCtl::OnComboDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  if (IMObject* styles = pgp[hUIStyleMgr]) {
    MSGS_UIStyleDrawChildren kids{Ctl(), &m_rcOuter};
    styles->Msg(MSG_UIStyleDrawChildren, MpPtr(&kids));
  } else {
    DbSendImmediate(MSG_CtlDraw, nullptr);
  }
  // The ring is drawn after the children, so they do not paint over it.
  if (m_fHighlighted) {
    DrawKeyRing(static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0)), m_rcOuter);
    Msg(MSG_CtlRefresh, 0);
  }
  return IM_RTN_NOTHING;
}

// With the keys, the arrows step through the choices, each chosen as a
// click in the list chooses it, and Tab moves the keys on.
void* CComboCtl::OnComboKey(uint32_t key) {
  if (key == KEY_TAB) {
    Close();
    Ctl()->CtlReqDlgTab();
    return RtnBool(true);
  }
  if ((key != KEY_UP && key != KEY_DOWN) || !m_pList) return RtnBool(false);
  const int32_t to = m_pList->TreeGetSel() + (key == KEY_DOWN ? 1 : -1);
  // At either end the key is used up without a change: Up from item 0 asks for -1, and Down from
  // the last item asks for an index without text.
  if (to < 0 || !m_pList->TreeItemText(to)) return RtnBool(true);
  OnSetSel(to);
  // OnSetSel() does not notify the owner, so the keys do it here.
  if (m_pNotify) {
    MSGS_ItemChoice mine{static_cast<int32_t>(m_nId), m_pList, to};
    m_pNotify->Msg(MSG_TreeSelected, MpPtr(&mine));
  }
  return RtnBool(true);
}

// Hiding the combo also closes the drop-down, which has a window of its own.
void* CComboCtl::OnComboShow(bool show) {
  CControl::OnShow(reinterpret_cast<void*>(MpBool(show)));
  if (!show) {
    Close();
  } else if (m_fOpen && m_pWin) {
    if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrSetHoverCtl, MpPtr(m_pWin));
    m_pWin->Msg(MSG_WinShowNoActivate, 0);
  }
  return IM_RTN_NOTHING;
}

void CComboCtl::SetEditText(const char16_t* text) {
  if (m_pEdit) m_pEdit->EditSetText(text);
}

void* CComboCtl::OnClear() {
  // Counting starts again, so that the next item added fills the field as the first one did.
  m_added = 0;
  if (m_pList) m_pList->TreeClear();
  SetEditText(nullptr);
  Paint();
  return IM_RTN_NOTHING;
}

void* CComboCtl::OnAddItem(MPPTR mp) {
  const auto* r = reinterpret_cast<const MSGS_TreeAddItem*>(mp);
  if (!r || !m_pList) return IM_RTN_NOTHING;
  if (m_added++ == 0) SetEditText(r->text);
  return m_pList->Msg(MSG_TreeAddItem, mp);
}

void* CComboCtl::OnSetSel(int32_t index) {
  if (!m_pList) return IM_RTN_NOTHING;
  m_pList->TreeSetSel(index);
  SetEditText(m_pList->TreeItemText(index));
  if (m_pEdit) m_pEdit->Msg(MSG_BtnSetCheck, MpBool(false));
  Paint();
  return IM_RTN_NOTHING;
}

// Passes the choice on under the combo's own id, with the list still named as the control so that
// the owner can query it.
void* CComboCtl::OnSelected(const MSGS_ItemChoice* r) {
  // Only the box's own list chooses.
  if (!r || !m_pList || r->control != m_pList) return IM_RTN_NOTHING;
  SetEditText(m_pList->TreeItemText(r->index));
  if (m_pNotify) {
    MSGS_ItemChoice mine{static_cast<int32_t>(m_nId), m_pList, r->index};
    m_pNotify->Msg(MSG_TreeSelected, MpPtr(&mine));
  }
  // The field losing its highlight closes the drop-down. While it holds the
  // key focus the window manager takes the focus back, so that a later click
  // into the field highlights it again.
  if (!m_pEdit) return IM_RTN_NOTHING;
  IMObject* wm = WMgr();
  if (wm && pgp[hFocusObj] == static_cast<IMObject*>(m_pEdit))
    wm->Msg(MSG_WMgrSetFocusCtl, 0);
  else
    m_pEdit->CtlUnhighlight();
  return IM_RTN_NOTHING;
}

// Forgets the list, box and window without releasing or closing them. Afterwards the list handlers
// find no m_pList, and Open() makes no window without m_pBox. While the combo is closed nothing is
// forgotten, since the box is then parked and not in a window.
void* CComboCtl::OnListGone() {
  if (!m_fOpen) return IM_RTN_NOTHING;
  if (pgp[hHoverCtl] && pgp[hHoverCtl] == static_cast<IMObject*>(m_pWin)) pgp[hHoverCtl] = nullptr;
  m_pList = nullptr;
  m_pBox = nullptr;
  m_pWin = nullptr;
  m_fOpen = false;
  return IM_RTN_NOTHING;
}

void* CComboCtl::OnCommit(const MSGS_EditText* r) {
  // The drop-down is shut before the owner hears of the commit, whatever the owner then does.
  Close();
  if (m_pNotify && r) m_pNotify->Msg(MSG_EditCommit, MpPtr(r));
  return IM_RTN_NOTHING;
}

void* CComboCtl::OnButton(const MSGS_BtnNotify* r) {
  if (!r) return IM_RTN_NOTHING;
  const bool state = r->state != 0;
  // While closed, state 1 differs from m_fOpen and goes on to open; while open, the next 1 equals
  // it and closes. A notice from any other button id closes too.
  if (r->id != static_cast<int32_t>(COMBO_ID_BUTTON) || state == m_fOpen) {
    // The button is momentary and always reports 1: a second click closes.
    Msg(MSG_ComboClose, 0);
    return IM_RTN_NOTHING;
  }
  // Sent before the window is made, so items the owner adds in reply are in the list when it
  // opens.
  if (m_pNotify) m_pNotify->Msg(MSG_TreeListOpening, MpPtr(m_pList));
  m_fOpen = state;
  if (state)
    Open();
  else
    Shut();
  return IM_RTN_NOTHING;
}

void CComboCtl::Open() {
  IMObject* wm = WMgr();
  IWindow* win = nullptr;
  if (m_pBox) {
    // The lower left corner of the combo, turned into screen coordinates below when there is a
    // window manager.
    int32_t pt[2] = {m_rcOuter.left, m_rcOuter.bottom};
    if (wm) {
      MSGS_WMgrPoint r{Ctl(), pt};
      wm->Msg(MSG_WMgrToScreen, MpPtr(&r));
    }
    // The right edge counts as part of the combo: left 10 and right 109 make a window 100 wide.
    win = MakeWindow(WINTYPE_DROPDOWN, GPObj<IControl>(hActiveWin), pt[0], pt[1],
                     m_rcOuter.right - m_rcOuter.left + 1, m_dropHeight, false, false);
  }
  if (!win) {
    // No window, no drop-down: the box stays closed and says so.
    m_fOpen = false;
    if (m_pEdit) m_pEdit->Msg(MSG_BtnSetCheck, MpBool(false));
    return;
  }
  m_pWin = win;
  win->Msg(MSG_WinSetAnimation, MpU32(kOpenAnimation));
  m_pBox->CtlAttach(win);
  m_pBox->CtlShow(true);
  win->Msg(MSG_WinSetLayer, MpU32(kDropLayer));
  if (wm) wm->Msg(MSG_WMgrSetHoverCtl, MpPtr(win));
  win->Msg(MSG_WinShowNoActivate, 0);
  win->Msg(MSG_WinOpen, 0);
}

// The box must leave the window before MSG_WinClose, so that the list and its items last until the
// next opening.
void CComboCtl::Shut() {
  if (m_pBox) {
    m_pBox->CtlShow(false);
    // Out of the window, into the holder: a removed control would keep the
    // closed window as its parent and its cached window and surface.
    m_pBox->CtlAttach(m_pPark);
  }
  if (IMObject* wm = WMgr()) wm->Msg(MSG_WMgrEndTooltip, 0);
  IWindow* win = m_pWin;
  // Cleared before the close message, so that code called back during it finds no window here.
  m_pWin = nullptr;
  if (win) win->Msg(MSG_WinClose, 0);
}

// m_fOpen falls before Shut() runs, so a message that leads back here meanwhile returns at once.
// The button is then unchecked, ready for the next click.
void CComboCtl::Close() {
  if (!m_fOpen) return;
  m_fOpen = false;
  Shut();
  if (m_fClosing || !m_pEdit) return;
  m_pEdit->Msg(MSG_BtnSetCheck, MpBool(false));
  m_pEdit->CtlChanged(true);
}

ITreeCtl* MakeComboCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, uint32_t dropHeight) {
  auto* c = new (std::nothrow) CComboCtl(parent, id, dropHeight);
  if (!c) return nullptr;
  // The constructor cannot return a failure, so a combo that lacks a part is released here and the
  // caller gets null.
  if (!c->Complete()) {
    c->Release();
    return nullptr;
  }
  if (loc) c->Combo()->CtlSetLoc(loc);
  return c->Combo();
}

IControl* MakeComboCtlFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0, dropHeight = 0;
  CTRLLOC loc{};
  // A negative height is refused because the cast below would turn -1 into 4294967295, which the
  // constructor would cap at INT32_MAX.
  if (!MakeScanHead(&p, &id, &loc) || !svc->SvcScanInt(&p, &dropHeight, nullptr) || dropHeight < 0)
    return nullptr;
  ITreeCtl* c = MakeComboCtl(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc,
                             static_cast<uint32_t>(dropHeight));
  // The caller's cursor moves only once the control exists, so a failed template can be read again
  // from its start.
  if (c) *cursor = p;
  return c;
}
