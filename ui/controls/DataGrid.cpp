// The data grid: construction, the message dispatch and the cell messages.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "controls/DataGridImpl.h"
#include "tarnw/Dialog.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/UIStyleMgr.h"
#include "tarnw/WinMgr.h"

namespace {
// Answers the messages sent to a grid control and keeps its cell array. Msg unpacks the record and
// hands it to a handler, and the cell handlers find their target through Cell, which gives null
// for a bad index, so a bad request leaves the cells as they were. Column widths live in row 0,
// and row heights and tree state in column 0. Changes to sizes, counts or tree state just set
// m_fLayout; Layout recomputes the rectangles later, before a paint or a hit test.
constexpr int32_t kFallbackTextHeight = 16;
// A number written by the services object fits here: they refuse texts over
// 255 characters.
constexpr size_t kNumBuf = 264;
constexpr uint32_t kCellGrow = 16;
}  // namespace

// The base row height is the style manager's text height plus 4; with no manager or a height of 0
// it is 16 + 4 = 20. The bars get an empty location here, and LayoutBars places them once the
// extents are known.
CDataGrid2::CDataGrid2(IControl* parent, uint32_t id) : CControl(parent, id) {
  int32_t text = 0;
  if (IMObject* uis = pgp[hUIStyleMgr]) text = AsInt(uis->Msg(MSG_UIStyleGetTextHeight, 0));
  m_base = (text > 0 ? text : kFallbackTextHeight) + 4;
  const CTRLLOC none{};
  m_vBar.Make(Ctl(), 1, &none);
  m_hBar.Make(Ctl(), 2, &none);
}

// m_fClosing is set first so that a MSG_CtlUnhighlight arriving during the teardown skips EndEdit
// and Repaint. The editor is released before the cell texts because it edits one of them.
CDataGrid2::~CDataGrid2() {
  m_fClosing = true;
  DropFocus();
  m_vBar.Drop();
  m_hBar.Drop();
  if (m_pEditor) m_pEditor->Release();
  m_pEditor = nullptr;
  ReleaseTexts();
}

