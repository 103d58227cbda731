// The thumbnail strip: items in a grid of equal cells, rows scrolled by a
// vertical bar. Painting and hit testing walk the cells the same way, from
// the first visible item, so a click lands on the cell that was drawn.
#include <algorithm>
#include <new>
#include <vector>

#include "graphics/entity/EntSendImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/Thumbnails.h"
#include "tarnw.h"

using namespace entpeer;

namespace {

constexpr uint32_t kThumbBkColor = 49;
constexpr uint32_t kObjType = 0x30025;
constexpr uint32_t kCellFrame = 0xFF000000u, kCurrentFrame = 0xFF0000FFu;
constexpr int32_t kThumbBkRole = 4;

// Items are borrowed pointers, so an owner must send MSG_ThumbClear before they go away. The
// scroll state is a row, m_firstRow, with m_firstItem derived from it; whoever changes one must
// recompute the other.
class CGThumbnails final : public CControl {
 public:
  CGThumbnails(IControl* parent, uint32_t id, const CTRLLOC* loc) : CControl(parent, id) {
    m_clr4 = kThumbBkColor;
    if (loc) {
      m_location = *loc;
      Ctl()->CtlSetLoc(&m_location);
    }
    m_pGDraw = MakeGDraw(Ctl());
    const CTRLLOC barLoc{CTRLLOC_RIGHT, 0, 0, 0, 0, 20};
    // The scroll bar takes the next control id, so the creator has to leave id + 1 unused. The
    // strip works without a bar, which is why Ready checks only the drawing processor.
    m_pBar = MakeScrollBar(Ctl(), id + 1, &barLoc);
    if (m_pBar) {
      m_pBar->CtlShow(true);
      m_pBar->CtlSetNotify(this);
    }
  }

  ~CGThumbnails() override {
    // Set before anything is torn down, because closing the owned editors below can send
    // MSG_ThumbRefresh back here, and a control being destroyed must not ask for a redraw.
    m_fDestroying = 1;
    if (m_pGDraw) m_pGDraw->Release();
    if (m_pBar) m_pBar->Release();
    // An editor opened from a thumbnail tells this strip when it ends, so
    // it ends first.
    MsgSlot(hWinMgr, MSG_WMgrCloseOwned, MpPtr(static_cast<IMObject*>(this)));
  }

  bool Ready() const { return m_pGDraw != nullptr; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(kObjType);
      case MSG_ThumbSetCellSize:
        if (const auto* s = MPARMPTR(const MSGS_ThumbCellSize*)) {
          // Sizes of at least 1 and a gap of at least 0 keep the divisors in Measure above zero.
          m_cellW = std::max(1, s->width);
          m_cellH = std::max(1, s->height);
        }
        return IM_RTN_NOTHING;
      case MSG_ThumbSetGap:
        m_gap = std::max(0, static_cast<int32_t>(mp));
        return IM_RTN_NOTHING;
      case MSG_ThumbAdd:
        // A null item is dropped, while the same item may be added twice. Adding asks for no
        // redraw; the sender follows with a refresh when it wants one.
        if (auto* item = MPARMPTR(IMObject*)) m_items.push_back(item);
        return IM_RTN_NOTHING;
      case MSG_ThumbSetCur:
        // The item is not looked up in the list here. One that is absent simply gets no highlight,
        // and OnPaint's search for it leaves the scroll position alone.
        m_pCur = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_ThumbGetCur:
        return m_pCur;
      case MSG_ThumbEntMode:
        // One-way: no message returns the strip to items that draw themselves.
        m_fEntities = 1;
        return IM_RTN_NOTHING;
      case MSG_ThumbClear:
        m_items.clear();
        m_pCur = nullptr;
        m_firstRow = m_firstItem = 0;
        return IM_RTN_NOTHING;
      case MSG_ThumbShowCur:
        m_fShowCur = 1;
        return IM_RTN_NOTHING;
      case MSG_ThumbRefresh:
        // The owner hears of the refresh first, so it can update the items before the redraw is
        // requested.
        MsgTo(m_pNotify, MSG_ThumbRefresh, mp);
        if (!m_fDestroying) Ctl()->CtlChanged(true);
        return IM_RTN_NOTHING;
      case MSG_CtlMouse:
        return OnMouse(MPARMPTR(const MOUSEPKT*));
      case MSG_CtlDraw:
        return OnPaint();
      case MSG_CtlTooltip:
        return OnTooltip(MPARMPTR(const CTLHOVER*));
      case MSG_ScrollChanged:
        return OnScroll();
    }
    // These two id ranges go to the base control; other ids not handled above are answered with
    // nothing.
    if ((idMsg >= 256 && idMsg <= 511) || (idMsg >= 16640 && idMsg <= 16895)) MSGFWDBASE(CControl);
    return IM_RTN_NOTHING;
  }

