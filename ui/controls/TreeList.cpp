// The tree lists: what both share, and the plain tree list CTreeList.
#include <algorithm>
#include <new>

#include "controls/TreeListImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/WinMgr.h"

namespace {
constexpr uint32_t kTreeListCursorArrow = 13;
constexpr uint32_t kTreeListTextColour = 119;
constexpr uint32_t kHoverA = 0xFFFFC0A8u, kHoverB = 0xFFFFE4D4u;
constexpr uint32_t kImgTreeListCollapsed = 28, kImgTreeListExpanded = 29, kImgMark = 44;
// One width serves for the scroll bar, the indent of a level and the room for an expander or an
// image, so a change moves the painted rows and the expander's hit test together.
constexpr int32_t kStep = 20;
constexpr int32_t kMaxLevel = 255;
}  // namespace

// --- shared ---

void DrawResImage(IMObject* draw, uint32_t id, int32_t x, int32_t y) {
  IMObject* rsc = pgp[hRscMgr];
  auto* image = rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(id))) : nullptr;
  if (!image) return;
  MSGS_DrawImage di{image, x, y};
  draw->Msg(MSG_DrawImage, MpPtr(&di));
}

CTreeBase::CTreeBase(IControl* parent, uint32_t id) : CControl(parent, id) {
  CTRLLOC loc{};
  loc.mode = CTRLLOC_RIGHT;
  loc.size = kStep;
  m_bar.Make(Ctl(), id + 1, &loc);
}

CTreeBase::~CTreeBase() {
  // The notify target hears of the end first, while the bar and the items still exist. The derived
  // part is already destroyed here, so only the id is sent.
  if (m_pNotify) m_pNotify->Msg(MSG_TreeListGone, MpU32(m_nId));
  m_bar.Drop();
  ClearItems();
}

// Gives up the reference each item holds on its tip before the items go. Selection, top row and
// visibility state stay as they were, so a list that lives on must reset them and run
// Visibility().
void CTreeBase::ClearItems() noexcept {
  for (TREEITEM& it : m_items)
    if (it.tip) it.tip->Release();
  m_items.clear();
}

// One pass in list order, children following their parent at a deeper level. A visible collapsed
// item sets the mark to its level, and deeper items stay hidden until one no deeper than the mark
// comes. With levels 0, 1, 2, 1, the first expanded and the second collapsed, the mark is 1: the
// third is hidden and the fourth shows. The flag and the mark are left for VisibilityOfLast().
void CTreeBase::Visibility() {
  m_fVisShowing = true;
  m_visMark = 0;
  m_visCount = 0;
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    TREEITEM& it = m_items[static_cast<size_t>(i)];
    it.visible = m_fVisShowing || it.level <= m_visMark;
    if (it.visible) {
      ++m_visCount;
      m_fVisShowing = it.expanded;
      if (!it.expanded) m_visMark = it.level;
    }
    it.position = i;
    it.hasChildren = i + 1 < n && m_items[static_cast<size_t>(i) + 1].level > it.level;
  }
  // Collapsing or removing can leave fewer visible rows than the old top row: with 3 left a top of
  // 7 becomes 2, and with none it becomes 0.
  m_top = std::clamp(m_top, 0, std::max(m_visCount - 1, 0));
}

// Carries on from the flag and mark left by the step before, so an append needs no full pass. It
// fits only directly after one push_back; a removal or a toggle needs Visibility().
void CTreeBase::VisibilityOfLast() {
  const int32_t n = Count();
  if (n == 0) return;
  TREEITEM& it = m_items.back();
  if (n > 1) {
    TREEITEM& prev = m_items[static_cast<size_t>(n) - 2];
    prev.hasChildren = it.level > prev.level;
  }
  it.visible = m_fVisShowing || it.level <= m_visMark;
  if (it.visible) {
    ++m_visCount;
    m_fVisShowing = it.expanded;
    if (!it.expanded) m_visMark = it.level;
  }
  it.position = n - 1;
  it.hasChildren = false;
}

// Turns y into an index in m_items, or -1 above the rows, below the last one or while no row
// height is set. Hidden items are stepped over: with 20 pixel rows, a top row of 3 and y 45 pixels
// below the frame's top, n is 2 + 3 = 5, the sixth visible item.
int32_t CTreeBase::RowAt(int32_t y) const {
  if (y < m_rcFrame.top || m_itemHeight <= 0) return -1;
  int32_t n = (y - m_rcFrame.top) / m_itemHeight + m_top;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!m_items[static_cast<size_t>(i)].visible) continue;
    if (n-- == 0) return i;
  }
  return -1;
}

// Range and position count visible rows, so ten of them give a range of 9. Before the list is
// located the work is only noted, and a later paint does it through RunPendingBar().
void CTreeBase::UpdateBar() {
  if (!m_fLocated) {
    m_fBarPending = true;
    return;
  }
  m_fBarPending = false;
  m_bar.SetRange(m_visCount - 1);
  m_bar.SetPos(m_top);
}

