// The styled tree list CTreeList2: rows painted by the UI style, tooltips
// per item, removal, text replacement and lookup by user value.
#include <algorithm>

#include "controls/TreeListImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/Tooltip.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {
constexpr int32_t kElement = 3, kState = 4;
constexpr int32_t kExpanderHit = 6;
// As wide as the bar placed in OnPaint(), from o.right - 21 to o.right - 1; rows end this far
// before the frame's right side while the bar shows.
constexpr int32_t kTreeList2Bar = 20;
constexpr uint32_t kTreeList2Black = 0xFF000000u;
IMObject* TreeList2UIS() { return pgp[hUIStyleMgr]; }
}  // namespace

CTreeList2::CTreeList2(IControl* parent, uint32_t id) : CTreeBase(parent, id) {}

void* CTreeList2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CtlLocate:
      // Kept so that OnPaint() can locate the list again in the same rectangle when the bar
      // appears. The message still goes on to the shared handler.
      if (const auto* r = MPARMPTR(const RECT*)) m_rcOffered = *r;
      break;
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case MSG_CtlDraw:
      return OnPaint();
    case MSG_CtlTooltip:
      return OnTooltip(MPARMPTR(const CTLHOVER*));
    case MSG_TreeClear:
      ClearItems();
      m_sel = m_current = m_hot = m_hover = -1;
      m_top = 0;
      Visibility();
      m_fTreeMode = false;
      if (m_fLocated) {
        m_fBarPending = false;
        m_bar.SetRange(4.0);
        m_bar.SetPos(0.0);
      } else {
        m_fBarPending = true;
      }
      return IM_RTN_NOTHING;
    case MSG_TreeAddItem:
      if (const auto* r = MPARMPTR(const MSGS_TreeAddItem*)) {
        // One item off level 0 switches all rows to the tree look until MSG_TreeClear. The level
        // is read as sent, before the shared handler clamps it and adds the item.
        if (r->level != 0) m_fTreeMode = true;
        if (r->image) m_fHasImages = true;
      }
      m_hover = -1;
      break;
    case MSG_TreeRemoveItem:
      return OnRemove(MPARMINT);
    case MSG_TreeSetItemText:
      return OnSetText(MPARMPTR(const MSGS_TreeSetItemText*));
    case MSG_TreeSetSel:
      return OnSetSel(MPARMINT);
    case MSG_TreeFindData: {
      const void* value = MPARMPTR(const void*);
      for (int32_t i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)].value == value) return RtnInt(i);
      return RtnInt(-1);
    }
    case MSG_TreeSetItemTip:
      return OnSetTip(MPARMPTR(const MSGS_TreeSetItemTip*));
  }
  return RestMsg(idMsg, mp);
}

void* CTreeList2::OnRemove(int32_t index) {
  TREEITEM* it = ItemAt(index);
  if (!it) return IM_RTN_NOTHING;
  if (it->tip) it->tip->Release();
  m_items.erase(m_items.begin() + index);
  Visibility();
  m_hover = -1;
  // Brings the selection back into range, updates the bar and asks for a redraw: with four items
  // and the last selected, removing one leaves index 3 past the end, and item 0 is selected.
  OnSetSel(m_sel);
  return IM_RTN_NOTHING;
}

void* CTreeList2::OnSetText(const MSGS_TreeSetItemText* r) {
  if (!r) return IM_RTN_NOTHING;
  if (TREEITEM* it = ItemAt(r->index)) it->text = r->text ? r->text : u"";
  return IM_RTN_NOTHING;
}

void* CTreeList2::OnSetTip(const MSGS_TreeSetItemTip* r) {
  if (!r) return IM_RTN_NOTHING;
  TREEITEM* it = ItemAt(r->index);
  if (!it) return IM_RTN_NOTHING;
  // The list takes over the reference that comes with the new text and adds none; a null text just
  // removes the tip. For an index without an item nothing is stored.
  if (it->tip) it->tip->Release();
  it->tip = r->text;
  return IM_RTN_NOTHING;
}

// An index past the end selects item 0, while a negative one is stored as it is and means no
// selection. m_hot is the row drawn highlighted, m_current the one the highlight returns to when
// the mouse leaves.
void* CTreeList2::OnSetSel(int32_t index) {
  if (index >= Count()) index = 0;
  m_sel = index;
  m_current = m_hot = ItemAt(index) ? index : -1;
  UpdateBar();
  if (m_pParent) Msg(MSG_CtlChanged, MpBool(true));
  return IM_RTN_NOTHING;
}

void CTreeList2::ItemClick(int32_t index, int32_t kind) {
  if (!m_pNotify) return;
  MSGS_TreeItemClick r{static_cast<int32_t>(m_nId), Ctl(), index, kind};
  m_pNotify->Msg(MSG_TreeItemClick, MpPtr(&r));
}

