// The rectangular menu centred on the pointer, with its middle row that goes
// back to the parent menu or repeats the last action ("Return"), or in the
// continue variant confirms ("Continue").
#include <new>

#include "shell/popups/PopupImpl.h"
#include "shell/popups/PopupRowsImpl.h"

namespace {

// Shows a menu as a column of rows with one extra row in the middle that stands for no menu item.
// Open measures the labels and places the window so that the pointer starts on that row; mouse
// messages then move m_hot, and releasing a button chooses. Row numbers count the extra row and
// item numbers do not, so RowItem translates between them. Submenus are made one level deeper and
// report back through MSG_CtlSubmenuClosed. Closing takes two steps: OnEndPopup starts an animated
// close and OnCloseDone lets the window go.
constexpr uint32_t kTextReturn = 413, kTextContinue = 467;

IControl* MakeR(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level,
                bool continueVariant) {
  return popup::MakeOpened<CPopupMenuR>(owner, x, y, bar, menu, level, continueVariant);
}

}  // namespace

CPopupMenuR::CPopupMenuR(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level,
                         bool continueVariant)
    : CPopupMenuBase(owner, bar, menu, level), m_continue(continueVariant) {
  popup::EndTooltip();
  m_measure = popup::MeasureDraw(owner);
  popup::ScreenPoint(owner, x, y, &m_x, &m_y);
}

// A menu destroyed before its close was under way still tells the owner that the popup has ended.
CPopupMenuR::~CPopupMenuR() {
  popup::EndCaptureOf(this);
  if (!m_fClosing) TellOwner(MSG_CtlEndPopup, 0);
}

bool CPopupMenuR::Open() {
  if (!BeginOpen(false)) return false;
  for (int32_t i = 0; i < m_count; ++i) {
    const SIZE label = popup::Extent(m_measure, m_items[i]->label);
    if (label.cx > m_widest) {
      m_widest = label.cx;
      m_rowH = static_cast<int32_t>(label.cy * 1.3);
    }
  }
  m_middle = m_count / 2;
  m_hot = m_middle;
  // With an odd count the middle row lies above the window's centre, so the window moves down to
  // bring that row under the pointer. Three items with labels 20 high: the shift is 13, the rows
  // are 36 and the height is 152, so the pointer is 63 below the top, and (63 - 3) / 36 is row 1,
  // the middle.
  if (m_count % 2) m_y += m_rowH / 2;
  m_rowH += 10;
  m_w = m_widest + 42;
  m_h = (m_count + 1) * m_rowH + 8;
  m_x -= m_w / 2;
  m_y -= m_h / 2;
  popup::FitToMonitor(&m_x, &m_y, &m_w, &m_h);
  return TakeWindow(popup::OpenWindow(Ctl(), m_x, m_y, m_w, m_h, 9, 2), true);
}

// Rows past the middle are one ahead of their items: with four items the middle is row 2, and row
// 3 is item 2. Null means the middle row or a row outside the menu.
const MENUITEM* CPopupMenuR::RowItem(int32_t row) const {
  if (row < 0 || row == m_middle || row > m_count) return nullptr;
  return m_items[row < m_middle ? row : row - 1];
}

void* CPopupMenuR::Msg(MSGDISPATCH) {
  const auto hold = MRef<IMObject>::Share(this);
  switch (idMsg) {
    case MSG_WinCloseDone:
      return OnCloseDone();
    case MSG_CtlSubmenuClosed:
      return OnSubmenuClosed();
  }
  return MenuMsg(idMsg, mp);
}

void* CPopupMenuR::OnCloseDone() {
  popup::EndTooltip();
  m_fClosing = true;
  popup::CloseWindowKeepingFocus(m_window);
  return IM_RTN_NOTHING;
}

// The capture is given up and the submenu ended before the animation starts. The window itself
// stays until MSG_WinCloseDone arrives.
void* CPopupMenuR::OnEndPopup() {
  if (!BeginEnd()) return IM_RTN_NOTHING;
  popup::Capture(nullptr);
  EndSubmenu();
  if (m_window) m_window->Msg(MSG_WinCloseAnimated, MpPtr(this));
  return IM_RTN_NOTHING;
}

void* CPopupMenuR::OnSubmenuClosed() {
  TellOwner(MSG_CtlMenuOpened, MpPtr(this));
  EndSubmenu();
  return IM_RTN_NOTHING;
}

