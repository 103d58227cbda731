// The data grid: layout of the cells, the scroll bars and scrolling, and
// painting.
#include <algorithm>

#include "controls/DataGridImpl.h"
#include "controls/TreeListImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Computes where cells and scroll bars lie, converts scroll positions to pixel offsets, and
// paints. Layout settles row visibility first, then extents, then bars, and last the cell
// rectangles, since each step uses the one before. Those rectangles are stored unscrolled;
// CellRect subtracts m_hOffset and m_vOffset, so scrolling changes just the offsets. Positions
// count units, not pixels: a tall row or wide column spans several, which lets it be scrolled
// through in steps. OnPaint runs a pending Layout before it draws.
constexpr int32_t kBar = 20;
// OnSetRowIndent clamps levels to 0..255, so they stay inside a table of this size.
constexpr int32_t kLevels = 256;
constexpr int32_t kDataGridLayoutIndent = 18;
constexpr int32_t kLastColumnMin = 60;
constexpr uint32_t kHeaderBack = 0xFFE8E8E8u, kShadeBack = 49, kMarkBack = 335, kPlainBack = 118;
constexpr uint32_t kBlack = 0xFF000000u, kSwatchFrame = 0xFF343434u, kSwatchDefault = 0xFFFFC0A8u;
constexpr uint32_t kImgCollapsed = 28, kImgExpanded = 29, kImgSwatchButton = 42;
constexpr int32_t kStyleElement = 7, kStyleState = 4;

IMObject* UIS() { return pgp[hUIStyleMgr]; }

void DrawHLine(IMObject* draw, int32_t x1, int32_t x2, int32_t y) {
  const RECT line{x1, y, x2, y};
  draw->Msg(MSG_DrawSetPenColor, MpU32(kBlack));
  draw->Msg(MSG_DrawLine, MpPtr(&line));
}

// Rounds up for positive values: 50 over 20 gives 3.
int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

}  // namespace

// --- layout ---

void CDataGrid2::LayoutTree() {
  // level[l] tells whether rows of level l are shown at this point of the walk. A row followed by
  // a deeper one is a parent and sets the entry for that deeper level: shown if the parent is
  // expanded and the level above is shown. With levels 0, 1, 2 and row 1 collapsed, level[1] is
  // true and level[2] false, so row 2 is hidden and adds no units.
  bool level[kLevels];
  std::fill(std::begin(level), std::end(level), true);
  m_vUnits = 0;
  for (int32_t i = 0; i < m_rows; ++i) {
    GRIDCELL* c = Cell(i, 0);
    // The last row is compared with itself, so it is not marked as a parent.
    GRIDCELL* n = i + 1 < m_rows ? Cell(i + 1, 0) : c;
    if (c->level < n->level) {
      c->flags |= GRDF_PARENT;
      const int32_t l = n->level;
      level[l] = (c->flags & GRDF_EXPANDED) && (l == 0 || level[l - 1]);
    } else {
      c->flags &= ~GRDF_PARENT;
    }
    if (level[c->level]) {
      c->flags |= GRDF_VISIBLE;
      c->rowUnits = c->rowHeight > m_base ? CeilDiv(c->rowHeight, m_base) : 1;
      m_vUnits += c->rowUnits;
    } else {
      c->flags &= ~GRDF_VISIBLE;
    }
  }
}

