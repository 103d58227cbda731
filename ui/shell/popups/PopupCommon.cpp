// Helpers of the popups and the part the three menus share.
#include "shell/popups/PopupImpl.h"

namespace popup {

// Wraps the calls to the window, resource, document, script and menu managers so that a missing
// manager is skipped, and holds the behaviour common to the popup menus. A menu collects its
// records in BeginOpen, becomes open and modal in TakeWindow and stops being so in BeginEnd;
// m_fClosing marks the time outside these two. Packets go down through the chain of submenus,
// while cancel and done travel up through the owners to level 0.
IMObject* Wm() { return pgp[hWinMgr]; }

void ToScreen(IControl* ctl, int32_t* pt) {
  if (IMObject* wm = Wm()) {
    MSGS_WMgrPoint r{ctl, pt};
    wm->Msg(MSG_WMgrToScreen, MpPtr(&r));
  }
}

void ToClient(IControl* ctl, int32_t* pt) {
  if (IMObject* wm = Wm()) {
    MSGS_WMgrPoint r{ctl, pt};
    wm->Msg(MSG_WMgrToClient, MpPtr(&r));
  }
}

void ScreenPoint(IControl* ref, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
  int32_t pt[2] = {x, y};
  if (ref) ToScreen(ref, pt);
  *sx = pt[0];
  *sy = pt[1];
}

void FitToMonitor(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  if (IMObject* wm = Wm()) {
    MSGS_WMgrFitToMonitor r{x, y, w, h};
    wm->Msg(MSG_WMgrFitToMonitor, MpPtr(&r));
  }
}

IMObject* MeasureDraw(IControl* owner) {
  IMObject* draw = owner ? owner->CtlGetDraw() : nullptr;
  // The first listed control stands in only when there is no owner. An owner without a drawing
  // interface yields null, and Extent then measures everything as 0 by 0.
  if (!draw && !owner)
    if (auto* list = GPObj<IDbObject>(hControlList))
      if (IDbObject* first = list->DbFirstSL(); first && first != list->DbSLEnd())
        draw = static_cast<IMObject*>(first->Msg(MSG_CtlGetDraw, 0));
  if (draw)
    if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  return draw;
}

SIZE Extent(IMObject* draw, const char16_t* text) {
  SIZE sz{0, 0};
  if (draw && text) {
    MSGS_DrawTextExtent r{text, &sz};
    draw->Msg(MSG_DrawTextExtent, MpPtr(&r));
  }
  return sz;
}

void SetCursor(int32_t index) {
  if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrSetCursor, static_cast<uint32_t>(index));
}

void Capture(IControl* ctl) {
  if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrCaptureCtl, MpPtr(ctl));
}

void EndCaptureOf(IMObject* ctl) {
  if (IMObject* wm = Wm())
    if (wm->Msg(MSG_WMgrGetCaptureCtl, 0) == ctl) Capture(nullptr);
}

void PushModal(IMObject* obj) {
  if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrPushModal, MpPtr(obj));
}

void EndTooltip() {
  if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrEndTooltip, 0);
}

IImage* RscImage(uint32_t id) {
  IMObject* rsc = pgp[hRscMgr];
  return rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(id))) : nullptr;
}

IWindow* OpenWindow(IControl* popup, int32_t x, int32_t y, int32_t w, int32_t h, int32_t animation,
                    int32_t layer) {
  IWindow* win = MakeWindow(WINTYPE_DROPDOWN, GPObj<IControl>(hActiveWin), x, y, w, h, false, false);
  // The popup has not been appended yet, so its reference is still the creator's to release, as
  // MakeOpened does.
  if (!win) return nullptr;
  // From here the window's child list holds the popup's reference.
  win->Msg(MSG_DbAppend, MpPtr(popup));
  popup->Msg(MSG_CtlParentChanged, 0);
  if (animation) win->Msg(MSG_WinSetAnimation, static_cast<uint32_t>(animation));
  if (layer) win->Msg(MSG_WinSetLayer, static_cast<uint32_t>(layer));
  if (IMObject* wm = Wm()) wm->Msg(MSG_WMgrSetHoverCtl, MpPtr(win));
  win->Msg(MSG_WinShowNoActivate, 0);
  win->Msg(MSG_WinOpen, 0);
  return win;
}

void CloseWindow(IWindow*& window) {
  if (IWindow* win = window) {
    // The reference is usually to a field of the popup itself, which may be gone once WinClose
    // returns, so the field is cleared first. A second call then finds null and does nothing.
    window = nullptr;
    win->WinClose();
  }
}

