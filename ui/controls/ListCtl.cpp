// The list box.
#include <algorithm>
#include <new>

#include "controls/ListCtlImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/WinMgr.h"

namespace {
constexpr uint32_t kListCtlCursorArrow = 13;
constexpr uint32_t kBack = 118, kText = 119, kSelBack = 120, kSelText = 121;
// One number plays three parts: the thickness given to the bar, the pixel height of a row in
// ScrollRows whatever m_itemHeight is, and the strip that a column gains while the bar is hidden.
// Changing it moves all three.
constexpr int32_t kListCtlBar = 20;
constexpr uint32_t kColumnBarId = 2;

// Both 0 and -1 mean "no value": new items get -1 from OnAdd, and a null pointer given to
// OnSetItemValue is stored as 0.
bool HasValue(int64_t v) { return v != 0 && v != -1; }
}  // namespace

// The store may come back null. The constructor cannot report that, so MakeListCtl asks Complete()
// before it hands the list out.
CListCtl::CListCtl(IControl* parent, uint32_t id) : CControl(parent, id), m_pStore(MakeNameTree()) {
  CTRLLOC loc{};
  loc.mode = CTRLLOC_RIGHT;
  loc.size = kListCtlBar;
  m_bar.Make(Ctl(), id + 1, &loc);
}

CListCtl::~CListCtl() {
  m_bar.Drop();
  if (m_pStore) m_pStore->Release();
}

void* CListCtl::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_LIST);
    case MSG_CtlLocate:
      CControl::Msg(idMsg, mp);
      // The inset is taken from what m_rcInner holds once the base has run, so the base call must
      // stay first. A bar update asked for before the list had a place is then caught up on.
      m_rcInner = {m_rcInner.left + 2, m_rcInner.top + 2, m_rcInner.right - 2, m_rcInner.bottom - 2};
      if (m_fBarPending) UpdateBar();
      return IM_RTN_NOTHING;
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlKey:
      // The list has no keys of its own; Tab moves the focus on in a dialog.
      if ((static_cast<uint32_t>(mp) & 0xFFFFu) != KEY_TAB) return RtnBool(false);
      Ctl()->CtlReqDlgTab();
      return RtnBool(true);
    case MSG_CtlDraw:
      return OnPaint();
    case MSG_ScrollChanged:
      return OnScrollChanged();
    case MSG_ListAddItem:
      return OnAdd(MPARMPTR(const MSGS_ListAddItem*));
    case MSG_ListGetSel:
      // The selection is stored unchecked, so it is tested here: with m_sel 5 and 3 items the
      // answer is -1.
      return RtnInt(m_sel >= 0 && m_sel < m_count ? m_sel : -1);
    case MSG_ListValueAt:
      // This is the value given when the item was added, kept by the store. The one set through
      // MSG_ListSetItemValue goes to m_values and only affects how the row is painted.
      return m_pStore->NameValueAt(static_cast<uint32_t>(mp));
    case MSG_ListNameAt:
      return m_pStore->NameAt(static_cast<uint32_t>(mp));
    case MSG_ListIndexOfValue:
      return RtnInt(m_pStore->NameIndexOfValue(MPARMPTR(void*)));
    case MSG_ListIndexOfName:
      return RtnInt(mp ? m_pStore->NameIndex(MPARMPTR(const char16_t*)) : -1);
    case MSG_ListClear:
      return OnClear();
    case MSG_ListSetSel:
      return OnSetSel(MPARMINT);
    case MSG_ListSetColumns:
      return OnSetColumns(MPARMINT);
    case MSG_ListSetItemValue:
      return OnSetItemValue(MPARMPTR(const MSGS_ListSetItemValue*));
    case MSG_ListReset:
      return OnReset();
    case MSG_ListSetReorder:
      m_fReorder = true;
      return IM_RTN_NOTHING;
    case MSG_ListGetValueIndex:
      return m_pStore->NameValueIndex();
  }
  MSGFWDBASE(CControl);
}