void CDataGrid2::Layout() {
  // Cleared at the start, not at the end, because LayoutBars may set it again to ask for another
  // pass.
  m_fLayout = false;
  if (m_rows <= 0 || m_cols <= 0 || m_cells.empty()) return;
  LayoutTree();

  // A grid narrower than 3 pixels still has a unit width of 1.
  const int32_t third = std::max((m_rcOuter.right - m_rcOuter.left + 1) / 3, 1);
  m_hUnits = 0;
  for (int32_t col = 0; col < m_cols; ++col) {
    GRIDCELL* c = Cell(0, col);
    // With a third of 100 pixels, a column of 250 takes 3 units and one of 80 takes 1.
    c->colUnits = c->colWidth > third ? CeilDiv(c->colWidth, third) : 1;
    m_hUnits += c->colUnits;
  }
  // The last position leaves the last unit in view: 10 rows of one unit give positions 0 to 9.
  // With the fixed header, row 0 does not scroll and the range ends at 8.
  const int32_t less = m_fFixedHeader ? 2 : 1;
  m_vUnits -= less;
  m_hUnits -= less;

  // Extents first: the bars depend on them, and the offsets on the bars.
  // A row's height is its first cell's, in every column.
  m_colLeft.resize(static_cast<size_t>(m_cols) + 1);
  // The extents are control coordinates that start at the outer corner, so LayoutBars can compare
  // them with the outer edges directly.
  int32_t x = m_rcOuter.left;
  for (int32_t col = 0; col < m_cols; ++col) {
    m_colLeft[static_cast<size_t>(col)] = x;
    x += Cell(0, col)->colWidth;
  }
  m_colLeft[static_cast<size_t>(m_cols)] = x;
  m_extentX = x;
  int32_t y = m_rcOuter.top;
  for (int32_t row = 0; row < m_rows; ++row) {
    const GRIDCELL* first = Cell(row, 0);
    if (first->flags & GRDF_VISIBLE) y += first->rowHeight;
  }
  m_extentY = y;

  LayoutBars();

  // One pass in storage order, before scrolling: a scroll moves no cell,
  // so its cost follows the rows it shows.
  const int32_t firstScrolled = m_fFixedHeader ? 1 : 0;
  // With a fixed header, then rows of 2 units, hidden, and 1 unit, the table is 0, 0, 2, 2 and the
  // total 3. ApplyVPos needs that extra last entry.
  m_unitsBefore.assign(static_cast<size_t>(m_rows) + 1, 0);
  GRIDCELL* c = m_cells.data();
  y = m_rcOuter.top;
  int32_t units = 0;
  for (int32_t row = 0; row < m_rows; ++row) {
    // Height and units are read while c is on the row's first cell; the inner loop then moves it
    // on to the next row. Hidden rows get rectangles of no height.
    const bool shown = (c->flags & GRDF_VISIBLE) != 0;
    const int32_t h = shown ? c->rowHeight : 0;
    m_unitsBefore[static_cast<size_t>(row)] = units;
    if (shown && row >= firstScrolled) units += std::max(c->rowUnits, 1);
    for (int32_t col = 0; col < m_cols; ++col, ++c)
      c->at = {m_colLeft[static_cast<size_t>(col)], y, m_colLeft[static_cast<size_t>(col) + 1], y + h};
    y += h;
  }
  m_unitsBefore[static_cast<size_t>(m_rows)] = units;

  PlaceEditor();
  LayoutRules();
}

void CDataGrid2::LayoutBars() {
  const RECT o = m_rcOuter;
  bool h = o.right < m_extentX;
  bool v = o.bottom < m_extentY;
  // One bar takes room that may make the other necessary. In an area of 300 x 200 starting at 0,
  // contents 400 wide and 190 high need the horizontal bar, which leaves 180 pixels of height, so
  // the vertical one is needed too.
  if (h && !v) v = o.bottom + 1 - kBar < m_extentY;
  if (v && !h) h = o.right + 1 - kBar < m_extentX;
  bool again = false;
  if (h) {
    m_hBar.Place({o.left, o.bottom + 1 - kBar, v ? o.right - kBar : o.right, o.bottom});
    m_hBar.SetRange(m_hUnits);
    m_hBar.SetPos(m_hPos);
    m_hBar.SetPage(4.0);
    m_hBar.Show(true);
  } else {
    m_hBar.Show(false);
    // Once the bar is hidden the user could not scroll back, so a remaining offset has to go.
    if (m_hOffset != 0 || m_hPos != 0) {
      m_hOffset = m_hPos = 0;
      again = true;
    }
  }
  if (v) {
    m_vBar.Place({o.right + 1 - kBar, o.top, o.right, h ? o.bottom - kBar : o.bottom});
    m_vBar.SetRange(m_vUnits);
    m_vBar.SetPos(m_vPos);
    m_vBar.SetPage(4.0);
    m_vBar.Show(true);
  } else {
    m_vBar.Show(false);
    if (m_vOffset != 0 || m_vPos != 0) {
      m_vOffset = m_vPos = 0;
      again = true;
    }
  }
  // The offsets went back to 0: the positions computed before the bars
  // were placed hold, so the next layout starts clean.
  if (again) m_fLayout = true;
}

