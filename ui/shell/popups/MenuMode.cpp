// The menu bar's menu mode: drawing its top-level items and opening and
// closing the drop-down under the hot one.
#include "shell/popups/PopupImpl.h"
#include "tarnw/SessionMgr.h"

namespace {

// Runs the menu bar's menu mode. DrawBar collects the bar's top-level records, draws them from
// left to right and notes where each one lies; ItemAt turns a pointer position into an index from
// those notes, so it answers for the last drawing. OpenMenu, CloseMenu and LeaveMenuMode share the
// hot item, the open menu's number and one counted reference to the drop-down. The bar counts as
// shown when no settings can be had.
bool BarShown() {
  IMObject* sess = pgp[hSessionMgr];
  auto* rec = sess ? static_cast<SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
  return !rec || rec->mainMenu != 0;
}

}  // namespace

CMenuMode::~CMenuMode() {
  if (m_dropDown) m_dropDown->Release();
}

void CMenuMode::Collect() { m_count = popup::CollectItems(m_bar, 1, false, m_items); }

void CMenuMode::DrawBar(IControl* bar) {
  if (!bar || !AsBool(bar->Msg(MSG_CtlIsDrawable, 0)) || !BarShown()) return;
  IMObject* styles = pgp[hUIStyleMgr];
  IMObject* draw = bar->CtlGetDraw();
  RECT* rc = bar->CtlGetRect();
  if (!styles || !draw || !rc) return;
  Collect();
  MSGS_UIStyleBeginBar begin{bar, 0};
  const int32_t margin = AsInt(styles->Msg(MSG_UIStyleBeginBar, MpPtr(&begin)));
  styles->Msg(MSG_UIStyleLayerBack, 4);
  draw->Msg(MSG_DrawSaveRect, MpPtr(rc));
  const RECT clip{rc->left + 2, rc->top, rc->right - 2, rc->bottom};
  draw->Msg(MSG_DrawClipPush, 0);
  draw->Msg(MSG_DrawClipRect, MpPtr(&clip));
  int32_t x = rc->left + margin;
  for (int32_t i = 0; i < m_count; ++i) {
    const int32_t state = i == m_hot ? (m_openMenu ? 2 : 1) : 0;
    RECT item{x, rc->top, rc->right, rc->bottom};
    MSGS_UIStyleBeginItems items{0, &item};
    styles->Msg(MSG_UIStyleBeginItems, MpPtr(&items));
    MSGS_UIStyleItem text{state, m_items[i]->label, UISALIGN_LEFT};
    const int32_t end = AsInt(styles->Msg(MSG_UIStyleText, MpPtr(&text)));
    styles->Msg(MSG_UIStyleDrawItems, static_cast<uint32_t>(state));
    // With rc->left 0, margin 8 and a text that ends at 48, the item covers 2 to 42. The next one
    // starts at 42 as well, and ItemAt gives the shared pixel to the earlier item.
    m_x[i] = x - margin + 2;
    m_w[i] = end - x + 1;
    x = end;
  }
  draw->Msg(MSG_DrawClipPop, 0);
  styles->Msg(MSG_UIStyleLayerBorder, 4);
  MSGS_UIStyleSeparator sep{4, 2};
  styles->Msg(MSG_UIStyleSeparator, MpPtr(&sep));
  styles->Msg(MSG_UIStyleLayerOverlay, 4);
}

int32_t CMenuMode::ItemAt(int32_t x) const {
  for (int32_t i = 0; i < m_count; ++i)
    if (x >= m_x[i] && x < m_x[i] + m_w[i]) return i;
  return -1;
}

void CMenuMode::OpenMenu(IControl* bar, int32_t n) {
  if (!bar || n == m_openMenu) return;
  // The place is that of m_hot, not of n, so the hot item must be set before the call. It is read
  // before the old drop-down ends, so a reset of m_hot during that message cannot move the new
  // one.
  const int32_t x = ItemX(m_hot);
  if (IControl* old = m_dropDown) {
    m_dropDown = nullptr;
    old->Msg(MSG_CtlEndPopup, 0);
    old->Release();
  }
  m_openMenu = n;
  RECT* rc = bar->CtlGetRect();
  const int32_t bottom = rc ? rc->bottom : 0;
  m_dropDown = MakePopupMenuD(bar, x, bottom, static_cast<uint32_t>(m_bar), static_cast<uint32_t>(n), 0);
  // The drop-down's window holds it; the bar keeps a reference of its own so
  // that a window closed from elsewhere leaves nothing dangling here.
  if (m_dropDown) m_dropDown->AddRef();
}

void CMenuMode::CloseMenu(IControl* bar) {
  if (!m_openMenu || !m_dropDown) return;
  m_flag = false;
  IControl* old = m_dropDown;
  // Cleared before the message goes out: a call that comes back in here while the drop-down ends
  // then returns at the first test.
  m_dropDown = nullptr;
  old->Msg(MSG_CtlEndPopup, 0);
  old->Release();
  m_openMenu = 0;
  m_hot = -1;
  if (bar) bar->CtlChanged(true);
  popup::Capture(nullptr);
}

// Drops the reference without sending MSG_CtlEndPopup and resets the state even when no drop-down
// is held, where CloseMenu would return early.
void CMenuMode::LeaveMenuMode(IControl* bar) {
  if (IControl* old = m_dropDown) {
    m_dropDown = nullptr;
    old->Release();
  }
  m_openMenu = 0;
  m_flag = false;
  m_hot = -1;
  if (bar) bar->CtlChanged(true);
  popup::Capture(nullptr);
  if (IControl* win = bar ? bar->CtlGetWindow() : nullptr)
    if (IMObject* wm = popup::Wm()) wm->Msg(MSG_WMgrFocusWindow, MpPtr(win));
}
