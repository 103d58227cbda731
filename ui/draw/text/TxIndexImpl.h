// The glyph-cell index's object.
//
// Invariants:
// - m_cells holds m_count TXCELLs in visual order: rows top to bottom, each
//   row left to right. Character n is taken to sit in cell n for the row
//   starts and ends of Home and End.
// - m_sel is the caller's record and is never null.
#pragma once

#include "tarnw/TextIndex.h"

class CTxIndex final : public ITxIndex {
 public:
  static CTxIndex* Make(TXSELSPEC* sel);
  ~CTxIndex() override;

  void* Msg(MSGDISPATCH) override;
  int32_t HitTest(int32_t x, int32_t y) const;

 private:
  explicit CTxIndex(TXSELSPEC* sel) : m_sel(sel) {}

  void* OnReset(uint32_t reserve);
  void* OnAddCell(const MSGS_FontTxAddCell* r);
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnKey(uint32_t key);

  const TXCELL* Cells() const;
  void ExtendTo(int32_t p);
  void GoTo(int32_t p);
  int32_t VerticalMove(bool down);
  int32_t RowStart(int32_t index) const;
  int32_t RowEnd(int32_t index) const;

  IArray* m_cells = nullptr;
  TXSELSPEC* m_sel;
  int32_t m_count = 0;
  int32_t m_moving = 0;
  uint8_t m_column = 0;
  uint8_t m_prevExtend = 0;
  uint8_t m_extend = 0;
  int32_t m_columnX = 0;
};