void CTreeBase::RunPendingBar() {
  if (m_fBarPending) UpdateBar();
}

void CTreeBase::Choose(int32_t index) {
  if (!m_pNotify) return;
  MSGS_ItemChoice r{static_cast<int32_t>(m_nId), Ctl(), index};
  m_pNotify->Msg(MSG_TreeSelected, MpPtr(&r));
}

void CTreeBase::Capture(bool on) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrCaptureCtl, on ? MpPtr(Ctl()) : 0);
}

void CTreeBase::SetCursor() {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetCursor, MpU32(kTreeListCursorArrow));
}

void* CTreeBase::OnScrollChanged() {
  const int32_t top = std::max(std::min(m_visCount - 1, static_cast<int32_t>(m_bar.Pos())), 0);
  if (top != m_top) {
    m_top = top;
    Msg(MSG_CtlChanged, MpBool(true));
  }
  return IM_RTN_NOTHING;
}

// The messages both tree lists answer alike.
void* CTreeBase::BaseMsg(MSGID id, MPPTR mp, bool* handled) {
  *handled = true;
  switch (id) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_TREELIST);
    case MSG_CtlLocate:
      CControl::Msg(id, mp);
      m_rcInner = {m_rcInner.left + 2, m_rcInner.top + 2, m_rcInner.right - 2, m_rcInner.bottom - 2};
      return IM_RTN_NOTHING;
    case MSG_TreeAddItem: {
      const auto* r = MPARMPTR(const MSGS_TreeAddItem*);
      if (!r) return IM_RTN_NOTHING;
      TREEITEM it;
      it.text = r->text ? r->text : u"";
      it.value = r->value;
      it.image = r->image;
      // Rows indent 20 pixels a level: a level past kMaxLevel would overflow
      // the x of its text.
      it.level = std::clamp(r->level, 0, kMaxLevel);
      it.expanded = r->expanded != 0;
      m_items.push_back(std::move(it));
      VisibilityOfLast();
      return IM_RTN_NOTHING;
    }
    case MSG_TreeGetSel:
      return RtnInt(m_sel >= 0 && m_sel < Count() ? m_sel : -1);
    case MSG_TreeGetItemText: {
      TREEITEM* it = ItemAt(MPARMINT);
      // The pointer leads into the item's own string, so it can go stale when items are added or
      // removed or the text is replaced.
      return it ? const_cast<char16_t*>(it->text.c_str()) : nullptr;
    }
    case MSG_TreeGetItem: {
      TREEITEM* it = ItemAt(MPARMINT);
      return it ? it->value : nullptr;
    }
    case MSG_TreeFindText: {
      auto* svc = GPObj<IServices>(hServices);
      const auto* text = MPARMPTR(const char16_t*);
      if (svc && text)
        for (int32_t i = 0; i < Count(); ++i)
          if (svc->SvcStrICmp(m_items[static_cast<size_t>(i)].text.c_str(), text) == 0) return RtnInt(i);
      return RtnInt(-1);
    }
    case MSG_ScrollChanged:
      return OnScrollChanged();
  }
  *handled = false;
  return IM_RTN_NOTHING;
}

void* CTreeBase::RestMsg(MSGDISPATCH) {
  bool handled = false;
  void* answer = BaseMsg(idMsg, mp, &handled);
  if (handled) return answer;
  if ((idMsg >= 256 && idMsg <= 511) || (idMsg >= 16640 && idMsg <= 16895)) MSGFWDBASE(CControl);
  return IM_RTN_NOTHING;
}

// The order matters: the new visible count and the clamped top row must be there before the bar
// takes them. Items do not move, so the caller's pointer stays good.
void CTreeBase::ToggleExpanded(TREEITEM* it) {
  it->expanded = !it->expanded;
  Visibility();
  UpdateBar();
  Msg(MSG_CtlChanged, 0);
}

// --- CTreeList ---

CTreeList::CTreeList(IControl* parent, uint32_t id) : CTreeBase(parent, id) {}

void* CTreeList::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlDraw:
      return OnPaint();
    case MSG_TreeClear:
      ClearItems();
      m_sel = -1;
      m_top = 0;
      // Needed even with no items: it resets the flag and mark from which the next appended item
      // takes its visibility.
      Visibility();
      UpdateBar();
      return IM_RTN_NOTHING;
    case MSG_TreeSetSel:
      m_sel = MPARMINT;
      UpdateBar();
      if (m_pParent) Msg(MSG_CtlChanged, MpBool(true));
      return IM_RTN_NOTHING;
    case MSG_TreeFindText: {
      // This list answers 0 both for the first item and for no match.
      bool handled = false;
      const int32_t at = AsInt(BaseMsg(idMsg, mp, &handled));
      return RtnInt(at < 0 ? 0 : at);
    }
  }
  return RestMsg(idMsg, mp);
}

