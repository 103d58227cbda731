// The multi-line text interface (IMLTextCtl) of the framework's text
// controls, and the message ids of the multi-line block MSGC_ML that more
// than one of them answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"

class IStr;

enum : MSGID {
  MSG_MLIsMLText = 18688,
  MSG_MLSetText = 18689,       // IStr*
  MSG_MLGetText = 18690,       // answers the IStr*
  MSG_MLSetReadOnly = 18691,   // bool
  MSG_MLSetSelection = 18692,  // MSGS_MLSetSelection*
  MSG_MLSetTopLine = 18693,    // line by value
  MSG_MLIsTextEdit = 18698,    // the code editor answers 1
  MSG_MLLoadText = 18699,      // IStr*: the text to show
  MSG_MLGetPlainText = 18700,  // IStr* out
  MSG_MLGotoIndex = 18701,     // text index by value
  MSG_MLCopyIn = MSG_MLLoadText,
  MSG_MLCopyOut = MSG_MLGetPlainText,
};
static_assert((MSG_MLIsMLText & MSGC_MASK) == MSGC_ML);

// What the multi-line text controls answer to MSG_DbOType.
constexpr uint32_t CTLTYPE_MLTEXT = 0x30012;

struct MSGS_MLSetSelection {
  int32_t start;
  int32_t end;
};
static_assert(sizeof(MSGS_MLSetSelection) == 8 && offsetof(MSGS_MLSetSelection, end) == 4);

class IMLTextCtl : public IControl {
 public:
  void MLLoadText(IStr* text) { Msg(MSG_MLLoadText, MpPtr(text)); }
  void MLGetPlainText(IStr* out) { Msg(MSG_MLGetPlainText, MpPtr(out)); }
  void MLGotoIndex(uint32_t index) { Msg(MSG_MLGotoIndex, MpU32(index)); }
  void MLSetTopLine(int32_t line) { Msg(MSG_MLSetTopLine, MpU32(static_cast<uint32_t>(line))); }
  bool MLIsMLText() { return AsBool(Msg(MSG_MLIsMLText, 0)); }
  void MLSetText(IStr* s) { Msg(MSG_MLSetText, MpPtr(s)); }
  IStr* MLGetText() { return static_cast<IStr*>(Msg(MSG_MLGetText, 0)); }
  void MLSetReadOnly(bool f) { Msg(MSG_MLSetReadOnly, MpBool(f)); }
  void MLSetSelection(int32_t start, int32_t end) {
    MSGS_MLSetSelection r{start, end};
    Msg(MSG_MLSetSelection, MpPtr(&r));
  }
};
