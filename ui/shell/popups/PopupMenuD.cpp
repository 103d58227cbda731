// The drop-down menu: one menu of a bar under the menu bar's item, and the
// cascading submenus it opens.
#include <algorithm>
#include <new>

#include "shell/popups/PopupImpl.h"
#include "shell/popups/PopupRowsImpl.h"

namespace {

// Between the end of the longest row's label and the accelerators' column.
constexpr int32_t kAccelGap = 16;

// The check mark stands in for the item's own picture when the flag is set. Open measures and
// OnDraw paints through this one choice, so the width reserved matches the picture shown.
IImage* RowImage(const MENUITEM* it) {
  return (it->flags & MENUF_RSCIMAGE) ? popup::RscImage(popup::kImgCheckMark) : it->image;
}

}  // namespace

CPopupMenuD::CPopupMenuD(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level)
    : CPopupMenuBase(owner, bar, menu, level) {
  if (IMObject* cmds = pgp[hCmdMgr]) cmds->Msg(MSG_CtlHideTooltip, 0);
  m_measure = popup::MeasureDraw(owner);
  popup::ScreenPoint(owner, x, y, &m_x, &m_y);
}

bool CPopupMenuD::Open() {
  if (!BeginOpen(false)) return false;
  bool anyAccel = false;
  int32_t labelEnd = 0;  // the longest row's, from the row's left edge
  for (int32_t i = 0; i < m_count; ++i) {
    const MENUITEM* it = m_items[i];
    const SIZE label = popup::Extent(m_measure, it->label);
    // The row height follows the widest label. A label 16 high gives 20 (20.8 cut), and the 10
    // added after the loop makes rows of 30.
    if (label.cx > m_widest) {
      m_widest = label.cx;
      m_rowH = static_cast<int32_t>(label.cy * 1.3);
    }
    // This is kept apart from m_widest because the image column differs by row: a column of 24
    // with a label of 80 ends further right than a column of 4 with a label of 95.
    labelEnd = std::max(labelEnd, UISITEM_FIRST + popup::ImageColumn(RowImage(it)) + label.cx);
    if (it->accelText) {
      anyAccel = true;
      const SIZE acc = popup::Extent(m_measure, it->accelText);
      if (acc.cx > m_widestAccel) m_widestAccel = acc.cx;
    }
  }
  m_rowH += 10;
  // The style puts each accelerator against the row's right edge: the widest
  // one starts a gap after the longest label.
  m_w = 2 * UISBAR_MARGIN + labelEnd + (anyAccel ? kAccelGap + m_widestAccel + UISITEM_RIGHT : 0);
  m_h = m_count * m_rowH + 8;
  return TakeWindow(popup::OpenWindow(Ctl(), m_x, m_y, m_w, m_h, m_level ? 9 : 5, 0), false);
}

void* CPopupMenuD::Msg(MSGDISPATCH) {
  // A handler can close the menu and drop its last outside reference, so this one keeps the object
  // alive until the call returns.
  const auto hold = MRef<IMObject>::Share(this);
  if (idMsg == MSG_WinCloseDone) return OnCloseDone();
  return MenuMsg(idMsg, mp);
}

void* CPopupMenuD::OnCloseDone() {
  popup::EndTooltip();
  if (m_window) m_window->WinClose();
  return IM_RTN_NOTHING;
}

// Escape goes to the owner as a cancel, and this menu does not close itself here. Other keys
// return false, as not handled.
void* CPopupMenuD::OnKey(uint32_t key) {
  if ((key & 0xFFFF) != KEY_ESC) return RtnBool(false);
  TellOwner(MSG_CtlPopupCancel, 0);
  return RtnBool(true);
}

// The submenu is ended before this menu's own window closes, so the cascade goes from the inside
// out.
void* CPopupMenuD::OnEndPopup() {
  if (!BeginEnd()) return IM_RTN_NOTHING;
  EndSubmenu();
  popup::EndTooltip();
  if (m_window) m_window->WinClose();
  return IM_RTN_NOTHING;
}

void* CPopupMenuD::OnPopupDone() {
  TellOwner(MSG_CtlPopupDone, 0);
  return IM_RTN_NOTHING;
}

// Runs in the parent when its submenu is cancelled: this menu becomes the open one again before
// the submenu is ended. The capture request is posted, not sent, so it waits its turn in the
// queue.
void* CPopupMenuD::OnPopupCancel() {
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
  // The right button is folded into the left, so either one can choose a row.
  if (kind == MOUSE_RDOWN) kind = MOUSE_LDOWN;
  if (kind == MOUSE_RUP) kind = MOUSE_LUP;
  if (kind != MOUSE_LUP && kind != MOUSE_MOVE && kind != MOUSE_LDRAG && kind != MOUSE_RDRAG)
    return IM_RTN_NOTHING;
  TellOwner(MSG_CtlMenuOpened, MpPtr(this));
  const RECT& o = m_rcOuter;
  // The pointer may stray one row height above or below before the menu is cancelled: with the top
  // at 100 and rows of 30, y = 70 still counts as inside and 69 does not.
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
  // A negative link is the submenu's number with its sign turned: -7 opens menu 7.
  if (it->link < 0) {
    OpenSubmenu(static_cast<uint32_t>(-it->link), p);
    return IM_RTN_NOTHING;
  }
  // Read before the menu closes, so the command gets the context the menu had while it was open.
  IMObject* context = m_pContext;
  CloseForCommand();
  popup::RunCommand(context, it->command);
  return IM_RTN_NOTHING;
}

IControl* CPopupMenuD::MakeSubmenu(uint32_t menu, const MOUSEPKT* p) {
  return MakePopupMenuD(Ctl(), p->x - 24, p->y - 12, m_bar, menu, m_level + 1);
}

void* CPopupMenuD::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  popup::RowPainter rows(Ctl(), m_rcOuter, m_rowH);
  for (int32_t i = 0; i < m_count; ++i) {
    const MENUITEM* it = m_items[i];
    rows.Row(i == m_hot ? 1 : 0, RowImage(it), it->label, it->accelText, false);
  }
  rows.Finish();
  return IM_RTN_NOTHING;
}

IControl* MakePopupMenuD(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level) {
  return popup::MakeOpened<CPopupMenuD>(owner, x, y, bar, menu, level);
}