void* CListCtl::OnAdd(const MSGS_ListAddItem* r) {
  if (!r || !r->name) return IM_RTN_NOTHING;
  m_pStore->NameAdd(r->name, r->value);
  // A name the store knew already replaces its value and adds no item.
  const auto n = static_cast<int32_t>(m_pStore->NameCount());
  // Only a new name makes the count grow, and the new slot starts at -1, which keeps m_values
  // parallel to the store. Nothing is painted here; the item shows at the next draw.
  if (n > m_count) m_values.resize(static_cast<size_t>(n), -1);
  m_count = n;
  UpdateBar();
  return IM_RTN_NOTHING;
}

void* CListCtl::OnClear() {
  m_pStore->NameClear();
  m_values.clear();
  m_count = 0;
  m_top = 0;
  m_sel = -1;
  UpdateBar();
  return IM_RTN_NOTHING;
}

// Any index is accepted. One outside the items highlights no row and is reported as -1.
void* CListCtl::OnSetSel(int32_t index) {
  m_sel = index;
  UpdateBar();
  Paint();
  return IM_RTN_NOTHING;
}

// A width of 0 or less means a single column that scrolls by item; a positive width lays the items
// out in columns and asks for a bar along the bottom.
void* CListCtl::OnSetColumns(int32_t width) {
  m_colWidth = std::max(width, 0);
  if (m_colWidth > 0) {
    CTRLLOC loc{};
    loc.mode = CTRLLOC_BOTTOM;
    loc.size = kListCtlBar;
    m_bar.Make(Ctl(), kColumnBarId, &loc);
  }
  if (m_count > 0) Paint();
  return IM_RTN_NOTHING;
}

void* CListCtl::OnSetItemValue(const MSGS_ListSetItemValue* r) {
  if (!r || r->index < 0 || static_cast<size_t>(r->index) >= m_values.size()) return RtnBool(false);
  m_values[static_cast<size_t>(r->index)] = static_cast<int64_t>(reinterpret_cast<intptr_t>(r->value));
  return RtnBool(true);
}

void* CListCtl::OnReset() {
  // The new store is made before the old one is released, so a failure leaves the list with a
  // working store.
  INameTree* fresh = MakeNameList();
  if (!fresh) return IM_RTN_NOTHING;
  m_pStore->Release();
  m_pStore = fresh;
  return IM_RTN_NOTHING;
}

// HitIndex relies on this matching the row at which OnPaint starts a new column. With a height of
// 200 and items of 20 it gives 184 / 20 = 9 rows with the bar shown and 204 / 20 = 10 without.
int32_t CListCtl::RowsPerColumn() const {
  const int32_t h = m_rcOuter.bottom - m_rcOuter.top + (m_bar.Shown() ? -16 : 4);
  return std::max(h / m_itemHeight, 1);
}

int32_t CListCtl::ScrollRows() const {
  // A list shorter than one scroll row still steps by one row.
  return std::max((m_rcOuter.bottom - m_rcOuter.top - 24) / kListCtlBar, 1);
}

// Answers -1 above the items or left of the columns, but sets no upper limit, so callers must
// compare with m_count. With top 5, items of 20, columns of 100 and 9 rows each, a point 250 right
// and 45 down gives 5 + 2 + 2 * 9 = 25. The division by the width comes first on purpose, as only
// whole columns count.
int32_t CListCtl::HitIndex(int32_t x, int32_t y) const {
  if (y < m_rcFrame.top) return -1;
  int32_t index = m_top + (y - m_rcFrame.top) / m_itemHeight;
  if (m_colWidth > 0) {
    if (x < m_rcFrame.left) return -1;
    index += (x - m_rcFrame.left) / m_colWidth * RowsPerColumn();
  }
  return index;
}

void CListCtl::UpdateBar() {
  // Before the list is located its height means nothing, so the update is only noted;
  // MSG_CtlLocate or the next paint carries it out.
  if (!m_fLocated) {
    m_fBarPending = true;
    return;
  }
  m_fBarPending = false;
  if (m_colWidth == 0) {
    m_bar.SetRange(std::max(4, m_count - 1));
    m_bar.SetPos(m_top);
    return;
  }
  const int32_t r = ScrollRows();
  // In column mode the bar counts steps of r rows, and the range is the number of the last step.
  // With r 10, 60 items give 6 - 1 = 5 and 61 give 6; small lists are raised to 4.
  m_bar.SetRange(std::max(4, m_count / r - (m_count % r == 0 ? 1 : 0)));
  m_bar.SetPos(m_top / r);
}

