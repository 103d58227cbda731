// The colour picker: a 16 x 16 table of palette colours; a click reports
// the cell as a palette reference.
#pragma once

#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_ClrPicked = 19969,      // to the notify target: the colour reference by value
  MSG_ClrSetPalette = 19970,  // uint32_t[256] (borrowed): the previous table
};

constexpr uint32_t CTLTYPE_COLORPICK = 0x3000B;

class IColorCtl : public IControl {
 public:
  const uint32_t* ClrSetPalette(const uint32_t* table) {
    return static_cast<const uint32_t*>(Msg(MSG_ClrSetPalette, MpPtr(table)));
  }
};

// The palette reference of the cell under (x, y) in a picker whose frame is
// `frame`, before the current palette is added: row x 16 + column, each
// kept within 0..15.
TARNW_API uint32_t ColorCellAt(const RECT& frame, int32_t x, int32_t y) noexcept;

// A new picker with one reference, already a child of the parent. `table`
// (256 colours, borrowed) null takes the palette manager's current table.
TARNW_API IColorCtl* MakeColorCtl(IControl* parent, uint32_t id, const CTRLLOC* loc, const uint32_t* table,
                                  bool endDlg);
