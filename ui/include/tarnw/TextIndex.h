// The glyph-cell index: caret and selection positions of a laid-out text.
// The layout tells it where every glyph landed (MSG_FontTxReset, then one
// MSG_FontTxAddCell per glyph in visual order); the text's editor hands it
// mouse packets and keys, and it updates the editor's selection record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Control.h"
#include "tarnw/Export.h"
#include "tarnw/Font.h"

// The editor's selection; start = end is a caret at end.
struct TXSELSPEC {
  int32_t start;
  int32_t end;
  int32_t anchor;  // the fixed end of a dragged selection
};
static_assert(sizeof(TXSELSPEC) == 12 && offsetof(TXSELSPEC, end) == 4 && offsetof(TXSELSPEC, anchor) == 8);

// Flags of a glyph cell.
enum : uint16_t {
  TXCELL_RTL = 1,        // the glyph belongs to a right-to-left run
  TXCELL_PARABREAK = 2,  // the layout's paragraph separator
};

struct TXCELL {
  int32_t left, top, right, bottom;  // the glyph's box in layout pixels
  uint32_t index;                    // of the character in the text
  uint16_t value;                    // passed with the cell, not used here
  uint16_t flags;
};
static_assert(sizeof(TXCELL) == 24 && offsetof(TXCELL, index) == 16 && offsetof(TXCELL, value) == 20 &&
              offsetof(TXCELL, flags) == 22);

class ITxIndex : public IMObject {
 public:
  void TxReset(uint32_t reserve) { Msg(TxIndexMsg::MSG_FontTxReset, MpU32(reserve)); }
  void TxAddCell(const RECT& box, uint32_t index, uint16_t flags, uint16_t value) {
    MSGS_FontTxAddCell r{&box, index, flags, value};
    Msg(TxIndexMsg::MSG_FontTxAddCell, MpPtr(&r));
  }
  void TxMouse(const MOUSEPKT* pkt) { Msg(TxIndexMsg::MSG_FontTxMouse, MpPtr(pkt)); }
  bool TxKey(uint32_t key) { return AsBool(Msg(TxIndexMsg::MSG_FontTxKey, MpU32(key))); }
  const TXCELL* TxCells() { return static_cast<const TXCELL*>(Msg(TxIndexMsg::MSG_FontTxCells, 0)); }
};

// A new index that keeps sel (set to 0, 0, 0 now) up to date; sel must
// outlive it. Null when sel is null or memory is short.
TARNW_API ITxIndex* MakeTxIndex(TXSELSPEC* sel);
