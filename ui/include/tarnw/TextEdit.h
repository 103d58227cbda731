// The code editor (CTextEdit): a monospaced view of a text buffer with a
// line-number gutter, a caret, a selection and syntax colours, editing from
// keys, mouse, clipboard and drops with unlimited undo; its document
// commands (find and replace, saving, printing); and the split-pane page
// that stacks several editors over one buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Export.h"
#include "tarnw/MLText.h"
#include "tarnw/PropSheet.h"
#include "tarnw/TextBfr.h"

class IStr;

enum : MSGID {
  MSG_CtlSetDocPath = 16696,  // wide path
  MSG_CtlGetDocPath = 16697,  // answers the document name's text
  MSG_CtlGetTooltip = 16698,  // answers the tooltip text or null
  MSG_CtlScriptCmd = 16733,   // MSGS_CtlScriptCmd*

  // The split-pane page and its sections (MSG_PSRemovePage comes with the
  // property sheet).
  MSG_PSBringToFront = 21015,
  MSG_PSSetPath = 21019,
  MSG_PSSave = 21020,
  MSG_PSSaveLnx = 21021,
  MSG_PSSaveAs = 21022,
  MSG_PSPrint = 21023,
  MSG_PSSetPaneNo = 21032,
  MSG_PSSplitPane = 21033,
  MSG_PSMaximizePane = 21034,
  MSG_PSShareEvenly = 21035,
  MSG_PSClosePane = 21036,
  MSG_PSPaneEditor = 21037,
  MSG_PSPaneMinHeight = 21038,

  MSG_TxSetProject = 0x3FFF00CD,  // IProject*
  MSG_TxGetProject = 0x3FFF00CE,
};

constexpr uint32_t CTLTYPE_TEXTEDIT = 0x30012;

// One cell of the code editor's buffer.
struct TXECELL {
  uint16_t unit;      // UTF-16 code unit; a line feed ends a line
  uint16_t reserved;  // 0
  uint32_t color;     // ARGB
  int32_t line;       // 1-based line number
  int32_t advance;    // glyph width in pixels
};
static_assert(sizeof(TXECELL) == 16 && offsetof(TXECELL, color) == 4 && offsetof(TXECELL, line) == 8 &&
              offsetof(TXECELL, advance) == 12);

struct MSGS_CtlScriptCmd {
  const char16_t* keyword;
  void* arg;
};
static_assert(sizeof(MSGS_CtlScriptCmd) == 16 && offsetof(MSGS_CtlScriptCmd, arg) == 8);

// A new editor with a new buffer of 16-byte cells; it takes the key focus.
TARNW_API IMLTextCtl* MakeTextEdit(IControl* parent, uint32_t id, const CTRLLOC* loc);
// A new editor over an existing buffer (referenced) with a copy of the
// document name; it does not take the focus.
TARNW_API IMLTextCtl* MakeTextEdit(IControl* parent, uint32_t id, const CTRLLOC* loc, ITxBfr* buffer,
                                   IStr* docName);

// The split-pane page: registers itself with the sheet and adopts the first
// editor as its only section.
TARNW_API IPSPage* MakeSplitterPSPage(const char16_t* title, IMObject* context, IPSheetCtl* sheet, void* user,
                                      IControl* firstEditor);
