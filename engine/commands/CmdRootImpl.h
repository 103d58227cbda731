// The root command (slot hRootCmd): the idle command at the bottom of the
// stack. It runs typed lines: the current document first, then the dialog and
// transparent keywords, its own document and window keywords, and last the
// command table. Lines are cut to the buffers' 259 units.
#pragma once

#include "tarne/Cmd.h"

class CCmdCmd : public CCmd {
 public:
  static constexpr int kLineUnits = 260;

  CCmdCmd();
  void* Msg(MSGDISPATCH) override;

  const char16_t* CurLine() const noexcept { return m_cur; }
  const char16_t* LastLine() const noexcept { return m_last; }
  bool Repeats() const noexcept { return m_bRepeat; }

 private:
  void* OnText(const char16_t* text);
  void* OnRestoreRoot();
  void* OnBreakRoot();
  void* OnMouseRoot(const MOUSEPKT* p);
  void RightButton(const MOUSEPKT* p);
  int32_t ProcessLine();
  int32_t RunRootKeyword(int index);
  void Exit();
  void Alert(uint32_t textId, const char16_t* fallback, const char16_t* line);

  char16_t m_cur[kLineUnits] = {};
  char16_t m_last[kLineUnits] = {};
  bool m_bRepeat = true;
  IMObject* m_pHoverWin = nullptr;
};
