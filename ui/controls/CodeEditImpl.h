// The code edit control.
//
// Invariants:
// - 0 <= m_nSelStart <= m_nSelEnd <= m_nLength and 0 <= m_nAnchor <=
//   m_nLength after every message; m_nLength is the text's length.
// - m_pLayout holds one RECT per character painted by the last paint, and
//   m_cellPos the text position of each, in the same order.
// - m_nAutoDir != 0 exactly while timer 10 runs and the mouse is captured.
// - m_wraps has one entry per line feed of the text, in order; an entry
//   that is known holds what the paint found for that line at the widths
//   and line height in m_wrapKey.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "tarnw/CodeEdit.h"
#include "tarnw/ScrollBar.h"

class IStr;

class CCodeEdit final : public CControl {
 public:
  CCodeEdit(IControl* parent, uint32_t id);
  ~CCodeEdit() override;
  bool Complete() const noexcept { return m_pText && m_pLayout; }
  void* Msg(MSGDISPATCH) override;
  IMLTextCtl* Ml() noexcept { return static_cast<IMLTextCtl*>(Ctl()); }

  // What tests read.
  int32_t SelStart() const noexcept { return m_nSelStart; }
  int32_t SelEnd() const noexcept { return m_nSelEnd; }
  int32_t Anchor() const noexcept { return m_nAnchor; }
  int32_t TopLine() const noexcept { return m_nTopLine; }
  int32_t LineCount() const noexcept { return m_nLineCount; }
  int32_t PaintedLines() const noexcept { return m_nPainted; }
  bool HasFont() const noexcept { return m_pFont != nullptr; }
  int32_t HitTest(int32_t x, int32_t y) const;
  // The last paint's cells: each one's text position and rectangle.
  std::vector<std::pair<int32_t, RECT>> PaintedCells() const;
  void SetSel(int32_t anchor, int32_t start, int32_t end);

  static bool& DblClick();

 private:
  // CodeEdit.cpp: text, painting and the hit test.
  void* OnCopyIn(IStr* text);
  void* OnCopyOut(IStr* out);
  void* OnSetTopLine(int32_t line);
  void* OnDraw();
  void Paint();
  void Clamp();
  int32_t CellOf(int32_t pos) const;
  const char16_t* Text() const;

  // CodeEditInput.cpp: keys, mouse and autoscroll.
  void* OnKey(uint32_t key);
  bool OnNavKey(uint32_t key, bool shift);
  bool OnCommandKey(uint32_t key);
  void EditKey(uint32_t key);
  bool DeleteSelection();
  void DeleteAt(int32_t pos, int32_t n);
  void InsertAt(int32_t pos, const char16_t* text, uint32_t n);
  // The lines from the one holding `pos` lost `removedLf` line feeds and
  // gained `insertedLf`: their wraps are measured again at the next paint.
  void Rewrap(int32_t pos, int32_t removedLf, int32_t insertedLf);
  void Changed();
  void Copy();
  void* OnMouse(const MOUSEPKT* pkt);
  void* OnTick();
  void StartAutoscroll(const MOUSEPKT* pkt, int32_t dir);
  void StopAutoscroll();

  IStr* m_pText = nullptr;      // owned
  IMObject* m_pFont = nullptr;  // owned
  IArray* m_pLayout = nullptr;  // owned
  std::vector<int32_t> m_cellPos;
  IScrollBarCtl* m_pScroll = nullptr;  // a child
  int32_t m_nTopLine = 0;
  int32_t m_nLineCount = 1;
  int32_t m_nPainted = 0;
  int32_t m_nLineHeight = 18;
  int32_t m_nMargin = 4;
  int32_t m_nTopPos = 0;   // the text position of the top line's first character
  int32_t m_nLastPos = 0;  // the first position after the last painted line
  int32_t m_nLength = 0;
  int32_t m_nSelStart = 0, m_nSelEnd = 0, m_nAnchor = 0;
  int32_t m_nShiftPos = 0;
  int32_t m_nVertX = 0;
  bool m_fVertKept = false;
  bool m_fShift = false, m_fShiftPrev = false;
  int32_t m_nAutoDir = 0;
  MOUSEPKT m_autoPkt{};

  // The wrap of each line that ends in a line feed, so that a paint lays
  // out only the lines it shows and those an edit changed: its length with
  // the line feed and its visual lines, or a length of -1 until measured.
  struct WrapLine {
    int32_t len = -1;
    int32_t rows = 0;
  };
  std::vector<WrapLine> m_wraps;
  std::array<int32_t, 3> m_wrapKey{};  // first-line width, width, line height
};

IControl* MakeCodeEditFromTemplate(const char16_t** cursor, IControl** parent);
