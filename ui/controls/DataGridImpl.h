// The data grid. Invariants: the cell array holds exactly rows x columns
// cells, row-major, and every cell message checks its index row x columns +
// column against that size before touching a cell (an index past the
// column count reaches into the following row on purpose: tab-across relies
// on it). A cell owns its text object; a null text is an empty text not
// made yet. The editor, while it exists, edits the text object of the cell
// at the edited index.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/ScrollPortImpl.h"
#include "tarnw/DataGrid.h"

struct GRIDCELL {
  IStr* text = nullptr;  // owned; null until the cell is given text
  RECT at{};             // laid out, before scrolling: CDataGrid2::CellRect gives it on the screen
  int32_t colWidth = 80;
  int32_t rowHeight = 0;
  int32_t colUnits = 1;
  int32_t rowUnits = 1;
  int32_t level = 0;
  uint32_t flags = 0;
  int32_t textX = 0;
  uint32_t bk = 0;
};

class CDataGrid2 final : public CControl {
 public:
  CDataGrid2(IControl* parent, uint32_t id);
  ~CDataGrid2() override;
  void* Msg(MSGDISPATCH) override;
  IDataGridCtl* Grid() noexcept { return static_cast<IDataGridCtl*>(Ctl()); }

  // For the tests: the scroll state after the last layout.
  int32_t VUnits() const noexcept { return m_vUnits; }
  int32_t HUnits() const noexcept { return m_hUnits; }
  int32_t VOffset() const noexcept { return m_vOffset; }
  int32_t VPos() const noexcept { return m_vPos; }
  bool VBarShown() const noexcept { return m_vBar.Shown(); }
  bool HBarShown() const noexcept { return m_hBar.Shown(); }
  IScrollBarCtl* VBar() const noexcept { return m_vBar.Bar(); }
  bool Editing() const noexcept { return m_pEditor != nullptr; }
  int32_t EditRow() const noexcept { return m_editRow; }
  int32_t EditCol() const noexcept { return m_editCol; }
  const GRIDCELL* CellAt(int32_t row, int32_t col) const noexcept;
  // The cell's rectangle on the screen, scrolled; with the fixed header,
  // column 0 keeps its x and row 0 its y.
  RECT CellRect(int32_t row, int32_t col) const noexcept;
  int32_t BaseHeight() const noexcept { return m_base; }
  void LayoutNow() { Layout(); }

 private:
  // Cells and their messages (DataGrid.cpp).
  GRIDCELL* Cell(int32_t row, int32_t col) noexcept;
  GRIDCELL* Cell(const void* rec) noexcept;
  GRIDCELL NewCell() const noexcept;
  IStr* TextOf(GRIDCELL* c);
  void SetText(GRIDCELL* c, const char16_t* text);
  void* OnInsCols(const MSGS_GrdSpan* r);
  void* OnInsRows(const MSGS_GrdSpan* r);
  void* OnDelCols(const MSGS_GrdSpan* r);
  void* OnDelRows(const MSGS_GrdSpan* r);
  void* OnSetText(const MSGS_GrdText* r);
  void* OnGetText(const MSGS_GrdCell* r);
  void* OnGetCell(const MSGS_GrdCell* r);
  void* OnSetNumber(MSGID id, const void* rec);
  void* OnGetInt(const MSGS_GrdOut<int32_t>* r);
  void* OnGetDouble(MSGID id, const void* rec);
  void* OnSetFlag(uint32_t flag, const MSGS_GrdInt* r);
  void* OnSetRules(const MSGS_GrdRules* r);
  void* OnSetColWidth(const MSGS_GrdSpan* r);
  void* OnSetRowHeight(const MSGS_GrdSpan* r);
  void* OnSetRowIndent(const MSGS_GrdSpan* r);
  void* OnSetRowExpanded(const MSGS_GrdSpan* r);
  void* OnClear();
  void ReleaseTexts() noexcept;

  // Layout, scrolling and painting (DataGridLayout.cpp).
  void Layout();
  void LayoutTree();
  void LayoutBars();
  void LayoutRules();
  void ApplyVPos(int32_t v);
  // Whether the cell at rc slides under the fixed header's row or column.
  bool UnderHeader(int32_t row, int32_t col, const RECT& rc) const noexcept;
  // The first row from `from` on whose scrolled bottom lies below y.
  int32_t FirstRowBelow(int32_t from, int32_t y) const noexcept;
  void PlaceEditor();
  void ApplyHPos(int32_t h);
  void* OnResize(const RECT* offered);
  void* OnPaint();
  void PaintCell(IMObject* draw, int32_t row, int32_t col, const RECT& inner);
  RECT InnerRect() const noexcept;
  void* OnScrollChanged(const MSGS_ScrollChanged* r);

  // Mouse, keys and editing (DataGridInput.cpp).
  void* OnMouse(MOUSEPKT* pkt);
  void* OnKey(uint32_t key);
  void* OnEditorDone();
  void* OnDlgEnd();
  void* OnEditCell(const MSGS_GrdInt* r);
  void ColumnDrag(MOUSEPKT* pkt, int32_t col);
  bool HitTest(int32_t x, int32_t y, int32_t* row, int32_t* col, bool* border);
  void StartEdit(int32_t row, int32_t col);
  void EndEdit();
  void MoveEdit(int32_t d);
  void Notify(int32_t row, int32_t col);
  void CellButton(int32_t x, int32_t y);
  void ToEditor(MSGID id, MPPTR mp);
  void Repaint();
  void SetCursor(uint32_t cursor);

  std::vector<GRIDCELL> m_cells;
  std::vector<int32_t> m_colLeft;  // x of each column and of the right end, before scrolling
  // Scroll units of the shown rows before each row, from the first row that
  // scrolls (a position finds its row by bisection).
  std::vector<int32_t> m_unitsBefore;
  int32_t m_rows = 0, m_cols = 0;
  int32_t m_base = 20;
  CScrollPort m_vBar, m_hBar;
  int32_t m_hPos = 0, m_vPos = 0, m_hOffset = 0, m_vOffset = 0;
  int32_t m_hUnits = 0, m_vUnits = 0;
  int32_t m_extentX = 0, m_extentY = 0;
  IMObject* m_pEditor = nullptr;  // owned while editing
  int32_t m_editRow = -1, m_editCol = -1;
  int32_t m_curRow = -1, m_curCol = -1;
  int32_t m_dragCol = -1, m_dragX = 0;
  bool m_fEdited = false;
  bool m_fLayout = true;
  bool m_fRepaint = false;
  bool m_fTabAcross = false;
  bool m_fFixedHeader = false;
  bool m_fNearBorder = false;
};

IControl* MakeDataGridFromTemplate(const char16_t** cursor, IControl** parent);
