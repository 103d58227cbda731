// The framework's multi-line text controls and the data grid's cell editor.
//
// CMLEdit (template keyword "MLEDIT") and CMLText ("MLTEXT") show a string
// as lines broken only at line ends, with a vertical scroll bar, a selection
// and a caret; the edit tells its notify target of every change and prints
// with Ctrl+P. CRTEdit ("RTEDIT") wraps long lines at word boundaries and
// draws with a font of the font registry. All three answer IMLTextCtl.
//
// The cell editor (MakeTextEditTool) is a plain object, not a control: the
// data grid hands it the cell's rectangle, mouse and keys and draws through
// it, and it edits the cell's own string in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

class IStr;

enum : MSGID {
  MSG_MLIsMLText = 18688,      // answers 1
  MSG_MLSetText = 18689,       // IStr*
  MSG_MLGetText = 18690,       // answers the IStr*
  MSG_MLSetReadOnly = 18691,   // bool
  MSG_MLSetSelection = 18692,  // MSGS_MLSetSelection*
  MSG_MLSetTopLine = 18693,    // first visible line (or row) by value
};
static_assert((MSG_MLIsMLText & MSGC_MASK) == MSGC_ML && (MSG_MLSetTopLine & MSGC_MASK) == MSGC_ML);

// What the multi-line text controls answer to MSG_DbOType.
constexpr uint32_t CTLTYPE_MLTEXT = 0x30012;

struct MSGS_MLSetSelection {
  int32_t start;
  int32_t end;
};
static_assert(sizeof(MSGS_MLSetSelection) == 8 && offsetof(MSGS_MLSetSelection, end) == 4);

class IMLTextCtl : public IControl {
 public:
  bool MLIsMLText() { return AsBool(Msg(MSG_MLIsMLText, 0)); }
  void MLSetText(IStr* s) { Msg(MSG_MLSetText, MpPtr(s)); }
  IStr* MLGetText() { return static_cast<IStr*>(Msg(MSG_MLGetText, 0)); }
  void MLSetReadOnly(bool f) { Msg(MSG_MLSetReadOnly, MpBool(f)); }
  void MLSetSelection(int32_t start, int32_t end) {
    MSGS_MLSetSelection r{start, end};
    Msg(MSG_MLSetSelection, MpPtr(&r));
  }
  void MLSetTopLine(int32_t line) { Msg(MSG_MLSetTopLine, static_cast<MPPTR>(static_cast<uint32_t>(line))); }
};

// Each control is made as the parent's last child with one reference; a null
// text gives the control an empty string of its own. Null when memory ran out.
TARNW_API IMLTextCtl* MakeMLEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text);
TARNW_API IMLTextCtl* MakeMLText(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text);
// The wrapping edit rewrites the line ends of a given text to line feeds.
TARNW_API IMLTextCtl* MakeRTEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text);

// The cell editor's names of the in-place editor messages of the control
// block (Control.h): the cell rectangle (int32[4]), select all, and the
// owner's notice that Tab or Enter ended the edit (MSGS_CtlEditorDone*).
enum : MSGID {
  MSG_CtlSetCellRect = MSG_CtlEditSetRect,
  MSG_CtlSelectAllText = MSG_CtlEditSelectAll,
  MSG_CtlEditKeyEnd = MSG_CtlEditorDone,
};

// The longest text the cell editor lays out and lets the user make; typing
// or pasting past it is refused and the text stays as it was.
constexpr uint32_t TEXTEDITTOOL_MAX_CHARS = 1023;

// A cell editor on `text` (borrowed: the cell owns it) for `owner`, with one
// reference; null without an owner or a text, or when memory ran out.
TARNW_API IMObject* MakeTextEditTool(IControl* owner, IStr* text);