void* CDataGrid2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(CTLTYPE_DATAGRID);
    case MSG_CtlResize:
      return OnResize(MPARMPTR(const RECT*));
    case MSG_CtlMouse:
      return OnMouse(MPARMPTR(MOUSEPKT*));
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp));
    case MSG_CtlDraw:
      return OnPaint();
    case MSG_CtlUnhighlight:
      if (!m_fClosing) {
        EndEdit();
        Repaint();
      }
      return IM_RTN_NOTHING;
    case MSG_CtlAskClosing:
      return RtnBool(m_fClosing);
    case MSG_CtlContentChanged:
      m_fEdited = true;
      return IM_RTN_NOTHING;
    case MSG_CtlEditorDone:
      return OnEditorDone();
    case MSG_DlgEnd:
      return OnDlgEnd();
    case MSG_GrdGetRowCount:
      return RtnInt(m_rows);
    case MSG_GrdGetColCount:
      return RtnInt(m_cols);
    case MSG_GrdSetTabAcross:
      m_fTabAcross = MPARMBOOL;
      return IM_RTN_NOTHING;
    case MSG_GrdSetFixedHeader:
      m_fFixedHeader = MPARMBOOL;
      m_fLayout = true;
      return IM_RTN_NOTHING;
    case MSG_GrdInsCols:
      return OnInsCols(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdDelCols:
      return OnDelCols(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdInsRows:
      return OnInsRows(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdDelRows:
      return OnDelRows(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdSetColWidth:
      return OnSetColWidth(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdSetRowHeight:
      return OnSetRowHeight(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdSetRowIndent:
      return OnSetRowIndent(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdSetRowExpanded:
      return OnSetRowExpanded(MPARMPTR(const MSGS_GrdSpan*));
    case MSG_GrdSetCellText:
      return OnSetText(MPARMPTR(const MSGS_GrdText*));
    case MSG_GrdGetCellText:
      return OnGetText(MPARMPTR(const MSGS_GrdCell*));
    case MSG_GrdGetCell:
      return OnGetCell(MPARMPTR(const MSGS_GrdCell*));
    case MSG_GrdSetCellInt:
    case MSG_GrdSetCellUInt:
    case MSG_GrdSetCellHex:
    case MSG_GrdSetCellDouble:
    case MSG_GrdSetCellAngle:
    case MSG_GrdSetCellAngle2:
      return OnSetNumber(idMsg, MPARMPTR(const void*));
    case MSG_GrdGetCellInt:
    case MSG_GrdGetCellInt2:
      return OnGetInt(MPARMPTR(const MSGS_GrdOut<int32_t>*));
    case MSG_GrdGetCellDouble:
    case MSG_GrdGetCellFloat:
    case MSG_GrdGetCellAngle:
    case MSG_GrdGetCellAngle2:
      return OnGetDouble(idMsg, MPARMPTR(const void*));
    case MSG_GrdSetCellReadOnly:
      return OnSetFlag(GRDF_READONLY, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellFlag2:
      return OnSetFlag(GRDF_FLAG2, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellHeader:
      return OnSetFlag(GRDF_HEADER, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellShade:
      return OnSetFlag(GRDF_SHADE, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellMark:
      return OnSetFlag(GRDF_MARK, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellFlag16:
      return OnSetFlag(GRDF_FLAG16, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellAction:
      return OnSetFlag(GRDF_ACTION, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellColor:
      return OnSetFlag(GRDF_COLOR, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellSwatch:
      return OnSetFlag(GRDF_SWATCH, MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdSetCellBkColor:
      // Zero means no colour of its own: PaintCell then picks the background from the flags.
      if (GRIDCELL* c = Cell(MPARMPTR(const void*))) c->bk = MPARMPTR(const MSGS_GrdInt*)->value;
      return IM_RTN_NOTHING;
    case MSG_GrdSetCellRules:
      return OnSetRules(MPARMPTR(const MSGS_GrdRules*));
    case MSG_GrdEditCell:
      return OnEditCell(MPARMPTR(const MSGS_GrdInt*));
    case MSG_GrdEndEdit:
      // Reports a changed text but leaves the editor open and m_fEdited set.
      if (m_pEditor && m_fEdited) Notify(m_editRow, m_editCol);
      return IM_RTN_NOTHING;
    case MSG_GrdClear:
      return OnClear();
    case MSG_ScrollChanged:
      return OnScrollChanged(MPARMPTR(const MSGS_ScrollChanged*));
  }
  MSGFWDBASE(CControl);
}

// --- cells ---

GRIDCELL CDataGrid2::NewCell() const noexcept {
  GRIDCELL c;
  c.at = {0, 0, 79, m_base - 1};
  c.rowHeight = m_base;
  return c;
}

// The index is computed in 64 bits so that a large row cannot wrap round to a valid one. With 3
// columns, (1, 4) gives 1 x 3 + 4 = 7, which is cell (2, 1); in a grid of 2 rows, 7 is past the 6
// cells and the result is null. The pointer holds only until the array is next changed.
GRIDCELL* CDataGrid2::Cell(int32_t row, int32_t col) noexcept {
  if (row < 0 || col < 0) return nullptr;
  const int64_t at = static_cast<int64_t>(row) * m_cols + col;
  if (at >= static_cast<int64_t>(m_cells.size())) return nullptr;
  return &m_cells[static_cast<size_t>(at)];
}

const GRIDCELL* CDataGrid2::CellAt(int32_t row, int32_t col) const noexcept {
  return const_cast<CDataGrid2*>(this)->Cell(row, col);
}

// Every cell record begins with {row, column}.
GRIDCELL* CDataGrid2::Cell(const void* rec) noexcept {
  if (!rec) return nullptr;
  const auto* rc = static_cast<const MSGS_GrdCell*>(rec);
  return Cell(rc->row, rc->column);
}

// Makes the string on first use, so a cell without text costs no object. The result is null when
// MakeStr gives none.
IStr* CDataGrid2::TextOf(GRIDCELL* c) {
  if (!c->text) {
    c->text = MakeStr();
    // Cells hold short texts: small steps keep a grid of many cells small.
    if (c->text) c->text->StrSetGrowBy(kCellGrow);
  }
  return c->text;
}

void CDataGrid2::SetText(GRIDCELL* c, const char16_t* text) {
  IStr* s = TextOf(c);
  if (!s) return;
  s->StrSet(text ? text : u"");
  s->StrCompact();
}

// Drops the cells too, not just their texts. m_rows and m_cols keep their values, so a caller that
// goes on using the grid must zero them, as OnClear does.
void CDataGrid2::ReleaseTexts() noexcept {
  for (GRIDCELL& c : m_cells)
    if (c.text) c.text->Release();
  m_cells.clear();
}

// Inserts r->b columns before column r->a, which is clamped to 0..m_cols. Without rows there are
// no cells to make: the count grows, and OnInsRows creates the cells later. The answer is the
// index used, or 0 when nothing was inserted.
void* CDataGrid2::OnInsCols(const MSGS_GrdSpan* r) {
  if (!r || r->b <= 0) return RtnInt(0);
  const int32_t n = r->b;
  const int32_t at = std::clamp(r->a, 0, m_cols);
  m_fLayout = true;
  if (m_rows == 0) {
    m_cols += n;
    return RtnInt(0);
  }
  std::vector<GRIDCELL> cells;
  cells.reserve(static_cast<size_t>(m_rows) * static_cast<size_t>(m_cols + n));
  // With 3 columns and 2 new ones at 1, each row becomes 1 old cell, 2 new and 2 old.
  for (int32_t row = 0; row < m_rows; ++row) {
    const auto first = m_cells.begin() + static_cast<ptrdiff_t>(row) * m_cols;
    cells.insert(cells.end(), first, first + at);
    cells.insert(cells.end(), static_cast<size_t>(n), NewCell());
    cells.insert(cells.end(), first + at, first + m_cols);
  }
  // The text pointers were copied with their cells, so ownership passes to the new array.
  // Releasing them here would leave its cells with dead texts.
  m_cells.swap(cells);
  m_cols += n;
  return RtnInt(at);
}

// A negative r->a appends, unlike in OnInsCols, where it means the first column. Without columns
// just the row count grows, and OnInsCols makes the cells for those rows.
void* CDataGrid2::OnInsRows(const MSGS_GrdSpan* r) {
  if (!r || r->b <= 0) return RtnInt(0);
  const int32_t n = r->b;
  const int32_t at = r->a < 0 ? m_rows : std::min(r->a, m_rows);
  m_rows += n;
  m_fLayout = true;
  if (m_cols == 0) return RtnInt(0);
  const auto pos = m_cells.begin() + static_cast<ptrdiff_t>(at) * m_cols;
  m_cells.insert(pos, static_cast<size_t>(n) * static_cast<size_t>(m_cols), NewCell());
  return RtnInt(at);
}

void* CDataGrid2::OnDelCols(const MSGS_GrdSpan* r) {
  if (!r || r->a < 0 || r->a >= m_cols || r->b <= 0) return RtnInt(0);
  const int32_t at = r->a;
  // A count running past the end is cut: 5 columns from column 2 of 4 deletes 2.
  const int32_t n = std::min(r->b, m_cols - at);
  // This comes before the array changes: EndEdit reports and unmarks the cell by its old index,
  // and the editor may be using a text that is released below.
  if (m_pEditor && m_editCol >= at) EndEdit();
  std::vector<GRIDCELL> cells;
  cells.reserve(static_cast<size_t>(m_rows) * static_cast<size_t>(m_cols - n));
  for (int32_t row = 0; row < m_rows && !m_cells.empty(); ++row) {
    for (int32_t col = 0; col < m_cols; ++col) {
      GRIDCELL& c = m_cells[static_cast<size_t>(row) * m_cols + col];
      if (col >= at && col < at + n) {
        if (c.text) c.text->Release();
      } else {
        cells.push_back(c);
      }
    }
  }
  m_cells.swap(cells);
  m_cols -= n;
  m_fLayout = true;
  return RtnInt(0);
}

void* CDataGrid2::OnDelRows(const MSGS_GrdSpan* r) {
  if (!r || r->a < 0 || r->a >= m_rows || r->b <= 0) return RtnInt(0);
  const int32_t at = r->a;
  const int32_t n = std::min(r->b, m_rows - at);
  if (m_pEditor && m_editRow >= at) EndEdit();
  if (m_cols > 0) {
    const auto first = m_cells.begin() + static_cast<ptrdiff_t>(at) * m_cols;
    const auto last = first + static_cast<ptrdiff_t>(n) * m_cols;
    // Erasing a GRIDCELL does not release its text, so that must happen first.
    for (auto it = first; it != last; ++it)
      if (it->text) it->text->Release();
    m_cells.erase(first, last);
  }
  m_rows -= n;
  m_fLayout = true;
  return RtnInt(0);
}

void* CDataGrid2::OnSetText(const MSGS_GrdText* r) {
  if (GRIDCELL* c = Cell(r)) SetText(c, r->text);
  return IM_RTN_NOTHING;
}

// Asking for the text does not create it: a cell without a string answers with an empty literal,
// which the caller must not write to. Null means there is no such cell.
void* CDataGrid2::OnGetText(const MSGS_GrdCell* r) {
  GRIDCELL* c = Cell(r);
  if (!c) return nullptr;
  if (!c->text) return const_cast<char16_t*>(u"");
  return c->text->StrPtr();
}

// Hands out the cell's own string, made now if it had none. No reference is added here.
void* CDataGrid2::OnGetCell(const MSGS_GrdCell* r) {
  GRIDCELL* c = Cell(r);
  return c ? TextOf(c) : nullptr;
}

void* CDataGrid2::OnSetNumber(MSGID id, const void* rec) {
  GRIDCELL* c = Cell(rec);
  auto* svc = GPObj<IServices>(hServices);
  if (!c || !svc) return IM_RTN_NOTHING;
  char16_t buf[kNumBuf] = {};
  char16_t* p = buf;
  switch (id) {
    case MSG_GrdSetCellInt:
      svc->SvcPutInt(&p, static_cast<int32_t>(static_cast<const MSGS_GrdInt*>(rec)->value));
      break;
    case MSG_GrdSetCellUInt:
      svc->SvcPutUInt(&p, static_cast<const MSGS_GrdInt*>(rec)->value);
      break;
    case MSG_GrdSetCellHex:
      svc->SvcPutHex(&p, static_cast<const MSGS_GrdInt*>(rec)->value, 10);
      break;
    case MSG_GrdSetCellDouble:
      svc->SvcPutDouble(&p, static_cast<const MSGS_GrdDouble*>(rec)->value);
      break;
    default:  // angles: radians in, degrees in the text
      // For example, pi / 2 is written as 90.
      svc->SvcPutDouble(&p, static_cast<const MSGS_GrdDouble*>(rec)->value * 180.0 / std::numbers::pi);
      break;
  }
  SetText(c, buf);
  return IM_RTN_NOTHING;
}

// The result is 0 for a missing cell, a cell without text or a text that does not scan. It goes to
// r->out, if given, and is returned as well.
void* CDataGrid2::OnGetInt(const MSGS_GrdOut<int32_t>* r) {
  GRIDCELL* c = Cell(r);
  auto* svc = GPObj<IServices>(hServices);
  int32_t v = 0;
  if (c && c->text && svc) {
    const char16_t* p = c->text->StrPtr();
    if (!svc->SvcScanInt(&p, &v, nullptr)) v = 0;
  }
  if (r && r->out) *r->out = v;
  return RtnInt(v);
}

void* CDataGrid2::OnGetDouble(MSGID id, const void* rec) {
  GRIDCELL* c = Cell(rec);
  auto* svc = GPObj<IServices>(hServices);
  double v = 0.0;
  if (c && c->text && svc) {
    const char16_t* p = c->text->StrPtr();
    const bool angle = id == MSG_GrdGetCellAngle || id == MSG_GrdGetCellAngle2;
    if (!(angle ? svc->SvcScanAngle(&p, &v, nullptr) : svc->SvcScanDouble(&p, &v, nullptr))) v = 0.0;
  }
  if (!rec) return IM_RTN_NOTHING;
  // The id tells what out points to. Writing a double through the float record would put 8 bytes
  // into a 4-byte variable.
  if (id == MSG_GrdGetCellFloat) {
    if (float* out = static_cast<const MSGS_GrdOut<float>*>(rec)->out) *out = static_cast<float>(v);
  } else if (double* out = static_cast<const MSGS_GrdOut<double>*>(rec)->out) {
    *out = v;
  }
  return IM_RTN_NOTHING;
}

void* CDataGrid2::OnSetFlag(uint32_t flag, const MSGS_GrdInt* r) {
  if (GRIDCELL* c = Cell(r)) c->flags = r->value ? (c->flags | flag) : (c->flags & ~flag);
  return IM_RTN_NOTHING;
}

// Replaces both rules together. PaintCell reads them from the column 0 cell for the whole row, so
// they take effect when set there.
void* CDataGrid2::OnSetRules(const MSGS_GrdRules* r) {
  if (GRIDCELL* c = Cell(r)) {
    c->flags &= ~(GRDF_RULETOP | GRDF_RULEBOTTOM);
    if (r->top) c->flags |= GRDF_RULETOP;
    if (r->bottom) c->flags |= GRDF_RULEBOTTOM;
  }
  return IM_RTN_NOTHING;
}

// Widths are kept in row 0, so a width set while the grid has no rows is dropped.
void* CDataGrid2::OnSetColWidth(const MSGS_GrdSpan* r) {
  if (!r) return IM_RTN_NOTHING;
  if (GRIDCELL* c = Cell(0, r->a)) {
    c->colWidth = r->b;
    m_fLayout = true;
  }
  return IM_RTN_NOTHING;
}

void* CDataGrid2::OnSetRowHeight(const MSGS_GrdSpan* r) {
  if (!r) return IM_RTN_NOTHING;
  if (GRIDCELL* c = Cell(r->a, 0)) {
    c->rowHeight = r->b;
    m_fLayout = true;
  }
  return IM_RTN_NOTHING;
}

// Row 0 is refused and keeps the level it has, which is 0 for a new cell. LayoutTree derives
// parents and visibility from these levels.
void* CDataGrid2::OnSetRowIndent(const MSGS_GrdSpan* r) {
  if (!r || r->a == 0) return IM_RTN_NOTHING;
  if (GRIDCELL* c = Cell(r->a, 0)) {
    // The tree's level table has 256 entries.
    c->level = std::clamp(r->b, 0, 255);
    m_fLayout = true;
  }
  return IM_RTN_NOTHING;
}

// Rows appear or disappear when LayoutTree next runs. Without a deeper row directly below, the
// flag hides nothing.
void* CDataGrid2::OnSetRowExpanded(const MSGS_GrdSpan* r) {
  if (!r || r->a == 0) return IM_RTN_NOTHING;
  if (GRIDCELL* c = Cell(r->a, 0)) {
    c->flags = r->b ? (c->flags | GRDF_EXPANDED) : (c->flags & ~GRDF_EXPANDED);
    m_fLayout = true;
  }
  return IM_RTN_NOTHING;
}

// The editor goes before the text it edits, and a pending change is not reported. Clearing
// m_fClosing lets the grid be used again after MSG_DlgEnd.
void* CDataGrid2::OnClear() {
  if (m_pEditor) m_pEditor->Release();
  m_pEditor = nullptr;
  ReleaseTexts();
  m_rows = m_cols = 0;
  m_hPos = m_vPos = m_hOffset = m_vOffset = 0;
  m_editRow = m_editCol = -1;
  m_fEdited = false;
  m_dragCol = -1;
  m_fClosing = false;
  m_fLayout = true;
  return IM_RTN_NOTHING;
}

IDataGridCtl* MakeDataGrid(IControl* parent, uint32_t id, const CTRLLOC* loc) {
  auto* g = new (std::nothrow) CDataGrid2(parent, id);
  if (!g) return nullptr;
  if (loc) g->Grid()->CtlSetLoc(loc);
  return g->Grid();
}

IControl* MakeDataGridFromTemplate(const char16_t** cursor, IControl** parent) {
  return MakeFromHead(cursor, parent, MakeDataGrid);
}
