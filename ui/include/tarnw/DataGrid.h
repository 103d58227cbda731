// The data grid: a table of text cells with a title row, per-cell flags,
// rows nested as a tree, scroll bars, column widths the user drags and
// in-place editing. The owner fills it cell by cell and hears of changed
// and clicked cells through MSG_GrdCellNotify.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_GrdGetRowCount = 17418,
  MSG_GrdGetColCount = 17419,
  MSG_GrdSetTabAcross = 17420,  // bool
  MSG_GrdInsCols = 17428,       // MSGS_GrdSpan*: the first new column, or 0
  MSG_GrdDelCols = 17429,       // MSGS_GrdSpan*
  MSG_GrdSetColWidth = 17430,   // MSGS_GrdSpan* {column, width}
  MSG_GrdSetFixedHeader = 17431,
  MSG_GrdInsRows = 17438,          // MSGS_GrdSpan* {position or -1, count}: the first new row, or 0
  MSG_GrdDelRows = 17439,          // MSGS_GrdSpan*
  MSG_GrdSetRowHeight = 17440,     // MSGS_GrdSpan* {row, height}
  MSG_GrdSetRowIndent = 17441,     // MSGS_GrdSpan* {row, level 0..255}
  MSG_GrdSetRowExpanded = 17442,   // MSGS_GrdSpan* {row, bool}
  MSG_GrdSetCellText = 17448,      // MSGS_GrdText*
  MSG_GrdGetCellText = 17449,      // MSGS_GrdCell*: the cell's text, owned by the cell
  MSG_GrdGetCell = 17450,          // MSGS_GrdCell*: the cell's IStr*
  MSG_GrdCellNotify = 17608,       // to the notify target: MSGS_GrdCellNotify*
  MSG_GrdCellButton = 17609,       // to the notify target: MSGS_GrdCellButton*
  MSG_GrdSetCellInt = 17468,       // MSGS_GrdInt*
  MSG_GrdGetCellInt = 17469,       // MSGS_GrdOut<int32_t>*: the value
  MSG_GrdSetCellUInt = 17470,      // MSGS_GrdInt*
  MSG_GrdGetCellInt2 = 17471,      // the same as MSG_GrdGetCellInt
  MSG_GrdSetCellDouble = 17472,    // MSGS_GrdDouble*
  MSG_GrdGetCellDouble = 17473,    // MSGS_GrdOut<double>*
  MSG_GrdGetCellFloat = 17474,     // MSGS_GrdOut<float>*
  MSG_GrdSetCellAngle = 17475,     // MSGS_GrdDouble*, radians
  MSG_GrdGetCellAngle = 17476,     // MSGS_GrdOut<double>*, radians
  MSG_GrdSetCellAngle2 = 17477,    // the same as MSG_GrdSetCellAngle
  MSG_GrdGetCellAngle2 = 17478,    // the same as MSG_GrdGetCellAngle
  MSG_GrdSetCellHex = 17479,       // MSGS_GrdInt*
  MSG_GrdSetCellReadOnly = 17488,  // MSGS_GrdInt* with a bool
  MSG_GrdSetCellFlag2 = 17489,
  MSG_GrdSetCellHeader = 17490,
  MSG_GrdSetCellBkColor = 17491,  // MSGS_GrdInt* with a colour
  MSG_GrdSetCellShade = 17492,
  MSG_GrdSetCellMark = 17493,
  MSG_GrdSetCellFlag16 = 17494,
  MSG_GrdSetCellAction = 17495,
  MSG_GrdEditCell = 17496,  // MSGS_GrdInt* {row, column, select all}
  MSG_GrdSetCellColor = 17497,
  MSG_GrdSetCellSwatch = 17498,
  MSG_GrdSetCellRules = 17499,  // MSGS_GrdRules*
  MSG_GrdEndEdit = 17508,
  MSG_GrdClear = 17509,
};

constexpr uint32_t CTLTYPE_DATAGRID = 0x3001C;

// Cell flags.
enum : uint32_t {
  GRDF_READONLY = 0x1,
  GRDF_FLAG2 = 0x2,
  GRDF_EXPANDED = 0x4,
  GRDF_HEADER = 0x8,
  GRDF_FLAG16 = 0x10,
  GRDF_PARENT = 0x20,
  GRDF_VISIBLE = 0x40,
  GRDF_ACTION = 0x80,
  GRDF_OPENTOP = 0x100,
  GRDF_LASTBOTTOM = 0x200,
  GRDF_SHADE = 0x400,
  GRDF_MARK = 0x800,
  GRDF_COLOR = 0x1000,
  GRDF_SWATCH = 0x2000,
  GRDF_EDITING = 0x8000,
  GRDF_RULETOP = 0x10000,
  GRDF_RULEBOTTOM = 0x20000,
};