IControl* CPopupMenuR::MakeSubmenu(uint32_t menu, const MOUSEPKT* p) {
  // The new menu inherits the variant, so its middle row reads the same as this one's.
  return MakeR(Ctl(), p->x - 24, p->y - 15, m_bar, menu, m_level + 1, m_continue);
}

void* CPopupMenuR::OnMouse(MOUSEPKT* p) {
  if (MouseTakenFirst(p)) return IM_RTN_NOTHING;
  int32_t kind = p->kind;
  if (kind == MOUSE_RDOWN) kind = MOUSE_LDOWN;
  if (kind == MOUSE_RUP) kind = MOUSE_LUP;
  // The range test relies on the order of the MOUSE_ values: kinds from MOUSE_RUP to MOUSE_RDRAG
  // pass, and a left release is let through by name.
  if (kind != MOUSE_LUP && (kind < MOUSE_RUP || kind > MOUSE_RDRAG)) return IM_RTN_NOTHING;
  TellOwner(MSG_CtlMenuOpened, MpPtr(this));
  const RECT& o = m_rcOuter;
  if (p->x < o.left || p->x > o.right || p->y < o.top || p->y > o.bottom) {
    popup::SetCursor(WMCSR_ARROW);
    // A submenu is cancelled as soon as the pointer leaves it, while the top menu stays open and
    // goes on following the mouse.
    if (m_level > 0) {
      Msg(MSG_CtlPopupCancel, 0);
      return IM_RTN_NOTHING;
    }
  }
  popup::Capture(Ctl());
  const int32_t row = popup::RowAt(p->y - o.top - 3, m_rowH, Rows());
  if (kind == MOUSE_LUP && row < 0) {
    Msg(MSG_CtlPopupCancel, 0);
    return IM_RTN_NOTHING;
  }
  if (row != m_hot) {
    m_hot = row;
    OnDraw();
    if (m_window) m_window->Msg(MSG_WinRefresh, 0);
  }
  if (row < 0 || kind != MOUSE_LUP) return IM_RTN_NOTHING;
  IMObject* context = m_pContext;
  if (row == m_middle) {
    // The menu's first record, navigation items included, names the parent.
    const int32_t link = popup::FirstLink(m_bar, m_menu);
    const int32_t parent = link < 0 ? -link : link;
    // No link, or a link to this very menu, means there is no parent to go back to: in menu 5,
    // both 0 and -5 close the menu, while -3 opens menu 3.
    if (link == 0 || parent == static_cast<int32_t>(m_menu)) {
      CloseForCommand();
      if (!m_continue) popup::ScriptEnter(context);
    } else {
      OpenNotedMenu(parent, p);
    }
    return IM_RTN_NOTHING;
  }
  const MENUITEM* it = RowItem(row);
  if (!it || !it->label) return IM_RTN_NOTHING;  // a separator chooses nothing
  Choose(it, p, context);
  return IM_RTN_NOTHING;
}

void* CPopupMenuR::OnDraw() {
  if (!m_fShown || !m_fLaidOut) return IM_RTN_NOTHING;
  popup::RowPainter rows(Ctl(), m_rcOuter, m_rowH);
  for (int32_t r = 0; r < Rows(); ++r) {
    const int32_t state = r == m_hot ? 1 : 0;
    if (r == m_middle) {
      rows.Row(state, nullptr,
               m_continue ? RscTextOr(kTextContinue, u"Continue") : RscTextOr(kTextReturn, u"Return"),
               nullptr, true);
      continue;
    }
    const MENUITEM* it = RowItem(r);
    // The context is asked only for an item of the read-only kind, and a yes gives that item the
    // check mark in place of its own image.
    const bool readOnlyMark =
        it->kind == MENUKIND_READONLY && m_pContext && AsBool(m_pContext->Msg(MSG_EntIsReadOnly, 0));
    IImage* image =
        ((it->flags & MENUF_RSCIMAGE) || readOnlyMark) ? popup::RscImage(popup::kImgCheckMark) : it->image;
    rows.Row(state, image, it->label, nullptr, false);
  }
  rows.Finish();
  return IM_RTN_NOTHING;
}

IControl* MakePopupMenuR(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu, uint32_t level) {
  return MakeR(owner, x, y, bar, menu, level, false);
}

IControl* MakePopupMenuRC(IControl* owner, int32_t x, int32_t y, uint32_t bar, uint32_t menu,
                          uint32_t level) {
  return MakeR(owner, x, y, bar, menu, level, true);
}
