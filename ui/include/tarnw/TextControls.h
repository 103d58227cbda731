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
#include "tarnw/MLText.h"

class IStr;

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