struct MSGS_CtlEditorDone {
  IControl* editor;
  uint32_t key;
};
static_assert(sizeof(MSGS_CtlEditorDone) == 16 && offsetof(MSGS_CtlEditorDone, key) == 8);

// {position, count}, {column, width}, {row, height}, {row, level}, {row, bool}.
struct MSGS_GrdSpan {
  int32_t a;
  int32_t b;
};
static_assert(sizeof(MSGS_GrdSpan) == 8 && offsetof(MSGS_GrdSpan, b) == 4);

struct MSGS_GrdCell {
  int32_t row;
  int32_t column;
};
static_assert(sizeof(MSGS_GrdCell) == 8 && offsetof(MSGS_GrdCell, column) == 4);

struct MSGS_GrdText {
  int32_t row;
  int32_t column;
  const char16_t* text;
};
static_assert(sizeof(MSGS_GrdText) == 16 && offsetof(MSGS_GrdText, text) == 8);

// Integers, colours and bools.
struct MSGS_GrdInt {
  int32_t row;
  int32_t column;
  uint32_t value;
};
static_assert(sizeof(MSGS_GrdInt) == 12 && offsetof(MSGS_GrdInt, value) == 8);

struct MSGS_GrdDouble {
  int32_t row;
  int32_t column;
  double value;
};
static_assert(sizeof(MSGS_GrdDouble) == 16 && offsetof(MSGS_GrdDouble, value) == 8);

template <typename T>
struct MSGS_GrdOut {
  int32_t row;
  int32_t column;
  T* out;  // may be null
};
static_assert(sizeof(MSGS_GrdOut<double>) == 16 && offsetof(MSGS_GrdOut<double>, out) == 8);

struct MSGS_GrdRules {
  int32_t row;
  int32_t column;
  uint32_t top;
  uint32_t bottom;
};
static_assert(sizeof(MSGS_GrdRules) == 16 && offsetof(MSGS_GrdRules, bottom) == 12);

struct MSGS_GrdCellNotify {
  IControl* grid;
  int32_t row;
  int32_t column;
};
static_assert(sizeof(MSGS_GrdCellNotify) == 16 && offsetof(MSGS_GrdCellNotify, column) == 12);

struct MSGS_GrdCellButton {
  IControl* grid;
  int32_t row;
  int32_t column;
  int32_t x;
  int32_t y;
};
static_assert(sizeof(MSGS_GrdCellButton) == 24 && offsetof(MSGS_GrdCellButton, y) == 20);

class IDataGridCtl : public IControl {
 public:
  int32_t GrdRows() { return AsInt(Msg(MSG_GrdGetRowCount, 0)); }
  int32_t GrdCols() { return AsInt(Msg(MSG_GrdGetColCount, 0)); }
  int32_t GrdInsCols(int32_t at, int32_t n) { return Span(MSG_GrdInsCols, at, n); }
  int32_t GrdInsRows(int32_t at, int32_t n) { return Span(MSG_GrdInsRows, at, n); }
  void GrdDelCols(int32_t at, int32_t n) { Span(MSG_GrdDelCols, at, n); }
  void GrdDelRows(int32_t at, int32_t n) { Span(MSG_GrdDelRows, at, n); }
  void GrdSetText(int32_t row, int32_t col, const char16_t* text) {
    MSGS_GrdText r{row, col, text};
    Msg(MSG_GrdSetCellText, MpPtr(&r));
  }
  const char16_t* GrdText(int32_t row, int32_t col) {
    MSGS_GrdCell r{row, col};
    return static_cast<const char16_t*>(Msg(MSG_GrdGetCellText, MpPtr(&r)));
  }
  void GrdSetFlag(MSGID id, int32_t row, int32_t col, uint32_t value) {
    MSGS_GrdInt r{row, col, value};
    Msg(id, MpPtr(&r));
  }

 private:
  int32_t Span(MSGID id, int32_t a, int32_t b) {
    MSGS_GrdSpan r{a, b};
    return AsInt(Msg(id, MpPtr(&r)));
  }
};

// An empty grid (no rows, no columns) with one reference, already a child
// of the parent.
TARNW_API IDataGridCtl* MakeDataGrid(IControl* parent, uint32_t id, const CTRLLOC* loc);