// Marks where PaintCell draws lines around expanded groups. With levels 0, 0, 1, 1, 0 and row 1
// expanded, row 0 gets a bottom line as the first shown row, row 1 a top line as an open parent,
// and row 3 a bottom line because the level drops after it. A row's marks are settled when the
// next shown row is known, hence prev.
void CDataGrid2::LayoutRules() {
  GRIDCELL* prev = nullptr;
  bool first = true;
  for (int32_t row = 0; row < m_rows; ++row) {
    GRIDCELL* c = Cell(row, 0);
    if (!(c->flags & GRDF_VISIBLE)) continue;
    c->flags &= ~GRDF_LASTBOTTOM;
    if (prev) prev->flags &= ~GRDF_OPENTOP;
    if (first) c->flags |= GRDF_LASTBOTTOM;
    if (prev && c->level < prev->level) prev->flags |= GRDF_LASTBOTTOM;
    if (prev && prev->level < c->level && (prev->flags & GRDF_EXPANDED)) prev->flags |= GRDF_OPENTOP;
    prev = c;
    first = false;
  }
}

// --- scrolling ---

RECT CDataGrid2::CellRect(int32_t row, int32_t col) const noexcept {
  const GRIDCELL* c = CellAt(row, col);
  // A cell that does not exist gives an empty rectangle.
  if (!c) return {};
  RECT r = c->at;
  const int32_t dx = m_fFixedHeader && col == 0 ? 0 : m_hOffset;
  const int32_t dy = m_fFixedHeader && row == 0 ? 0 : m_vOffset;
  r.left -= dx;
  r.right -= dx;
  r.top -= dy;
  r.bottom -= dy;
  return r;
}

// Column 0's unscrolled right edge and the header's bottom form the corner. A cell that starts
// before it counts as covered even if part of it sticks out: with the corner at 80, a column
// scrolled to 40..120 is not painted.
bool CDataGrid2::UnderHeader(int32_t row, int32_t col, const RECT& rc) const noexcept {
  if (!m_fFixedHeader || m_colLeft.size() < 2) return false;
  const GRIDCELL* head = CellAt(0, 0);
  const int32_t cornerRight = m_colLeft[1];
  const int32_t cornerBottom = m_rcOuter.top + ((head->flags & GRDF_VISIBLE) ? head->rowHeight : 0);
  return (col != 0 && rc.left < cornerRight) || (row != 0 && rc.top < cornerBottom);
}