void* CTreeList::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt || !m_fShown) return IM_RTN_NOTHING;
  m_hover = -1;
  const int32_t row = RowAt(pkt->y);
  TREEITEM* it = ItemAt(row);
  if (!it) return IM_RTN_NOTHING;
  m_hover = row;
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      Capture(true);
      break;
    case MOUSE_LUP: {
      Capture(false);
      // Must follow the indent used in OnPaint(). At level 2 with the frame at 10, x0 is 70, and a
      // release at 70 to 85 toggles an item with children; elsewhere on the row it selects.
      const int32_t x0 = m_rcFrame.left + kStep * it->level + kStep;
      if (it->hasChildren && pkt->x >= x0 && pkt->x < x0 + 16) {
        ToggleExpanded(it);
      } else {
        m_sel = it->position;
        Msg(MSG_CtlChanged, 0);
        Choose(m_sel);
      }
      break;
    }
    case MOUSE_MOVE:
    case MOUSE_LDRAG:
      Msg(MSG_CtlChanged, 0);
      break;
  }
  SetCursor();
  return IM_RTN_NOTHING;
}

void* CTreeList::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  // At least 1, as the height is a divisor below and in RowAt().
  m_itemHeight = std::max(AsInt(draw->Msg(MSG_DrawGetTextHeight, 0)) + 4, 1);
  RunPendingBar();
  const RECT o = m_rcOuter, f = m_rcFrame;
  // Compares the whole rows that fit with the visible ones: 104 pixels less 4, at 20 a row, hold
  // 5, so a sixth row calls for the bar.
  const bool needed = (o.bottom - o.top - 4) / m_itemHeight < m_visCount;

  draw->Msg(MSG_DrawSetFillColor, MpU32(m_back));
  draw->Msg(MSG_DrawFillRect, MpPtr(&o));
  draw->Msg(MSG_DrawClipPush, 0);
  draw->Msg(MSG_DrawClipRect, MpPtr(&o));
  int32_t y = f.top;
  int32_t skip = m_top;
  for (int32_t i = 0; i < Count(); ++i) {
    const TREEITEM& it = m_items[static_cast<size_t>(i)];
    // The order of the test matters: hidden items must not use up skip, which counts visible rows.
    if (!it.visible || skip-- > 0) continue;
    const int32_t bottom = y + m_itemHeight;
    if (i == m_hover) {
      const RECT hot{f.left + 2, y + 2, f.right - 2, bottom - 2};
      MSGS_DrawStockGlyph g{&hot, kHoverA, kHoverB, 6, 1};
      draw->Msg(MSG_DrawStockGlyph, MpPtr(&g));
    }
    if (i == m_sel) DrawResImage(draw, kImgMark, f.left + 6, y + 8);
    const int32_t x0 = f.left + kStep + kStep * it.level;
    // Grows by one step for an expander and one for an image: at level 1 with the frame at 0, x0
    // is 40 and the text of a row with both starts at 84.
    int32_t shift = 0;
    if (it.hasChildren) {
      DrawResImage(draw, it.expanded ? kImgTreeListExpanded : kImgTreeListCollapsed, x0 + 4, bottom - 16);
      shift += kStep;
    }
    if (it.image) {
      MSGS_DrawImage di{it.image, x0 + 4 + shift, bottom - 16};
      draw->Msg(MSG_DrawImage, MpPtr(&di));
      shift += kStep;
    }
    draw->Msg(MSG_DrawSetTextColor, MpU32(kTreeListTextColour));
    MSGS_DrawText t{x0 + 4 + shift, bottom - 4, it.text.c_str()};
    draw->Msg(MSG_DrawText, MpPtr(&t));
    y = bottom;
    if (y + m_itemHeight > o.bottom - 4) break;
  }
  draw->Msg(MSG_DrawClipPop, 0);
  if (needed) {
    m_bar.Place({f.right - kStep + 1, f.top, f.right, f.bottom});
    m_bar.Show(true);
  } else {
    m_top = 0;
    m_bar.Show(false);
  }
  m_bar.Draw();
  MSGS_DrawFrame3D frame{m_nFrameStyle, &o};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
  Msg(MSG_CtlRefresh, 0);
  return IM_RTN_NOTHING;
}

// --- factories ---

ITreeCtl* MakeTreeList(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  // A failed allocation gives null. loc may be null; the list is then returned without a location
  // set here.
  auto* t = new (std::nothrow) CTreeList(parent, id);
  if (!t) return nullptr;
  if (loc) t->Tree()->CtlSetLoc(loc);
  return t->Tree();
}

ITreeCtl* MakeTreeList2(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* t = new (std::nothrow) CTreeList2(parent, id);
  if (!t) return nullptr;
  if (loc) t->Tree()->CtlSetLoc(loc);
  return t->Tree();
}

IControl* MakeTreeListFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeTreeList);
}
IControl* MakeTreeList2FromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeTreeList2);
}
