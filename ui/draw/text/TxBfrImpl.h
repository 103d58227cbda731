// The text buffer's object.
//
// Invariants:
// - The cells array's stride equals the element size, so n cells are
//   n x element size contiguous bytes.
// - m_undoIndex holds one offset per record in m_undoData, ascending; the
//   record at entry k runs to entry k + 1 (or to the end of the data).
// - -1 <= m_undoPos < record count; records above m_undoPos are undone and
//   are discarded by the next edit.
// - A change record at cell 0 is stored with index INT32_MIN: its sign
//   marks a change and no cell index reaches 2^31.
// - While m_colored, the cells outside [m_dirtyFrom, m_dirtyTo) hold the
//   colours of the last colouring, and m_colorMarks holds, ascending, every
//   line start outside that range whose colouring state is not plain text.
//   Every change to the cells' units goes through a message that calls
//   Edited.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tarnw/TextBfr.h"

class CTxBfr final : public ITxBfr {
 public:
  static CTxBfr* Make(uint32_t elemSize);
  ~CTxBfr() override;

  void* Msg(MSGDISPATCH) override;
  void ColorSyntax(const char16_t* ext) override;

  uint32_t ElemSize() const { return m_elemSize; }
  int32_t UndoPos() const { return m_undoPos; }
  uint32_t UndoCount() const;
  uint32_t UndoBytes() const;

 private:
  explicit CTxBfr(uint32_t elemSize) : m_elemSize(elemSize) {}

  void* OnClear();
  void* OnGrow(uint32_t n);
  void* OnAppend(const MSGS_TxAppend* r);
  void* OnInsert(const MSGS_TxInsert* r);
  void* OnDelete(const MSGS_TxRange* r);
  void* OnChange(const MSGS_TxRange* r);
  void* OnOpenGap(const MSGS_TxRange* r);
  void* OnCommitGap();
  void* OnUndo();
  void* OnRedo();
  void* OnRedoAll();
  void* OnNext(uint32_t* cursor);
  void* OnExtendSel(int32_t index);
  void* OnCollapseSel();

  uint32_t Count() const;
  uint8_t* Cell(uint32_t index) const;
  bool InRange(uint64_t index, uint64_t n) const { return index + n <= Count(); }
  void DiscardUndone();
  bool Record(int32_t index, int32_t count, const uint8_t* cells, uint32_t n);
  bool Apply(uint32_t pos, bool forwards);
  void SetCaret(int32_t index) { m_sel = {index, index, index}; }
  // Cells [at, at + removed) were replaced by `inserted` cells at `at`.
  void Edited(uint32_t at, uint32_t removed, uint32_t inserted);

  uint32_t m_elemSize;
  IArray* m_cells = nullptr;
  IArray* m_undoData = nullptr;
  IArray* m_undoIndex = nullptr;
  int32_t m_undoPos = -1;
  TXSEL m_sel{0, 0, 0};
  int32_t m_gapIndex = 0;
  int32_t m_gapCount = 0;

  // The syntax colouring's memory, so that a colouring after an edit
  // redoes only the lines the edit reaches.
  std::vector<std::pair<uint32_t, uint8_t>> m_colorMarks;  // line start, state
  bool m_colored = false;
  bool m_dirty = false;
  uint32_t m_dirtyFrom = 0;
  uint32_t m_dirtyTo = 0;
};
