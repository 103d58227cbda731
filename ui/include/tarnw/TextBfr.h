// The text buffer: the cells of an edited text with a linear undo history
// and a selection. The buffer is the document; editor panes that show it
// share it by reference. Only the syntax colouring reads the cells: the
// UTF-16 code unit in bytes 0-1 and a 32-bit ARGB colour in bytes 4-7.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_TxIsTxBfr = 0x3FFF012C,
  MSG_TxClear = 0x3FFF012D,
  MSG_TxCount = 0x3FFF012E,
  MSG_TxGrow = 0x3FFF012F,
  MSG_TxAppend = 0x3FFF0130,
  MSG_TxInsert = 0x3FFF0131,
  MSG_TxDelete = 0x3FFF0132,
  MSG_TxChange = 0x3FFF0133,
  MSG_TxOpenGap = 0x3FFF0134,
  MSG_TxCommitGap = 0x3FFF0135,
  MSG_TxUndo = 0x3FFF0136,
  MSG_TxRedo = 0x3FFF0137,
  MSG_TxRedoAll = 0x3FFF0138,
  MSG_TxAt = 0x3FFF0139,
  MSG_TxNext = 0x3FFF013A,
  MSG_TxArray = 0x3FFF013B,
  MSG_TxGetCaret = 0x3FFF0140,
  MSG_TxSetCaret = 0x3FFF0141,
  MSG_TxExtendSel = 0x3FFF0142,
  MSG_TxGetSel = 0x3FFF0143,
  MSG_TxIsCaretAt = 0x3FFF0144,
  MSG_TxIsSelected = 0x3FFF0145,
  MSG_TxCollapseSel = 0x3FFF0146,
};

// The colours the syntax colouring writes.
enum : uint32_t {
  TX_COLOR_TEXT = 0xFF000000u,
  TX_COLOR_LITERAL = 0xFF1E00C8u,
  TX_COLOR_COMMENT = 0xFF386800u,
  TX_COLOR_KEYWORD = 0xFFFF5940u,   // keyword classes below 1000
  TX_COLOR_MSGMACRO = 0xFF1F427Du,  // classes 1000 to 3999
  TX_COLOR_OBJC = 0xFFFF57C0u,      // classes 4000 and above
};

struct MSGS_TxAppend {
  uint32_t n;
  uint32_t unused;
  const void* cells;
};
struct MSGS_TxInsert {
  uint32_t index;
  int32_t n;
  const void* cells;
};
// Of MSG_TxDelete, MSG_TxChange and MSG_TxOpenGap.
struct MSGS_TxRange {
  uint32_t index;
  int32_t n;
};
// The selection; start <= end, and the caret is the start.
struct TXSEL {
  int32_t anchor;
  int32_t start;
  int32_t end;
};
// The head of an undo record; the saved cells follow it.
struct TXUNDOREC {
  int32_t index;
  int32_t count;
};
static_assert(sizeof(MSGS_TxAppend) == 16 && offsetof(MSGS_TxAppend, cells) == 8);
static_assert(sizeof(MSGS_TxInsert) == 16 && offsetof(MSGS_TxInsert, n) == 4 &&
              offsetof(MSGS_TxInsert, cells) == 8);
static_assert(sizeof(MSGS_TxRange) == 8 && offsetof(MSGS_TxRange, n) == 4);
static_assert(sizeof(TXSEL) == 12 && offsetof(TXSEL, start) == 4 && offsetof(TXSEL, end) == 8);
static_assert(sizeof(TXUNDOREC) == 8 && offsetof(TXUNDOREC, count) == 4);

class ITxBfr : public IMObject {
 public:
  bool TxIsTxBfr() { return AsBool(Msg(MSG_TxIsTxBfr, 0)); }
  void TxClear() { Msg(MSG_TxClear, 0); }
  uint32_t TxCount() { return AsU32(Msg(MSG_TxCount, 0)); }
  void* TxGrow(uint32_t n) { return Msg(MSG_TxGrow, MpU32(n)); }
  void TxAppend(const void* cells, uint32_t n) {
    MSGS_TxAppend r{n, 0, cells};
    Msg(MSG_TxAppend, MpPtr(&r));
  }
  void TxInsert(uint32_t index, const void* cells, int32_t n) {
    MSGS_TxInsert r{index, n, cells};
    Msg(MSG_TxInsert, MpPtr(&r));
  }
  void TxDelete(uint32_t index, int32_t n) { Range(MSG_TxDelete, index, n); }
  void TxChange(uint32_t index, int32_t n) { Range(MSG_TxChange, index, n); }
  void TxOpenGap(uint32_t index, int32_t n) { Range(MSG_TxOpenGap, index, n); }
  void TxCommitGap() { Msg(MSG_TxCommitGap, 0); }
  void TxUndo() { Msg(MSG_TxUndo, 0); }
  void TxRedo() { Msg(MSG_TxRedo, 0); }
  void TxRedoAll() { Msg(MSG_TxRedoAll, 0); }
  void* TxAt(uint32_t index) { return Msg(MSG_TxAt, MpU32(index)); }
  void* TxNext(uint32_t* cursor) { return Msg(MSG_TxNext, MpPtr(cursor)); }
  IArray* TxArray() { return static_cast<IArray*>(Msg(MSG_TxArray, 0)); }
  int32_t TxGetCaret() { return AsInt(Msg(MSG_TxGetCaret, 0)); }
  void TxSetCaret(int32_t index) { Msg(MSG_TxSetCaret, I32(index)); }
  void TxExtendSel(int32_t index) { Msg(MSG_TxExtendSel, I32(index)); }
  TXSEL* TxGetSel() { return static_cast<TXSEL*>(Msg(MSG_TxGetSel, 0)); }
  bool TxIsCaretAt(int32_t index) { return AsBool(Msg(MSG_TxIsCaretAt, I32(index))); }
  bool TxIsSelected(int32_t index) { return AsBool(Msg(MSG_TxIsSelected, I32(index))); }
  bool TxCollapseSel() { return AsBool(Msg(MSG_TxCollapseSel, 0)); }

  // Colours every cell for a C-family source file; the extension includes
  // the dot. Other extensions leave the cells as they are.
  virtual void ColorSyntax(const char16_t* ext) = 0;

 private:
  void Range(MSGID id, uint32_t index, int32_t n) {
    MSGS_TxRange r{index, n};
    Msg(id, MpPtr(&r));
  }
  static MPPTR I32(int32_t v) noexcept { return static_cast<MPPTR>(static_cast<uint32_t>(v)); }
};

// A new empty buffer of cells of elemSize bytes (1 to 256), or null when
// memory is short or the size is out of range.
TARNW_API ITxBfr* MakeTxBfr(uint32_t elemSize);
