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
#pragma once

#include <cstdint>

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

  uint32_t m_elemSize;
  IArray* m_cells = nullptr;
  IArray* m_undoData = nullptr;
  IArray* m_undoIndex = nullptr;
  int32_t m_undoPos = -1;
  TXSEL m_sel{0, 0, 0};
  int32_t m_gapIndex = 0;
  int32_t m_gapCount = 0;
};
