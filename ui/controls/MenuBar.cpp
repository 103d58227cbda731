// The menu bar: locating itself while the session's main menu is on, the
// mouse over its entries and over its open drop-down, and its template line.
#include <new>

#include "controls/MenuBarImpl.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/WinMgr.h"
#include "tarnw/Window.h"

namespace {

bool MainMenuOn() {
  IMObject* sess = pgp[hSessionMgr];
  const auto* rec = sess ? static_cast<const SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
  return !rec || rec->mainMenu != 0;
}

void MenuBarWMgr(MSGID id, MPPTR mp) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(id, mp);
}

void Convert(MSGID id, IControl* ctl, int32_t* pt) {
  MSGS_WMgrPoint r{ctl, pt};
  MenuBarWMgr(id, MpPtr(&r));
}

}  // namespace

CMenuBar::CMenuBar(IControl* parent, uint32_t id, uint32_t menu)
    : CControl(parent, id), m_mode(static_cast<int32_t>(menu)), m_menu(menu) {
  m_loc = CTRLLOC{CTRLLOC_TOP, 0, 0, 0, 0, 0};
  OnCtlWindow();
}

CMenuBar::~CMenuBar() {
  // The drop-down's window closes; the menu mode lets go of the drop-down.
  if (IControl* dd = m_mode.DropDown()) dd->Msg(MSG_CtlEndPopup, 0);
  // The window must not keep a bar that is gone.
  if (m_pParent && m_pParent->Msg(MSG_WinGetMenuBar, 0) == static_cast<IMObject*>(this))
    m_pParent->Msg(MSG_WinSetMenuBar, 0);
}

void* CMenuBar::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_MENUBAR);
    case MSG_WinCancelCapture:
      return OnReset();
    case MSG_WMgrWindowMoving:
    case MSG_CtlPopupCancel:
    case MSG_CtlPopupDone:
      CloseMenu();
      return IM_RTN_NOTHING;
    case MSG_CtlLocate:
      return OnBarLocate(MPARMPTR(void*));
    case MSG_CtlMouse:
      return OnBarMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlKey:
      // Drawn again, but the key counts as not handled.
      OnBarDraw();
      return RtnInt(0);
    case MSG_CtlDraw:
      return OnBarDraw();
    case MSG_CtlEndPopup:
      m_mode.LeaveMenuMode(Ctl());
      return IM_RTN_NOTHING;
    case MSG_CtlMenuOpened:
      // The drop-down that opened is the one the menu mode holds already.
      return IM_RTN_NOTHING;
  }
  if (idMsg >= MSGC_DBOBJ && idMsg <= MSGC_DBOBJ + 0xFF) return CDbObject::Msg(idMsg, mp);
  if (idMsg >= MSGC_CTL && idMsg <= MSGC_CTL + 0xFF) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

void* CMenuBar::OnReset() {
  CloseMenu();
  m_mode.SetHotItem(-1);
  Redraw();
  MenuBarWMgr(MSG_WMgrCaptureCtl, 0);
  return RtnInt(0);
}

void* CMenuBar::OnBarLocate(void* arg) {
  if (!MainMenuOn()) {
    if (m_pParent) m_pParent->Msg(MSG_WinSetMenuBar, 0);
    m_fLocated = false;
    return RtnInt(0);
  }
  if (m_pParent) m_pParent->Msg(MSG_WinSetMenuBar, MpPtr(this));
  return CControl::OnLocate(arg);
}

void* CMenuBar::OnBarDraw() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  m_mode.DrawBar(Ctl());
  return IM_RTN_NOTHING;
}

int32_t CMenuBar::EntryAt(int32_t x) const {
  // The table holds window x positions, as the entries were drawn.
  int32_t found = -1;
  for (int32_t i = 0; i < m_mode.ItemCount() && i < MENUBAR_MAX_ENTRIES; ++i)
    if (x >= m_mode.ItemX(i) && x < m_mode.ItemX(i) + m_mode.ItemWidth(i)) found = i;
  return found;
}

void CMenuBar::OpenMenu(int32_t n, bool* redraw) {
  if (n == m_mode.OpenMenuNumber()) return;
  *redraw = true;
  m_mode.SetFlag(false);
  m_mode.OpenMenu(Ctl(), n);
  // A menu without entries opens no drop-down; the bar goes back to idle
  // rather than keep a menu number that nothing can close.
  if (!m_mode.DropDown()) m_mode.LeaveMenuMode(Ctl());
}

