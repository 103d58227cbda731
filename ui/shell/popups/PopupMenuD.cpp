// The drop-down menu: one menu of a bar under the menu bar's item, and the
// cascading submenus it opens.
#include <new>

#include "shell/popups/PopupImpl.h"
#include "shell/popups/PopupRowsImpl.h"

CPopupMenuD::CPopupMenuD(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level)
    : CPopupMenuBase(owner, bar, menu, level) {
  if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_CtlHideTooltip, 0);
  m_measure = popup::MeasureDraw(owner);
  int32_t pt[2] = {x, y};
  if (owner) popup::ToScreen(owner, pt);
  m_x = pt[0];
  m_y = pt[1];
}

bool CPopupMenuD::Open() {
  Collect(false);
  // A popup that never opens tells its owner nothing when it goes.
  m_fClosing = true;
  if (m_count == 0) return false;
  bool anyAccel = false;
  for (int32_t i = 0; i < m_count; ++i) {
    const MENUITEM* it = m_items[i];
    const SIZE label = popup::Extent(m_measure, it->label);
    if (label.cx > m_widest) {
      m_widest = label.cx;
      m_rowH = static_cast<int32_t>(label.cy * 1.3);
    }
    if (it->accelText) {
      anyAccel = true;
      const SIZE acc = popup::Extent(m_measure, it->accelText);
      if (acc.cx > m_widestAccel) m_widestAccel = acc.cx;
    }
  }
  m_rowH += 10;
  m_w = anyAccel ? m_widest + m_widestAccel + 44 : m_widest + 42;
  m_h = m_count * m_rowH + 8;
  m_window = popup::OpenWindow(Ctl(), m_x, m_y, m_w, m_h, m_level ? 9 : 5, 0);
  if (!m_window) return false;
  m_fClosing = false;
  popup::PushModal(this);
  return true;
}

void* CPopupMenuD::Msg(MSGDISPATCH) {
  popup::KeepAlive hold(this);
  switch (idMsg) {
    case MSG_WinCloseDone:
      return OnCloseDone();
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp));
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlEndPopup:
      return OnEndPopup();
    case MSG_CtlPopupCancel:
      return OnSubmenuGone();
    case MSG_CtlPopupDone:
      TellOwner(MSG_CtlPopupDone, 0);
      return IM_RTN_NOTHING;
  }
  MSGFWDBASE(CPopupMenuBase);
}

void* CPopupMenuD::OnCloseDone() {
  popup::EndTooltip();
  if (m_window) m_window->WinClose();
  return IM_RTN_NOTHING;
}

void* CPopupMenuD::OnKey(uint32_t key) {
  if ((key & 0xFFFF) != KEY_ESC) return RtnBool(false);
  TellOwner(MSG_CtlPopupCancel, 0);
  return RtnBool(true);
}

void* CPopupMenuD::OnEndPopup() {
  if (m_fClosing) return IM_RTN_NOTHING;
  popup::PushModal(nullptr);
  m_fClosing = true;
  EndSubmenu();
  popup::EndTooltip();
  if (m_window) m_window->WinClose();
  return IM_RTN_NOTHING;
}

void* CPopupMenuD::OnSubmenuGone() {
  TellOwner(MSG_CtlMenuOpened, MpPtr(this));
  EndSubmenu();
  if (!m_owner) return IM_RTN_NOTHING;
  // The owner takes the mouse back once the submenu's window has gone.
  if (IMObject* q = pgp[hMsgQueue]) {
    MSGS_MQPost post{popup::Wm(), MSG_WMgrCaptureCtl, 0, m_owner};
    q->Msg(MSG_MQPost, MpPtr(&post));
  }
  return IM_RTN_NOTHING;
}

void* CPopupMenuD::OnMouse(MOUSEPKT* p) {
  if (MouseTakenFirst(p)) return IM_RTN_NOTHING;
  int32_t kind = p->kind;
  if (kind == MOUSE_RDOWN) kind = MOUSE_LDOWN;
  if (kind == MOUSE_RUP) kind = MOUSE_LUP;
  if (kind != MOUSE_LUP && kind != MOUSE_MOVE && kind != MOUSE_LDRAG && kind != MOUSE_RDRAG)
    return IM_RTN_NOTHING;
  TellOwner(MSG_CtlMenuOpened, MpPtr(this));
  const RECT& o = m_rcOuter;
  if (p->x < o.left || p->y < o.top - m_rowH || p->y > o.bottom + m_rowH) {
    TellOwner(MSG_CtlPopupCancel, 0);
    return IM_RTN_NOTHING;
  }
  int32_t row = popup::RowAt(p->y - o.top - 3, m_rowH, m_count);
  if (row < 0) popup::SetCursor(WMCSR_ARROW);
  if (row != m_hot) {
    m_hot = row;
    OnDraw();
    if (m_window) m_window->Msg(MSG_WinRefresh, 0);
  }
  if (kind != MOUSE_LUP || row < 0) return IM_RTN_NOTHING;
  const MENUITEM* it = m_items[row];
  if (!it->label) return IM_RTN_NOTHING;  // a separator chooses nothing
  if (it->link < 0) {
    EndSubmenu();
    SetSubmenu(
        MakePopupMenuD(Ctl(), p->x - 24, p->y - 12, m_bar, static_cast<uint32_t>(-it->link), m_level + 1));
    return IM_RTN_NOTHING;
  }
  IMObject* context = m_pContext;
  popup::CanvasOfCtl(Ctl());
  TellOwner(MSG_CtlPopupDone, 0);
  popup::RunCommand(context, it->command);
  return IM_RTN_NOTHING;
}

void* CPopupMenuD::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  popup::RowPainter rows(Ctl(), m_rcOuter, m_rowH);
  for (int32_t i = 0; i < m_count; ++i) {
    const MENUITEM* it = m_items[i];
    IImage* image = (it->flags & MENUF_RSCIMAGE) ? popup::RscImage(popup::kImgCheckMark) : it->image;
    rows.Row(i == m_hot ? 1 : 0, image, it->label, it->accelText, false);
  }
  rows.Finish();
  return IM_RTN_NOTHING;
}

IControl* MakePopupMenuD(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level) {
  return popup::MakeOpened<CPopupMenuD>(owner, x, y, bar, menu, level);
}