void CListCtl::Report(MSGID id) {
  if (!m_pNotify) return;
  // The record lives on the stack, so the receiver may use it only during the call.
  MSGS_ItemChoice r{static_cast<int32_t>(m_nId), Ctl(), m_sel >= 0 && m_sel < m_count ? m_sel : -1};
  m_pNotify->Msg(id, MpPtr(&r));
}

void CListCtl::SetCursor() {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, MpU32(kListCtlCursorArrow));
}

void CListCtl::Drag(const MOUSEPKT* pkt) {
  const int32_t index = HitIndex(pkt->x, pkt->y);
  // Staying on the selected item ends here, so small movements within one row neither repaint nor
  // move anything.
  if (index < 0 || index >= m_count || index == m_sel) return;
  if (m_colWidth > 0) {
    const RECT& o = m_rcOuter;
    const int32_t bottom = o.bottom + (m_bar.Shown() ? 0 : kListCtlBar) - 30;
    if (pkt->x < o.left || pkt->x > o.right || pkt->y < o.top || pkt->y > bottom) return;
  }
  if (m_fReorder && m_sel >= 0 && m_sel < m_count) {
    if (m_pStore->NameMove(static_cast<uint32_t>(m_sel), static_cast<uint32_t>(index))) {
      // The values follow only after the store has made its move. Taking item 1 of a b c d to 3
      // gives a c d b; taking item 3 to 1 gives a d b c.
      const auto from = m_values.begin() + m_sel, to = m_values.begin() + index;
      if (from < to)
        std::rotate(from, from + 1, to + 1);
      else
        std::rotate(to, from, from + 1);
      m_fChangedByDrag = true;
    }
    int32_t dy = 0;
    // At the first or last painted row the list scrolls by one, and the pointer is shifted by one
    // row the other way so that it stays on the dragged item. Otherwise the next drag message
    // would hit a neighbour.
    if (index == m_top && m_top > 0) {
      --m_top;
      dy = m_itemHeight;
    } else if (index >= m_top + m_painted - 1 && index < m_count - 1) {
      ++m_top;
      dy = -m_itemHeight;
    }
    if (dy != 0) {
      int32_t pt[2] = {pkt->x, pkt->y + dy};
      MSGS_WMgrPoint mv{Ctl(), pt};
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursorInCtl, MpPtr(&mv));
      m_fBarPending = true;
    }
  }
  // Set only now, because the move above needs the old selection as its source.
  m_sel = index;
  Paint();
  SetCursor();
}

void* CListCtl::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt || !m_fShown) return IM_RTN_NOTHING;
  m_lastX = pkt->x;
  m_lastY = pkt->y;
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, MpPtr(Ctl()));
      Drag(pkt);
      break;
    case MOUSE_LDRAG:
      Drag(pkt);
      break;
    case MOUSE_LUP:
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, 0);
      if (m_fReleaseReports)
        Report(MSG_ListChosen);
      else
        m_fReleaseReports = true;
      SetCursor();
      break;
    case MOUSE_WHEEL:
      // An extra of 0 scrolls down like a negative one. The top may go as far as the last item,
      // and the bar is marked pending so that the paint brings it into line.
      if (pkt->extra < 1)
        m_top = std::min(m_top + 1, std::max(m_count - 1, 0));
      else if (m_top >= 1)
        --m_top;
      m_fBarPending = true;
      Paint();
      SetCursor();
      break;
    case MOUSE_LDBLCLK:
      // The release that ends a double-click must not report a choice as well. The flag swallows
      // that one report, and MOUSE_LUP sets it again.
      m_fReleaseReports = false;
      Report(MSG_ListDblClick);
      break;
  }
  return IM_RTN_NOTHING;
}