void* CMenuBar::OnBarMouse(MOUSEPKT* p) {
  if (!p || !m_fShown || !MainMenuOn()) return RtnInt(0);
  if (m_fDragging) {
    DoWinDrag(p);
    return RtnInt(0);
  }
  MenuBarWMgr(MSG_WMgrSetCursor, WMCSR_ARROW);
  pgp[hCsrWin] = static_cast<IMObject*>(OnCtlWindow());
  const RECT& rc = m_rcOuter;
  if (p->x >= rc.left && p->x <= rc.right && p->y >= rc.top && p->y <= rc.bottom) {
    MouseInside(p);
  } else {
    MouseOutside(p);
  }
  return RtnInt(0);
}

void CMenuBar::MouseInside(MOUSEPKT* p) {
  // The mouse comes back from the drop-down menu.
  if (m_mode.Flag()) CloseMenu();
  if (p->kind == MOUSE_LEAVE || p->kind == MOUSE_RUP) {
    MenuBarWMgr(MSG_WMgrCaptureCtl, 0);
    m_mode.SetHotItem(-1);
    CloseMenu();
    return;
  }
  // A right press acts as a left one from here on.
  if (p->kind == MOUSE_RDOWN) p->kind = MOUSE_LDOWN;
  MenuBarWMgr(MSG_WMgrCaptureCtl, MpPtr(this));
  if (IMObject* docs = pgp[hDocMgr]) docs->Msg(MSG_DMgrMenuBarPress, MpPtr(this));
  bool redraw = p->kind == MOUSE_LDOWN || p->kind == MOUSE_LUP;
  const int32_t entry = EntryAt(p->x);
  if (entry != m_mode.HotItem()) redraw = true;
  m_mode.SetHotItem(entry);
  if (entry < 0) {
    MenuBarWMgr(MSG_WMgrCaptureCtl, 0);
    CloseMenu();
    Redraw();
    IServices* svc = GPObj<IServices>(hServices);
    if (p->kind == MOUSE_LDOWN && svc && svc->SvcPtInRect(p->x, p->y, &m_rcOuter.left)) DoWinDrag(p);
    return;
  }
  if (p->kind == MOUSE_LDOWN && m_mode.DropDown()) {
    // Pressing any entry while a drop-down is open closes it.
    CloseMenu();
    return;
  }
  const MENUITEM* it = m_mode.Item(entry);
  if (p->kind == MOUSE_LDOWN) {
    if (m_mode.OpenMenuNumber()) {
      CloseMenu();
    } else if (it->link < 0) {
      OpenMenu(-it->link, &redraw);
    } else if (it->command && *it->command) {
      if (IMObject* scripts = pgp[hScriptMgr]) scripts->Msg(MSG_ScriptRunText, MpPtr(it->command));
    }
  }
  // Moving over another entry while a drop-down is open switches to its menu.
  if (m_mode.OpenMenuNumber()) OpenMenu(it->link < 0 ? -it->link : it->link, &redraw);
  if (redraw) Redraw();
}

void CMenuBar::MouseOutside(MOUSEPKT* p) {
  IControl* dd = m_mode.DropDown();
  if (dd && p->y > m_rcOuter.bottom) {
    int32_t pt[2] = {p->x, p->y};
    Convert(MSG_WMgrToScreen, Ctl(), pt);
    Convert(MSG_WMgrToClient, dd, pt);
    p->x = pt[0];
    p->y = pt[1];
    Redraw();
    m_mode.SetFlag(true);
    dd->Msg(MSG_CtlMouse, MpPtr(p));
    return;
  }
  MenuBarWMgr(MSG_WMgrSetCursor, WMCSR_ARROW);
  MenuBarWMgr(MSG_WMgrCaptureCtl, 0);
  m_mode.SetHotItem(-1);
  Redraw();
}

IControl* MakeMenuBar(IControl* parent, uint32_t id, uint32_t menu) {
  auto* bar = new (std::nothrow) CMenuBar(parent, id, menu);
  return bar ? bar->Ctl() : nullptr;
}

// "MENUBAR" has no location: the id and the menu number.
IControl* MakeMenuBarFromTemplate(const char16_t** cursor, IControl** parent) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0, menu = 0;
  if (!svc->SvcScanInt(&p, &id, nullptr) || !svc->SvcScanInt(&p, &menu, nullptr)) return nullptr;
  IControl* bar =
      MakeMenuBar(parent ? *parent : nullptr, static_cast<uint32_t>(id), static_cast<uint32_t>(menu));
  if (bar) *cursor = p;
  return bar;
}