int32_t CDataGrid2::FirstRowBelow(int32_t from, int32_t y) const noexcept {
  // Rows lie top to bottom before scrolling, and all scroll alike.
  int32_t lo = from, hi = m_rows;
  // Rows before lo end at or above y and rows from hi on end below it. If no row ends below y the
  // result is m_rows, which callers must check.
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (CellRect(mid, 0).bottom <= y)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void CDataGrid2::PlaceEditor() {
  if (!m_pEditor || !CellAt(m_editRow, m_editCol)) return;
  RECT rc = CellRect(m_editRow, m_editCol);
  m_pEditor->Msg(MSG_CtlEditSetRect, MpPtr(&rc));
}

void CDataGrid2::ApplyVPos(int32_t v) {
  // A position out of range is ignored, which stops the wheel at both ends.
  if (v < 0 || v > m_vUnits) return;
  // The row the position falls in: the first whose units reach past it.
  // Rows under a collapsed parent have no units and no height.
  const int32_t first = m_fFixedHeader ? 1 : 0;
  int32_t offset = 0;
  // The table must match the current row count; after rows are added or removed it does not until
  // Layout runs, and the offset is then 0.
  if (m_rows > first && m_unitsBefore.size() == static_cast<size_t>(m_rows) + 1) {
    const auto begin = m_unitsBefore.begin() + first + 1;
    const auto it = std::upper_bound(begin, m_unitsBefore.end(), v);
    const int32_t top = Cell(first, 0)->at.top;
    if (it == m_unitsBefore.end()) {
      const GRIDCELL* last = Cell(m_rows - 1, 0);
      offset = last->at.bottom - top;
    } else {
      const auto row = static_cast<int32_t>(it - m_unitsBefore.begin()) - 1;
      const GRIDCELL* c = Cell(row, 0);
      const int32_t u = std::max(c->rowUnits, 1);
      // Rows of 1, 3 and 1 units and heights 20, 60 and 20 give the table 0, 1, 4, 5. Position 2
      // falls in row 1, one unit in: 20 + 60 / 3 x 1 = 40 pixels.
      offset = c->at.top - top + c->rowHeight / u * (v - m_unitsBefore[static_cast<size_t>(row)]);
    }
  }
  m_vPos = v;
  m_vOffset = offset;
}

void CDataGrid2::ApplyHPos(int32_t h) {
  if (h < 0) return;
  int32_t offset = 0, before = 0;
  for (int32_t col = m_fFixedHeader ? 1 : 0; col < m_cols; ++col) {
    const GRIDCELL* c = Cell(0, col);
    const int32_t u = std::max(c->colUnits, 1);
    // Widths 80 and 250 with 1 and 3 units put position 2 one unit into the second column: 80 +
    // 250 / 3 = 163, as the division drops the fraction.
    if (before + u > h) {
      offset += c->colWidth / u * (h - before);
      break;
    }
    offset += c->colWidth;
    before += u;
  }
  m_hPos = h;
  m_hOffset = offset;
}

void* CDataGrid2::OnScrollChanged(const MSGS_ScrollChanged* r) {
  if (!r) return IM_RTN_NOTHING;
  if (m_vBar.Is(r->bar))
    ApplyVPos(static_cast<int32_t>(m_vBar.Pos()));
  else if (m_hBar.Is(r->bar))
    ApplyHPos(static_cast<int32_t>(m_hBar.Pos()));
  else
    return IM_RTN_NOTHING;
  // The editor holds a screen rectangle, so it must follow each change of offset.
  PlaceEditor();
  Repaint();
  return IM_RTN_NOTHING;
}

// --- resize and paint ---

void* CDataGrid2::OnResize(const RECT* offered) {
  if (!offered) return IM_RTN_NOTHING;
  if (m_pParent) m_pDraw = static_cast<IMObject*>(m_pParent->Msg(MSG_CtlGetDraw, 0));
  if (m_fShown) {
    RECT r = *offered;
    Msg(MSG_CtlLocate, MpPtr(&r));
  }
  if (m_rows > 0 && m_cols > 0) {
    int32_t sum = 0;
    for (int32_t col = 0; col < m_cols; ++col) sum += Cell(0, col)->colWidth;
    // The last column takes up the difference. With 50 pixels to spare, 80 becomes 130; when 40
    // are missing, 130 becomes 90, but 90 stays, as 50 would be under kLastColumnMin.
    const int32_t e = m_rcOuter.right - m_rcOuter.left - sum;
    GRIDCELL* last = Cell(0, m_cols - 1);
    if (e > 0)
      last->colWidth += e;
    else if (e < 0 && last->colWidth + e >= kLastColumnMin)
      last->colWidth += e;
  }
  m_fLayout = true;
  Layout();
  m_fLocated = true;
  m_fLaidOut = true;
  return IM_RTN_NOTHING;
}

RECT CDataGrid2::InnerRect() const noexcept {
  RECT r = m_rcOuter;
  if (m_vBar.Shown()) r.right = m_vBar.Rect().left - 1;
  if (m_hBar.Shown()) r.bottom = m_hBar.Rect().top - 1;
  return r;
}

void CDataGrid2::PaintCell(IMObject* draw, int32_t row, int32_t col, const RECT& inner) {
  GRIDCELL* c = Cell(row, col);
  const GRIDCELL* first = Cell(row, 0);
  const RECT o = m_rcOuter;
  const RECT rc = CellRect(row, col);
  // These returns must stay ahead of the clip push, which is popped at the end.
  if ((c->flags & GRDF_EDITING) || UnderHeader(row, col, rc)) return;
  if (rc.right < o.left || rc.left > o.right || rc.bottom < o.top || rc.top > o.bottom) return;
  (void)inner;
  draw->Msg(MSG_DrawClipPush, 0);
  // One pixel higher than the cell, to let the top rule at rc.top - 1 through.
  const RECT clip{rc.left, rc.top - 1, rc.right, rc.bottom};
  draw->Msg(MSG_DrawClipRect, MpPtr(&clip));

  uint32_t back = kPlainBack;
  if (c->bk)
    back = c->bk;
  else if (c->flags & GRDF_MARK)
    back = kMarkBack;
  else if (c->flags & GRDF_HEADER)
    back = kHeaderBack;
  else if (c->flags & GRDF_SHADE)
    back = kShadeBack;
  draw->Msg(MSG_DrawSetFillColor, MpU32(back));
  draw->Msg(MSG_DrawFillRect, MpPtr(&rc));

  int32_t x = rc.left + kDataGridLayoutIndent * c->level + 4;
  if (col == 0 && (c->flags & GRDF_PARENT)) {
    DrawResImage(draw, (c->flags & GRDF_EXPANDED) ? kImgExpanded : kImgCollapsed, x, rc.bottom - 18);
    x += 18;
  }
  if (c->flags & (GRDF_COLOR | GRDF_SWATCH)) {
    uint32_t colour = kSwatchDefault;
    // The cell's text is read as a number and used as the fill colour. If there is no text or it
    // does not parse, the default colour stays.
    if ((c->flags & GRDF_COLOR) && c->text) {
      c->text->StrRewind();
      uint32_t v = 0;
      if (c->text->StrParseUInt(&v)) colour = v;
    }
    const RECT sw{x, rc.top + 3, x + 24, rc.bottom - 3};
    draw->Msg(MSG_DrawSetFillColor, MpU32(colour));
    draw->Msg(MSG_DrawFillRect, MpPtr(&sw));
    MSGS_DrawStockGlyph g{&sw, kSwatchFrame, 0, 6, 2};
    draw->Msg(MSG_DrawStockGlyph, MpPtr(&g));
    DrawResImage(draw, kImgSwatchButton, x + 4, rc.top + (rc.bottom - rc.top - 16) / 2 + 3);
    x += 28;
  }
  // Kept in screen coordinates for OnMouse, which takes a press left of it in column 0 as one on
  // the tree part.
  c->textX = x;
  if (c->text && c->text->StrLen()) {
    draw->Msg(MSG_DrawSetTextColor, MpU32(kBlack));
    MSGS_DrawText t{x, rc.bottom - 6, c->text->StrPtr()};
    draw->Msg(MSG_DrawText, MpPtr(&t));
  }
  MSGS_DrawFrame3D frame{1, &rc};
  draw->Msg(MSG_DrawFrame3D, MpPtr(&frame));
  if (first->flags & (GRDF_RULEBOTTOM | GRDF_LASTBOTTOM)) DrawHLine(draw, rc.left, rc.right, rc.bottom - 1);
  if (first->flags & (GRDF_RULETOP | GRDF_OPENTOP)) DrawHLine(draw, rc.left, rc.right, rc.top - 1);
  draw->Msg(MSG_DrawClipPop, 0);
}

void* CDataGrid2::OnPaint() {
  if (!m_fShown || !m_fLocated) return IM_RTN_NOTHING;
  auto* draw = static_cast<IMObject*>(Msg(MSG_CtlGetDraw, 0));
  if (!draw) return IM_RTN_NOTHING;
  m_fRepaint = false;
  RECT outer = m_rcOuter;
  draw->Msg(MSG_DrawRestoreRectMargin, MpPtr(&outer));
  if (IMObject* uis = UIS()) {
    MSGS_UIStyleBeginBar b{Ctl(), kStyleElement};
    uis->Msg(MSG_UIStyleBeginBar, MpPtr(&b));
    uis->Msg(MSG_UIStyleLayerBack, MpU32(kStyleState));
  }
  RECT frame = outer;
  if (m_rows > 0 && m_cols > 0 && !m_cells.empty()) {
    Msg(MSG_CtlCanDraw, MpBool(false));
    // A second pass is enough: by then the offsets of hidden bars are 0, so LayoutBars asks for no
    // more.
    if (m_fLayout) Layout();
    if (m_fLayout) Layout();  // once more when a hidden bar reset its offset
    Msg(MSG_CtlCanDraw, MpBool(true));
    const RECT inner = InnerRect();
    draw->Msg(MSG_DrawClipPush, 0);
    draw->Msg(MSG_DrawClipRect, MpPtr(&inner));
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetDefaultFont, MpPtr(draw));
    // Rows are laid out top to bottom: the first row whose bottom reaches
    // the inner rectangle is found by bisection, the header row aside.
    const int32_t lo = FirstRowBelow(m_fFixedHeader ? 1 : 0, inner.top - 1);
    int32_t lastBottom = outer.top;
    auto paintRow = [&](int32_t row) {
      const GRIDCELL* first = Cell(row, 0);
      if (!(first->flags & GRDF_VISIBLE)) return;
      const RECT rc = CellRect(row, 0);
      if (rc.bottom < inner.top || rc.bottom > inner.bottom + first->rowHeight) return;
      lastBottom = std::max(lastBottom, rc.bottom);
      for (int32_t col = 0; col < m_cols; ++col) PaintCell(draw, row, col, inner);
    };
    // The header can be painted first because PaintCell leaves out cells that slide under it.
    if (m_fFixedHeader) paintRow(0);
    for (int32_t row = lo; row < m_rows; ++row) {
      if (CellRect(row, 0).top > inner.bottom) break;
      paintRow(row);
    }
    draw->Msg(MSG_DrawClipPop, 0);
    // The border ends at the last painted row when the rows do not fill the control.
    frame.bottom = std::min(outer.bottom, lastBottom);
  }
  if (m_hBar.Shown()) frame.bottom = std::min(frame.bottom, m_hBar.Rect().top - 2);
  if (m_vBar.Shown()) frame.right = std::min(frame.right, m_vBar.Rect().left - 2);
  if (IMObject* uis = UIS()) {
    uis->Msg(MSG_UIStyleSetRect, MpPtr(&frame));
    uis->Msg(MSG_UIStyleLayerBorder, MpU32(kStyleState));
    uis->Msg(MSG_UIStyleLayerOverlay, MpU32(kStyleState));
  }
  // Drawn after the cells, since PaintCell left the edited one blank.
  if (m_pEditor) m_pEditor->Msg(MSG_CtlDraw, 0);
  m_vBar.Draw();
  m_hBar.Draw();
  return IM_RTN_NOTHING;
}

void CDataGrid2::Repaint() { Msg(MSG_CtlChanged, MpBool(false)); }