  // What painting computed, for the tests and the hit test.
  int32_t Columns() const { return m_cols; }
  int32_t Rows() const { return m_rows; }
  int32_t FirstRow() const { return m_firstRow; }
  int32_t VisibleRows() const { return m_visRows; }

 private:
  IMObject* Draw() { return Ctl()->CtlGetDraw(); }

  // The grid's shape for the current rectangle and item count.
  void Measure() {
    const RECT in = Inner();
    const auto count = static_cast<int32_t>(m_items.size());
    // At least one column, however narrow the control, since m_cols is a divisor here and in
    // OnPaint.
    m_cols = std::max(1, (m_gap + in.right - in.left) / (m_gap + m_cellW));
    // Rounds up: 10 items in 4 columns give (10 + 3) / 4 = 3 rows, and no items give 0.
    m_rows = (count + m_cols - 1) / m_cols;
    m_visRows = (m_rcOuter.bottom - m_rcOuter.top - m_gap) / (m_gap + m_cellH);
  }

  // The cells' area: the control less one pixel each side, and less the
  // scroll bar, which would otherwise cover the last column.
  RECT Inner() {
    RECT in{m_rcOuter.left + 1, m_rcOuter.top + 1, m_rcOuter.right - 1, m_rcOuter.bottom - 1};
    // The bar counts only when its left edge falls inside the area; one without a usable rectangle
    // leaves the full width. For a control 0..200 with the bar starting at 181, the right limit
    // becomes 180.
    if (m_pBar)
      if (const RECT* b = m_pBar->CtlGetRect(); b && b->left > in.left && b->left <= in.right)
        in.right = b->left - 1;
    return in;
  }

  void LimitFirstRow() {
    // The minimum is applied before the maximum, so an empty grid, where m_rows - 1 is -1, still
    // ends at row 0. With 3 rows of 4 columns, a first row of 9 becomes 2 and the first item 8.
    m_firstRow = std::max(0, std::min(m_firstRow, m_rows - 1));
    m_firstItem = m_cols * m_firstRow;
  }

  // Calls f(item index, cell) for each cell from the first visible item,
  // in painting order; f answers false to stop.
  template <class F>
  void ForCells(F&& f) {
    const RECT in = Inner();
    RECT cell{in.left + m_gap, in.top + m_gap, in.left + m_gap + m_cellW, in.top + m_gap + m_cellH};
    for (size_t i = static_cast<size_t>(std::max(0, m_firstItem)); i < m_items.size(); ++i) {
      // A row that would cross the bottom edge is left out whole, so it is neither painted nor
      // clickable.
      if (cell.bottom > in.bottom) return;
      if (!f(i, cell)) return;
      cell.left += m_gap + m_cellW;
      cell.right += m_gap + m_cellW;
      // Wraps when the next cell would cross the right edge. With the area starting at 1, a gap of
      // 10 and width 64, cells begin at 11, 85, 159 and so on. The first cell of a row is not
      // tested, so a very narrow strip still shows one column.
      if (cell.right > in.right) {
        cell.left = in.left + m_gap;
        cell.right = cell.left + m_cellW;
        cell.top += m_gap + m_cellH;
        cell.bottom += m_gap + m_cellH;
      }
    }
  }

  IMObject* HitTest(int32_t x, int32_t y) {
    IMObject* hit = nullptr;
    ForCells([&](size_t i, const RECT& c) {
      // Both edges belong to the cell; a point in the gap between cells hits nothing and yields
      // null.
      if (x >= c.left && x <= c.right && y >= c.top && y <= c.bottom) {
        hit = m_items[i];
        return false;
      }
      return true;
    });
    return hit;
  }