void* CTreeList2::OnMouse(const MOUSEPKT* pkt) {
  if (!pkt || !m_fShown) return IM_RTN_NOTHING;
  SetCursor();
  if (pkt->kind == MOUSE_LEAVE) {
    m_hot = m_current;
    m_hover = -1;
    Msg(MSG_CtlChanged, 0);
    return IM_RTN_NOTHING;
  }
  const int32_t row = RowAt(pkt->y);
  TREEITEM* it = ItemAt(row);
  if (!it) {
    m_hover = -1;
    return IM_RTN_NOTHING;
  }
  m_hot = row;
  switch (pkt->kind) {
    case MOUSE_LDOWN:
      Capture(true);
      break;
    case MOUSE_LUP: {
      Capture(false);
      const RECT rc{m_rcFrame.left, 0, m_rcFrame.right, 0};
      // The style paints the rows, so it also decides where the expander lies; only the left and
      // right of the rectangle carry a position. Without a style manager a release on a row
      // selects it.
      MSGS_UIStyleTreeRowHit hit{&rc.left, it->level, static_cast<uint8_t>(it->hasChildren), pkt->x};
      IMObject* uis = TreeList2UIS();
      if (uis && AsInt(uis->Msg(MSG_UIStyleTreeRowHit, MpPtr(&hit))) == kExpanderHit) {
        ToggleExpanded(it);
      } else {
        m_sel = it->position;
        m_current = m_hot;
        Msg(MSG_CtlChanged, 0);
        Choose(m_sel);
      }
      break;
    }
    case MOUSE_RUP:
    case MOUSE_LDBLCLK:
    case MOUSE_RDBLCLK:
      ItemClick(row, pkt->kind);
      break;
    case MOUSE_MOVE:
    case MOUSE_LDRAG:
      Msg(MSG_CtlChanged, 0);
      break;
  }
  SetCursor();
  return IM_RTN_NOTHING;
}

// A tip opens only when the mouse is on another row than at the last hover. m_hover is set even
// when nothing opens, so staying on a row does not bring its tip up again; leaving the list, or
// adding or removing an item, resets it.
void* CTreeList2::OnTooltip(const CTLHOVER* h) {
  if (!h) return nullptr;
  const int32_t row = RowAt(h->y);
  const int32_t before = m_hover;
  m_hover = row;
  const TREEITEM* it = Item(row);
  if (row == before || !it || !it->tip || !it->tip->StrLen()) return nullptr;
  auto* window = static_cast<IControl*>(Msg(MSG_CtlGetWindow, 0));
  if (!window) return nullptr;
  return MakeTooltip(window, h->x + 12, h->y + 23, it->tip->StrPtr());
}

void* CTreeList2::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  IMObject* uis = TreeList2UIS();
  if (uis) {
    MSGS_UIStyleBeginBar b{Ctl(), kElement};
    uis->Msg(MSG_UIStyleBeginBar, MpPtr(&b));
    uis->Msg(MSG_UIStyleLayerBack, MpU32(kState));
  }
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
  m_itemHeight = std::max(AsInt(draw->Msg(MSG_DrawGetTextHeight, 0)) + 4, 1);
  RunPendingBar();
  const RECT o = m_rcOuter, f = m_rcFrame;
  const bool needed = (o.bottom - o.top - 4) / m_itemHeight < m_visCount;
  // The bar is placed and the list located again only when the need for the bar changes, not at
  // every paint.
  if (needed != m_bar.Shown()) {
    if (needed) {
      m_bar.Place({o.right - 21, o.top + 4, o.right - 1, o.bottom - 5});
      m_bar.Show(true);
      // A copy, because handling MSG_CtlLocate writes m_rcOffered from the pointer it is given.
      RECT offered = m_rcOffered;
      Msg(MSG_CtlLocate, MpPtr(&offered));
    } else {
      m_top = 0;
      m_bar.Show(false);
    }
  }
  const int32_t right = m_bar.Shown() ? f.right - kTreeList2Bar : f.right;
  draw->Msg(MSG_DrawClipPush, 0);
  draw->Msg(MSG_DrawClipRect, MpPtr(&o));
  int32_t y = f.top;
  int32_t skip = m_top;
  for (int32_t i = 0; i < Count(); ++i) {
    const TREEITEM& it = m_items[static_cast<size_t>(i)];
    if (!it.visible || skip-- > 0) continue;
    const RECT row{f.left, y, right, y + m_itemHeight};
    const int32_t hot = i == m_hot ? 1 : 0;
    if (uis) {
      // The style gets a pointer it could write through; row stays as it was, since its bottom
      // gives the next row's top.
      RECT cell = row;
      MSGS_UIStyleBeginItems bi{kElement, &cell};
      uis->Msg(MSG_UIStyleBeginItems, MpPtr(&bi));
      if (m_fTreeMode) {
        MSGS_UIStyleTreeRow tr{hot, it.level, static_cast<uint8_t>(it.hasChildren),
                               static_cast<uint8_t>(it.expanded), it.text.c_str()};
        uis->Msg(MSG_UIStyleTreeRow, MpPtr(&tr));
      } else {
        MSGS_UIStyleMenuRow mr{hot, 1, static_cast<uint8_t>(!it.image && i == m_sel), it.text.c_str(),
                               it.image};
        uis->Msg(MSG_UIStyleMenuRow, MpPtr(&mr));
      }
      uis->Msg(MSG_UIStyleDrawItems, static_cast<uint32_t>(hot));
    }
    y = row.bottom;
    // Stops when the next row would pass 4 pixels above the outer bottom: with a bottom of 100 and
    // 20 pixel rows, a row ending at 76 is followed by one more, a row ending at 80 is not.
    if (y + m_itemHeight > o.bottom - 4) break;
  }
  draw->Msg(MSG_DrawClipPop, 0);
  if (uis) {
    // Border and overlay come after the rows so that they lie over them. The bar and the outline
    // follow, and are drawn even without a style manager.
    uis->Msg(MSG_UIStyleLayerBorder, MpU32(kState));
    uis->Msg(MSG_UIStyleLayerOverlay, MpU32(kState));
  }
  m_bar.Draw();
  draw->Msg(MSG_DrawSetPenColor, MpU32(kTreeList2Black));
  draw->Msg(MSG_DrawRect, MpPtr(&o));
  return IM_RTN_NOTHING;
}
