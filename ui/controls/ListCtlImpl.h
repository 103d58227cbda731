// The list box. Invariants: the user values run parallel to the store, one
// per item (the count grows only when the store took a new name, and a move
// in the store is followed in the values only when the store made it); the
// selection may lie past the count (after a clear) and is then reported as
// -1; top stays within 0 and the count.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/ScrollPortImpl.h"
#include "tarnw/ListCtl.h"

class INameTree;

class CListCtl final : public CControl {
 public:
  CListCtl(IControl* parent, uint32_t id);
  ~CListCtl() override;
  void* Msg(MSGDISPATCH) override;
  IListCtl* List() noexcept { return static_cast<IListCtl*>(Ctl()); }
  bool Complete() const noexcept { return m_pStore != nullptr; }

  // For the tests.
  int32_t Top() const noexcept { return m_top; }
  int32_t Count() const noexcept { return m_count; }
  bool BarShown() const noexcept { return m_bar.Shown(); }
  double BarRange() const noexcept { return m_bar.Range(); }
  IScrollBarCtl* Bar() const noexcept { return m_bar.Bar(); }
  int32_t HitIndex(int32_t x, int32_t y) const;

 private:
  void* OnAdd(const MSGS_ListAddItem* r);
  void* OnClear();
  void* OnSetSel(int32_t index);
  void* OnSetColumns(int32_t width);
  void* OnSetItemValue(const MSGS_ListSetItemValue* r);
  void* OnReset();
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnScrollChanged();
  void* OnPaint();
  void Drag(const MOUSEPKT* pkt);
  void UpdateBar();
  // Rows of one column; at least 1.
  int32_t RowsPerColumn() const;
  // Rows of the column-mode scroll step; at least 1.
  int32_t ScrollRows() const;
  void Report(MSGID id);
  void SetCursor();
  void Paint() { Msg(MSG_CtlDraw, 0); }

  INameTree* m_pStore = nullptr;  // owned
  std::vector<int64_t> m_values;  // -1 or 0: none
  int32_t m_count = 0;
  int32_t m_sel = -1;
  int32_t m_top = 0;
  int32_t m_itemHeight = 20;
  int32_t m_painted = 0;
  int32_t m_lastX = 0, m_lastY = 0;
  int32_t m_colWidth = 0;
  CScrollPort m_bar;
  bool m_fReorder = false;
  bool m_fChangedByDrag = false;
  bool m_fBarPending = false;
  bool m_fReleaseReports = true;
};

IControl* MakeListCtlFromTemplate(const char16_t** cursor, IControl** parent);