  void* OnPaint() {
    if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
    IMObject* draw = Draw();
    MsgTo(draw, MSG_DrawRestoreRect, MpPtr(&m_rcOuter));
    if (m_items.empty()) return IM_RTN_NOTHING;
    Measure();
    // The scroll to the current item waits for painting because it needs the column and row counts
    // from Measure. The request is spent here even if the item is not in the list.
    if (m_fShowCur) {
      const auto it = std::find(m_items.begin(), m_items.end(), m_pCur);
      if (it != m_items.end()) {
        const auto row = static_cast<int32_t>(it - m_items.begin()) / m_cols;
        // Places the row near the middle: row 12 with 5 visible rows makes row 10 the first. Row 1
        // would give -1, which LimitFirstRow then raises to 0.
        if (row < m_firstRow || row > m_firstRow + m_visRows - 1) m_firstRow = row - m_visRows / 2;
      }
      m_fShowCur = 0;
    }
    LimitFirstRow();
    if (m_pBar) {
      m_pBar->ScrollSetPos(m_firstRow);
      m_pBar->ScrollSetRange(m_rows - 1);
      m_pBar->ScrollSetPage(m_visRows);
    }
    auto* target = static_cast<IDraw*>(draw);
    ForCells([&](size_t i, const RECT& cell) {
      PaintCell(target, m_items[i], cell);
      return true;
    });
    // The children, the scroll bar among them, are drawn after the cells, and the frame goes over
    // both.
    SendToChildren(MSG_CtlDraw, 0);
    MSGS_DrawFrame3D frame{1, &m_rcOuter};
    MsgTo(draw, MSG_DrawFrame3D, MpPtr(&frame));
    Ctl()->CtlRefresh();
    return IM_RTN_NOTHING;
  }

  void PaintCell(IDraw* target, IMObject* item, const RECT& cell) {
    auto* draw = static_cast<IMObject*>(target);
    MSGS_GPSetDevice dev{target, &cell, 96, 96};
    m_pGDraw->Msg(MSG_GPSetDevice, MpPtr(&dev));
    MsgTo(draw, MSG_DrawClipPush);
    MsgTo(draw, MSG_DrawClipRect, MpPtr(&cell));
    m_pGDraw->Msg(MSG_GPClear, MpU32(AsU32(item->Msg(MSG_ThumbGetColor, kThumbBkRole))));
    GVIEW view{};
    if (m_fEntities) {
      MRef<IGeoProc> ext(MakeGExtents());
      if (ext) {
        // A first pass draws the entity into an extents collector only to learn its size; the
        // visible drawing comes later, once the view is set.
        item->Msg(MSG_EntDraw, MpPtr(ext.get()));
        const auto* box = static_cast<const GEXT3*>(ext->Msg(MSG_GPGetExt, 0));
        if (box && box->valid) {
          view.centre = {(box->low.x + box->high.x) / 2, (box->low.y + box->high.y) / 2,
                         (box->low.z + box->high.z) / 2};
          // Five per cent larger than the drawing, to leave a margin: an extent from 0 to 10 gives
          // a centre of 5 and a width of 10.5.
          view.width = 1.05 * (box->high.x - box->low.x);
          view.height = 1.05 * (box->high.y - box->low.y);
        }
      }
    } else {
      const auto* w = static_cast<const double*>(item->Msg(MSG_ThumbGetWidth, 0));
      const auto* h = static_cast<const double*>(item->Msg(MSG_ThumbGetHeight, 0));
      // An item that gives no width counts as 1 wide, and one that gives no height as square. The
      // view is centred so that its lower left corner is the origin.
      view.width = w ? *w : 1.0;
      view.height = h ? *h : view.width;
      view.centre = {view.width / 2, view.height / 2, 0};
    }
    view.centre.z = 0;
    view.direction = {0, 0, -1};
    view.up = {0, 1, 0};
    m_pGDraw->Msg(MSG_GPSetView, MpPtr(&view));
    if (m_fEntities) {
      item->Msg(MSG_EntDraw, MpPtr(m_pGDraw));
    } else {
      MSGS_ThumbItemDraw d{m_pGDraw, &cell};
      item->Msg(MSG_ThumbItemDraw, MpPtr(&d));
    }
    target->SetPenColor(kCellFrame);
    MsgTo(draw, MSG_DrawRect, MpPtr(&cell));
    MsgTo(draw, MSG_DrawClipPop);
    // Drawn after the clip is popped, because these frames lie 2 and 3 pixels outside the cell and
    // would otherwise be cut away.
    if (item == m_pCur) {
      target->SetPenColor(kCurrentFrame);
      for (int32_t d : {2, 3}) {
        const RECT r{cell.left - d, cell.top - d, cell.right + d, cell.bottom + d};
        MsgTo(draw, MSG_DrawRect, MpPtr(&r));
      }
    }
  }

