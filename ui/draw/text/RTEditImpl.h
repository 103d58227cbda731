// The wrapping edit control CRTEdit. Invariants, after every message:
// 0 <= start <= end <= the text length and the anchor and moving end lie in
// 0..length; the text holds line feeds as its only line ends; the glyph
// boxes are those of the last paint, box i standing for the character at
// m_firstOffset + i.
#pragma once

#include "draw/text/TextCtlBarImpl.h"
#include "draw/text/TextCtlSelImpl.h"
#include "tarnw/ScrollBar.h"
#include "tarnw/TextControls.h"

class IArray;

class CRTEdit final : public CControl {
 public:
  CRTEdit(IControl* parent, uint32_t id, IStr* text);
  ~CRTEdit() override;
  void* Msg(MSGDISPATCH) override;
  IMLTextCtl* ML() noexcept { return static_cast<IMLTextCtl*>(Ctl()); }
  bool Complete() const noexcept { return m_pBoxes != nullptr && m_bar.Get() != nullptr; }

  int32_t SelStart() const noexcept { return m_sel.start; }
  int32_t SelEnd() const noexcept { return m_sel.end; }
  int32_t Anchor() const noexcept { return m_sel.anchor; }
  int32_t FirstRow() const noexcept { return m_firstRow; }
  int32_t RowCount() const noexcept { return m_rows; }
  IScrollBarCtl* Bar() noexcept { return m_bar.Get(); }
  // The glyph boxes of the last paint.
  uint32_t BoxCount() const;
  RECT Box(uint32_t i) const;

 private:
  void* OnDrawRT();
  void* OnMouseRT(const MOUSEPKT* pkt);
  void* OnKeyRT(uint32_t key);
  void* OnSetText(IStr* text);
  // Shows the text from row `first` on.
  void* OnScrollTo(int32_t first);
  // RTEditInput.cpp.
  bool NavigateKey(uint32_t key, bool shift);
  bool ControlKey(uint32_t key);
  bool TypeKey(uint32_t key);
  int32_t Hit(int32_t x, int32_t y) const;
  int32_t RowStart(int32_t at) const;
  int32_t RowEnd(int32_t at) const;
  bool Vertical(bool down, int32_t* answer);
  void Extend(int32_t p);
  void Go(int32_t p);
  void Copy();
  void Notify();

  void ShowBar(bool show) { m_bar.Show(show, &m_rcInner, m_fLocated); }
  void Paint() { OnDrawRT(); }
  int32_t Length() const;
  void Clamp();
  const char16_t* Text() const;

  IStr* m_pText = nullptr;      // the caller's, not referenced
  IMObject* m_pFont = nullptr;  // from the font registry, owned
  IArray* m_pBoxes = nullptr;   // RECT per character drawn
  textctl::Bar m_bar;
  int32_t m_firstRow = 0;
  int32_t m_rows = 1;
  int32_t m_textH = 16;
  int32_t m_margin = 4;
  int32_t m_firstOffset = 0;  // the text offset of the first drawn row
  textctl::Sel m_sel;
  int32_t m_moving = 0;
  int32_t m_colIndex = 0, m_colX = 0;
  bool m_fColumn = false;
  bool m_fPrevExtend = false, m_fExtend = false;
};

IControl* MakeRTEditFromTemplate(const char16_t** cursor, IControl** parent);
