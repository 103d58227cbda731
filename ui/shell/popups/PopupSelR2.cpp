// The titled selection list filled item by item: a title row, then items
// with an optional image, a tooltip and a value of the caller's.
#include <algorithm>
#include <new>

#include "shell/popups/PopupImpl.h"
#include "tarnw/Tooltip.h"

namespace {

// Builds a pop-up list whose first item is its title and whose other items can be chosen.
// MSG_CtlSelAddItem messages fill it first, while the widest text is tracked; MSG_CtlShow then
// fixes the size, opens the window and takes the capture, after which further items are ignored.
// Mouse packets move the hot row or choose one, and a choice goes to the answer object before the
// list closes. Key, end-popup and mouse closings all go through CloseNow, and OnCloseDone finishes
// the window's part.
constexpr int32_t kFramePart = 13;

}  // namespace

CPopupSelR2::CPopupSelR2(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y)
    : CControl(nullptr, id), m_answer(answer) {
  popup::EndTooltip();
  popup::ScreenPoint(ref, x, y, &m_x, &m_y);
  // Text is measured with the reference control, else with the control in hCsrWin, else with no
  // control at all. Items are measured as they are added, so this has to be settled here, before
  // any window exists.
  if (ref) {
    m_measure = popup::MeasureDraw(ref);
  } else if (auto* under = GPObj<IControl>(hCsrWin)) {
    m_measure = popup::MeasureDraw(under);
  } else {
    m_measure = popup::MeasureDraw(nullptr);
  }
}

CPopupSelR2::~CPopupSelR2() {
  popup::EndTooltip();
  for (SelItem& it : m_items)
    if (it.image) it.image->Release();
  popup::EndCaptureOf(this);
}

void* CPopupSelR2::Msg(MSGDISPATCH) {
  // Holds a reference for the whole dispatch: a handler can reach CloseNow, which may drop the
  // last other reference while members are still in use.
  const auto hold = MRef<IMObject>::Share(this);
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_POPUP);
    case MSG_WinCloseDone:
      return OnCloseDone();
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey();
    case MSG_CtlDraw:
      return OnDraw();
    case MSG_CtlShow:
      return OnShow();
    case MSG_CtlEndPopup:
      return OnEndPopup();
    case MSG_CtlTooltip:
      return OnTooltip(MPARMPTR(const CTLHOVER*));
    case MSG_CtlSelAddItem:
      return OnAddItem(MPARMPTR(const MSGS_CtlSelAddItem*));
  }
  MSGFWDBASE(CControl);
}

void* CPopupSelR2::OnAddItem(const MSGS_CtlSelAddItem* r) {
  // The window's height and width are computed once in OnShow, so an item added later would have
  // no room.
  if (!r || m_window) return IM_RTN_NOTHING;
  SelItem it{r->text ? r->text : u"", r->tooltip ? r->tooltip : u"", r->image, r->value};
  // The list keeps its own reference to the image; the destructor releases it.
  if (it.image) it.image->AddRef();
  m_items.push_back(std::move(it));
  const SIZE sz = popup::Extent(m_measure, m_items.back().text.c_str());
  m_widest = std::max(m_widest, sz.cx);
  m_rowH = sz.cy;
  if (r->image) m_imageColumn = true;
  return IM_RTN_NOTHING;
}

void* CPopupSelR2::OnShow() {
  if (m_window || m_items.empty()) return IM_RTN_NOTHING;
  // One item with an image widens the whole list: a widest text of 100 gives 140 with the image
  // column and 120 without.
  m_w = m_widest + (m_imageColumn ? 40 : 20);
  m_rowH = std::max(m_rowH, 16) + 8;
  // Moves the origin so that the requested point falls in the middle of the title row. With a
  // width of 140 and rows of 24, the origin goes 70 left and 12 up.
  m_x -= m_w / 2;
  m_y -= m_rowH / 2;
  m_h = ItemCount() * m_rowH + 7;
  popup::FitToMonitor(&m_x, &m_y, &m_w, &m_h);
  m_window = popup::OpenWindow(Ctl(), m_x, m_y, m_w, m_h, 0, 2);
  if (!m_window) return IM_RTN_NOTHING;
  m_hot = 0;
  popup::Capture(Ctl());
  return IM_RTN_NOTHING;
}

void CPopupSelR2::CloseNow() {
  // Set before anything is torn down, so that a key, mouse or end-popup message arriving meanwhile
  // does not close the list twice.
  m_fClosing = true;
  popup::Capture(nullptr);
  if (m_window) {
    popup::CloseWindow(m_window);
  } else {
    // Never shown: the caller's reference is the only one.
    Release();
  }
}

void* CPopupSelR2::OnKey() {
  if (!m_fClosing) CloseNow();
  return RtnBool(true);
}

void* CPopupSelR2::OnEndPopup() {
  if (!m_fClosing) CloseNow();
  return IM_RTN_NOTHING;
}

void* CPopupSelR2::OnCloseDone() {
  popup::CloseListWindow(m_window);
  return IM_RTN_NOTHING;
}