void CloseWindowKeepingFocus(IWindow*& window) {
  IMObject* wm = Wm();
  if (wm) wm->Msg(MSG_WMgrLockFocus, 0);
  CloseWindow(window);
  if (wm) wm->Msg(MSG_WMgrUnlockFocus, 0);
}

void CloseListWindow(IWindow*& window) {
  CloseWindowKeepingFocus(window);
  SetCursor(WMCSR_ARROW);
}

void CanvasOfCtl(IControl* ctl) {
  if (IMObject* docs = pgp[hDocMgr]) docs->Msg(MSG_DMgrCanvasOfCtl, MpPtr(ctl));
}

void RunCommand(IMObject* context, const char16_t* command) {
  if (!command || !*command) return;
  if (context && context->Msg(MSG_ScriptRunText, MpPtr(command))) return;
  if (IMObject* scripts = pgp[hScriptMgr]) scripts->Msg(MSG_ScriptRunText, MpPtr(command));
}

// Both receivers get the message, unlike in RunCommand, where an answer from the context keeps the
// script manager out.
void ScriptEnter(IMObject* context) {
  if (context) context->Msg(MSG_ScriptEnter, 0);
  if (IMObject* scripts = pgp[hScriptMgr]) scripts->Msg(MSG_ScriptEnter, 0);
}

int32_t FirstLink(uint32_t bar, uint32_t menu) {
  auto* menus = GPObj<IMenuMgr>(hMenuMgr);
  // A record whose menu is 0 ends the table. A result of 0 can also be the link of a record that
  // was found.
  for (const MENUITEM* it = menus ? menus->MenuGetItems(static_cast<int32_t>(bar)) : nullptr; it && it->menu;
       ++it)
    if (it->menu == static_cast<int32_t>(menu)) return it->link;
  return 0;
}

int32_t CollectItems(int32_t bar, int32_t menu, bool withNavigation,
                     const MENUITEM* (&items)[POPUP_MAX_ITEMS]) {
  // Slots past the returned count keep what they held before, so callers must stay below the
  // count.
  int32_t count = 0;
  auto* menus = GPObj<IMenuMgr>(hMenuMgr);
  for (const MENUITEM* it = menus ? menus->MenuGetItems(bar) : nullptr;
       it && it->menu != 0 && count < POPUP_MAX_ITEMS; ++it) {
    if (it->menu != menu) continue;
    if (!withNavigation && it->kind == MENUKIND_NAVIGATION) continue;
    items[count++] = it;
  }
  return count;
}

}  // namespace popup

// ---------------------------------------------------------------------------

CPopupMenuBase::CPopupMenuBase(IControl* owner, uint32_t bar, uint32_t menu, uint32_t level)
    : CControl(nullptr, 999), m_owner(owner), m_level(level), m_bar(bar), m_menu(menu) {
  m_pNotify = owner;
}

CPopupMenuBase::~CPopupMenuBase() {
  if (m_submenu) m_submenu->Release();
}

void* CPopupMenuBase::Msg(MSGDISPATCH) {
  if (idMsg == MSG_DbOType) return RtnU32(CTLTYPE_POPUP);
  MSGFWDBASE(CControl);
}

// A menu's own Msg handles its special messages first and passes the rest here; the virtual
// handlers then lead back into the derived class.
void* CPopupMenuBase::MenuMsg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp));
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlEndPopup:
      return OnEndPopup();
    case MSG_CtlPopupCancel:
      return OnPopupCancel();
    case MSG_CtlPopupDone:
      return OnPopupDone();
  }
  MSGFWDBASE(CPopupMenuBase);
}

bool CPopupMenuBase::BeginOpen(bool withNavigation) {
  m_count =
      popup::CollectItems(static_cast<int32_t>(m_bar), static_cast<int32_t>(m_menu), withNavigation, m_items);
  m_fClosing = true;
  return m_count > 0;
}

bool CPopupMenuBase::TakeWindow(IWindow* win, bool capture) {
  // Stored even when null: MakeOpened looks at Window() to decide whether a menu that failed to
  // open must be released by hand.
  m_window = win;
  if (!win) return false;
  m_fClosing = false;
  if (capture) popup::Capture(Ctl());
  popup::PushModal(this);
  return true;
}

bool CPopupMenuBase::BeginEnd() {
  // Ending can be asked for again while it is under way, for instance by a submenu's answer; the
  // flag lets the steps run once.
  if (m_fClosing) return false;
  popup::PushModal(nullptr);
  m_fClosing = true;
  return true;
}

