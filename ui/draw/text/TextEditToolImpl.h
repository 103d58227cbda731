// The cell editor of the data grid. Invariants, after every message:
// 0 <= start <= end <= the text length and 0 <= anchor <= the length; the
// editor never makes the text longer than TEXTEDITTOOL_MAX_CHARS (a longer
// text handed to it can still be shortened); m_pos holds m_nPos + 1
// boundaries of the last drawing, m_nPos <= TEXTEDITTOOL_MAX_CHARS.
#pragma once

#include <cstdint>

#include "draw/text/TextCtlSelImpl.h"
#include "tarnw/TextControls.h"

class CTextEditTool final : public IMObject {
 public:
  CTextEditTool(IControl* owner, IStr* text);
  ~CTextEditTool() override;
  void* Msg(MSGDISPATCH) override;
  bool Complete() const noexcept { return m_pSaved && m_pScratch; }

  int32_t SelStart() const noexcept { return m_sel.start; }
  int32_t SelEnd() const noexcept { return m_sel.end; }
  int32_t Anchor() const noexcept { return m_sel.anchor; }
  // Set while the last insert was refused for want of room; the next
  // drawing marks the cell.
  bool Refused() const noexcept { return m_fRefused; }

 private:
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnKey(uint32_t key);
  void* OnDraw();
  void* OnSetRect(const RECT* r);
  int32_t Len();
  void Clamp() { m_sel.Clamp(Len()); }
  void Repaint();
  void Changed();
  void Copy();
  void Paste();
  void Type(char16_t c);
  int32_t Hit(int32_t x) const;
  void DrawPart(IMObject* draw, const char16_t* text, int32_t from, int32_t to, uint32_t colour, int32_t y);

  IControl* m_pOwner;
  IStr* m_pText;               // the cell's, borrowed
  IStr* m_pSaved = nullptr;    // the text as editing began
  IStr* m_pScratch = nullptr;  // clipboard transfers
  RECT m_rc{};
  uint32_t m_nPos = 0;
  int32_t m_pos[TEXTEDITTOOL_MAX_CHARS + 1] = {};
  textctl::Sel m_sel;
  bool m_fHighlighted = false;
  bool m_fRefused = false;
  char16_t m_part[TEXTEDITTOOL_MAX_CHARS + 1] = {};
};