void* CPopupSelR2::OnTooltip(const CTLHOVER* h) {
  if (!h || m_rowH <= 0) return IM_RTN_NOTHING;
  int32_t row = (h->y - 2) / m_rowH;
  // Points above the first row or below the last count as the title row, which keeps the index
  // valid.
  if (h->y < 2 || row >= ItemCount()) row = 0;
  // Hovering on within the same row does not make its tooltip again.
  if (row == m_tipRow) return IM_RTN_NOTHING;
  m_tipRow = row;
  const SelItem& it = m_items[static_cast<size_t>(row)];
  if (!it.tooltip.empty() && m_window) MakeTooltip(m_window, h->x + 12, h->y + 23, it.tooltip.c_str());
  return IM_RTN_NOTHING;
}

void* CPopupSelR2::OnMouse(MOUSEPKT* p) {
  if (!p || m_fClosing) return IM_RTN_NOTHING;
  popup::SetCursor(WMCSR_ARROW);
  int32_t hit = UISHIT_OUTSIDE;
  if (IMObject* styles = pgp[hUIStyleMgr]) {
    MSGS_UIStyleTitleHit r{m_window, kFramePart, &m_rcOuter, p, 1};
    hit = AsInt(styles->Msg(MSG_UIStyleTitleHit, MpPtr(&r)));
  }
  // A drag in progress takes every packet, ahead of the tests below, so releasing the button
  // outside the frame does not close the list.
  if (m_fDragging) {
    DoWinDrag(p);
    return IM_RTN_NOTHING;
  }
  if (p->kind == MOUSE_LUP && hit == UISHIT_CLOSE) {
    CloseNow();
    return IM_RTN_NOTHING;
  }
  if (hit == UISHIT_DRAG && (p->kind == MOUSE_LDOWN || p->kind == MOUSE_LUP)) {
    DoWinDrag(p);
    return IM_RTN_NOTHING;
  }
  const int32_t kind = p->kind;
  if (kind != MOUSE_LUP && (kind < MOUSE_RUP || kind > MOUSE_RDRAG)) return IM_RTN_NOTHING;
  const RECT& o = m_rcOuter;
  // A click outside closes the list without telling the answer object, so a caller gets no message
  // for a cancelled list.
  if (p->x < o.left || p->x > o.right || p->y < o.top || p->y > o.bottom) {
    CloseNow();
    return IM_RTN_NOTHING;
  }
  // With rows of 24, a point 60 below the top gives (60 - 2) / 24 = row 2, the second item that
  // can be chosen.
  int32_t row = m_rowH > 0 ? (p->y - o.top - 2) / m_rowH : 0;
  if (p->y - o.top < 2 || row >= ItemCount()) row = 0;
  if (row != m_hot) {
    m_hot = row;
    Ctl()->CtlChanged(true);
  }
  // The title row is never a choice, and other rows are chosen only by a button's release.
  if (row == 0 || (kind != MOUSE_LUP && kind != MOUSE_RUP)) return IM_RTN_NOTHING;
  const SelItem& it = m_items[static_cast<size_t>(row)];
  MSGS_CtlPopupSelDone2 r{row, it.text.c_str(), it.value, static_cast<int32_t>(m_nId)};
  // The answer comes before CloseNow because r.text points into this list's own item.
  if (m_answer) m_answer->Msg(MSG_CtlPopupSelDone, MpPtr(&r));
  CloseNow();
  return IM_RTN_NOTHING;
}

void* CPopupSelR2::OnDraw() {
  if (!m_fShown || !m_fLaidOut || m_items.empty()) return IM_RTN_NOTHING;
  IMObject* styles = pgp[hUIStyleMgr];
  if (!styles) return IM_RTN_NOTHING;
  RECT outer = m_rcOuter;
  MSGS_UIStylePart back{Ctl(), &outer, kFramePart};
  const int32_t margin = AsInt(styles->Msg(MSG_UIStyleDrawBack, MpPtr(&back)));
  // Starts at the title's place; the loop steps down before drawing, so with rows of 24 item 1
  // begins 28 below the top.
  RECT row{outer.left + margin, outer.top + 4, outer.right - margin, outer.top + 4 + m_rowH};
  MSGS_UIStyleTitleBar title{Ctl(), m_items[0].text.c_str(), 1};
  styles->Msg(MSG_UIStyleTitleBar, MpPtr(&title));
  for (int32_t r = 1; r < ItemCount(); ++r) {
    row.top += m_rowH;
    row.bottom += m_rowH;
    const SelItem& it = m_items[static_cast<size_t>(r)];
    const int32_t state = r == m_hot ? 1 : 0;
    MSGS_UIStyleBeginItems items{1, &row};
    styles->Msg(MSG_UIStyleBeginItems, MpPtr(&items));
    // Once the column exists, every row sends an image entry, even a null one.
    if (m_imageColumn) {
      MSGS_UIStyleItem img{state, it.image, UISALIGN_LEFT};
      styles->Msg(MSG_UIStyleImage, MpPtr(&img));
    }
    MSGS_UIStyleItem text{state, it.text.c_str(), UISALIGN_LEFT};
    styles->Msg(MSG_UIStyleText, MpPtr(&text));
    styles->Msg(MSG_UIStyleDrawItems, static_cast<uint32_t>(state));
  }
  MSGS_UIStylePart frame{Ctl(), &outer, kFramePart};
  styles->Msg(MSG_UIStyleDrawFrame, MpPtr(&frame));
  return IM_RTN_NOTHING;
}

IControl* MakePopupSelR2(uint32_t id, IMObject* answer, IControl* ref, int32_t x, int32_t y) {
  auto* p = new (std::nothrow) CPopupSelR2(id, answer, ref, x, y);
  return p ? p->Ctl() : nullptr;
}