void CPopupMenuBase::TellOwner(MSGID id, MPPTR mp) {
  if (m_owner) m_owner->Msg(id, mp);
}

bool CPopupMenuBase::MouseTakenFirst(MOUSEPKT* p) {
  // A null packet counts as dealt with, so a handler may use the packet freely after a false
  // answer.
  if (!p || m_fClosing) return true;
  if (m_submenu) {
    ForwardToSubmenu(p);
    return true;
  }
  popup::SetCursor(WMCSR_ARROW);
  return false;
}

void* CPopupMenuBase::OnKey(uint32_t key) {
  // The low 16 bits alone are compared, so whatever the upper bits carry does not hide Esc.
  if ((key & 0xFFFF) != KEY_ESC) return RtnBool(false);
  Msg(MSG_CtlPopupCancel, 0);
  return RtnBool(true);
}

void* CPopupMenuBase::OnPopupCancel() {
  // A submenu does not end itself here. It tells its owner, which ends it through EndSubmenu and
  // can take the mouse back.
  if (m_level == 0) return OnEndPopup();
  TellOwner(MSG_CtlSubmenuClosed, 0);
  return IM_RTN_NOTHING;
}

void* CPopupMenuBase::OnPopupDone() {
  // From level 2 the message climbs to level 1 and then to level 0, whose OnEndPopup closes the
  // whole chain.
  if (m_level == 0) return OnEndPopup();
  TellOwner(MSG_CtlPopupDone, 0);
  return IM_RTN_NOTHING;
}

void CPopupMenuBase::ForwardToSubmenu(MOUSEPKT* p) {
  IControl* sub = m_submenu;
  // The packet may make the submenu close and be released by its window; this reference keeps it
  // alive until the call returns.
  const auto hold = MRef<IMObject>::Share(sub);
  int32_t pt[2] = {p->x, p->y};
  // The point goes through screen coordinates. With this window at (300, 200) and the submenu's at
  // (250, 150), the point (10, 20) becomes (310, 220) and then (60, 70). The packet is copied, so
  // the caller's stays unchanged.
  popup::ToScreen(Ctl(), pt);
  if (IControl* w = sub->CtlGetWindow()) popup::ToClient(w, pt);
  MOUSEPKT q = *p;
  q.x = pt[0];
  q.y = pt[1];
  q.target = sub;
  q.window = sub->CtlGetWindow();
  sub->Msg(MSG_CtlMouse, MpPtr(&q));
}

void CPopupMenuBase::EndSubmenu() {
  IControl* sub = m_submenu;
  // Forgotten before it is told to end, so a call that comes back meanwhile finds no submenu. The
  // reference is released last and keeps the object alive through the message.
  m_submenu = nullptr;
  if (!sub) return;
  sub->Msg(MSG_CtlEndPopup, 0);
  sub->Release();
}

void CPopupMenuBase::SetSubmenu(IControl* sub) {
  if (m_submenu) m_submenu->Release();
  m_submenu = sub;
  if (sub) {
    // The creator hands over no reference, as the submenu belongs to its window, so one is taken
    // here and given back by EndSubmenu or the destructor.
    sub->AddRef();
    if (m_pContext) sub->CtlSetContext(m_pContext);
  }
}

void CPopupMenuBase::OpenSubmenu(uint32_t menu, const MOUSEPKT* p) {
  // The old submenu must end before the new one is made: its ending clears the modal object and
  // the mouse capture, which would otherwise be taken from the new one.
  EndSubmenu();
  SetSubmenu(MakeSubmenu(menu, p));
}

void CPopupMenuBase::OpenNotedMenu(int32_t menu, const MOUSEPKT* p) {
  TellOwner(MSG_DocFileMenuNote, static_cast<uint32_t>(menu));
  OpenSubmenu(static_cast<uint32_t>(menu), p);
}

void CPopupMenuBase::CloseForCommand() {
  popup::CanvasOfCtl(Ctl());
  Msg(MSG_CtlPopupDone, 0);
}

void CPopupMenuBase::Choose(const MENUITEM* it, const MOUSEPKT* p, IMObject* context) {
  // A negative link names a submenu: -12 opens menu 12, and the owner hears 12. Zero or a positive
  // link belongs to a command.
  if (it->link < 0) {
    OpenNotedMenu(-it->link, p);
    return;
  }
  TellOwner(MSG_DocFileMenuNote, static_cast<uint32_t>(it->link));
  CloseForCommand();
  // The record lies in the menu manager's table and the context came as an argument, so both are
  // used here without going through the closed popup.
  popup::RunCommand(context, it->command);
}