  void* OnMouse(const MOUSEPKT* p) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(WMCSR_ARROW));
    if (!p) return IM_RTN_NOTHING;
    IMObject* item = HitTest(p->x, p->y);
    if (!item) return IM_RTN_NOTHING;
    if (p->kind == MOUSE_LDOWN) {
      // A click only reports the item. The highlight moves when MSG_ThumbSetCur arrives.
      MsgTo(m_pNotify, MSG_ThumbPicked, MpPtr(item));
    } else if (p->kind == MOUSE_RDOWN) {
      MSGS_ThumbItemMouse r{item, p};
      MsgTo(m_pNotify, MSG_ThumbItemMouse, MpPtr(&r));
    } else if (p->kind == MOUSE_LDBLCLK && m_pNotify) {
      // The strip passes itself along as the one to notify, which is what the close request in the
      // destructor relies on.
      item->Msg(MSG_ThumbEdit, MpPtr(static_cast<IMObject*>(this)));
    }
    return IM_RTN_NOTHING;
  }

  void* OnTooltip(const CTLHOVER* h) {
    if (!h) return RtnBool(false);
    IMObject* item = HitTest(h->x, h->y);
    const auto* text = item ? static_cast<const char16_t*>(item->Msg(MSG_ThumbItemTip, 0)) : nullptr;
    if (!text) return RtnBool(false);
    MakeTooltip(Ctl(), h->x + 12, h->y + 23, text);
    return RtnBool(true);
  }

  void* OnScroll() {
    if (!m_pBar) return IM_RTN_NOTHING;
    const auto last = static_cast<int32_t>(m_items.size()) - 1;
    // Limited by the item count, which is looser than the row count; the next paint tightens it.
    // With 10 items in 4 columns, position 9 gives first item 36, past the end, so ForCells visits
    // nothing until LimitFirstRow brings the row back to 2.
    const int32_t row = std::max(0, std::min(static_cast<int32_t>(m_pBar->ScrollGetPos()), last));
    // OnPaint sets the bar to m_firstRow itself, so a notice that repeats this row must not cause
    // another redraw.
    if (row == m_firstRow) return IM_RTN_NOTHING;
    m_firstRow = row;
    m_firstItem = m_cols * m_firstRow;
    Ctl()->CtlChanged(true);
    return IM_RTN_NOTHING;
  }

  CTRLLOC m_location{};
  IGeoProc* m_pGDraw = nullptr;
  IMObject* m_pCur = nullptr;
  std::vector<IMObject*> m_items;  // not referenced
  IScrollBarCtl* m_pBar = nullptr;
  int32_t m_cellW = 64, m_cellH = 64, m_gap = 10;
  int32_t m_cols = 1, m_rows = 0, m_firstItem = 0, m_firstRow = 0, m_visRows = 0;
  // m_fShowCur starts set, so the first paint with items brings the current one into view.
  uint8_t m_fEntities = 0, m_fShowCur = 1, m_fDestroying = 0;
};

}  // namespace

IGThumbnailCtl* MakeGThumbnails(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* t = new (std::nothrow) CGThumbnails(parent, id, loc);
  if (t && !t->Ready()) {
    t->Release();
    return nullptr;
  }
  return t ? static_cast<IGThumbnailCtl*>(t->Ctl()) : nullptr;
}

// Builds the strip from template text: MakeFromHead reads the head and hands the parent, id and
// location to the other overload.
IControl* MakeGThumbnails(const char16_t** cursor, IControl** parent) {
  if (!parent) return nullptr;
  return MakeFromHead(cursor, parent, [](IControl* p, uint32_t id, const CTRLLOC* loc) -> IControl* {
    return MakeGThumbnails(p, id, loc);
  });
}