void* CListCtl::OnScrollChanged() {
  const auto p = static_cast<int32_t>(m_bar.Pos());
  // For an empty list the inner minimum is -1, which the outer maximum lifts to 0.
  int32_t top = std::max(std::min(m_count - 1, p), 0);
  if (m_colWidth > 0) top = std::max((m_rcOuter.bottom - m_rcFrame.top - 24) / m_itemHeight, 1) * top;
  if (top != m_top) {
    m_top = top;
    Paint();
  }
  return IM_RTN_NOTHING;
}

void* CListCtl::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  // Measured at each paint, since the font decides it. The floor of 1 matters because the hit test
  // and the row counts divide by this height.
  m_itemHeight = std::max(AsInt(draw->Msg(MSG_DrawGetTextHeight, 0)) + 4, 1);
  // The count is refreshed before UpdateBar, which derives the range from it.
  m_count = static_cast<int32_t>(m_pStore->NameCount());
  if (m_fBarPending) UpdateBar();
  const RECT o = m_rcOuter, f = m_rcFrame;
  const int32_t rows = (o.bottom - o.top - 4) / m_itemHeight;
  // In a box 304 wide and 200 high with columns of 100 and items of 20, 3 columns of 9 rows hold
  // 27 items, so the 28th calls for the bar.
  const bool needed = m_colWidth > 0 ? (o.right - o.left - 4) / m_colWidth * rows < m_count : rows < m_count;

  draw->Msg(MSG_DrawSetFillColor, MpU32(kBack));
  draw->Msg(MSG_DrawFillRect, MpPtr(&o));
  draw->Msg(MSG_DrawClipPush, 0);
  draw->Msg(MSG_DrawClipRect, MpPtr(&o));
  int32_t left = f.left, y = f.top;
  m_painted = 0;
  const int32_t columnEnd = o.bottom + (m_bar.Shown() ? 0 : kListCtlBar) - 30;
  for (int32_t i = std::max(m_top, 0); i < m_count; ++i) {
    const RECT item{left, y, m_colWidth > 0 ? left + m_colWidth : f.right, y + m_itemHeight};
    uint32_t text = kText;
    if (i == m_sel) {
      draw->Msg(MSG_DrawSetFillColor, MpU32(kSelBack));
      draw->Msg(MSG_DrawFillRect, MpPtr(&item));
      text = kSelText;
    }
    const char16_t* name = m_pStore->NameAt(static_cast<uint32_t>(i));
    if (name && *name) {
      // The size is tested because the count comes from the store and m_values need not reach as
      // far. An item with a value has its text indented by 24 instead of 4.
      const bool valued =
          static_cast<size_t>(i) < m_values.size() && HasValue(m_values[static_cast<size_t>(i)]);
      draw->Msg(MSG_DrawSetTextColor, MpU32(text));
      MSGS_DrawText t{item.left + (valued ? 24 : 4), item.bottom - 4, name};
      draw->Msg(MSG_DrawText, MpPtr(&t));
    }
    ++m_painted;
    y = item.bottom;
    if (m_colWidth == 0) {
      // A last row that fits only in part is still drawn, up to 12 pixels over the edge, and the
      // clip rectangle cuts it off.
      if (y + m_itemHeight > o.bottom + 12) break;
    } else if (item.bottom > columnEnd) {
      y = f.top;
      left += m_colWidth;
      if (left >= f.right - 2) break;
    }
  }
  draw->Msg(MSG_DrawClipPop, 0);
  if (needed) {
    if (!m_bar.Shown()) {
      m_bar.Show(true);
      m_bar.Place(m_colWidth > 0 ? RECT{o.left, o.bottom - kListCtlBar + 1, o.right, o.bottom}
                                 : RECT{o.right - kListCtlBar + 1, o.top, o.right, o.bottom});
    }
  } else {
    m_top = 0;
    m_bar.Show(false);
  }
  // The background fill covers the bar's strip too, so the bar is drawn after the rows, and the
  // frame goes on top of both.
  m_bar.Draw();
  MSGS_DrawFrame3D frame{5, &o};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

IListCtl* MakeListCtl(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* l = new (std::nothrow) CListCtl(parent, id);
  if (!l) return nullptr;
  if (!l->Complete()) {
    l->Release();
    return nullptr;
  }
  if (loc) l->List()->CtlSetLoc(loc);
  return l->List();
}

IControl* MakeListCtlFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeListCtl);
}
