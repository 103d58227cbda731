// The multi-line text control CMLText and the edit CMLEdit built on it.
// Invariants, after every message: 0 <= start <= end <= the text length and
// 0 <= anchor <= the length; the line tables hold m_nVisible <= ML_MAX_LINES
// entries, each the start offset and length (without its line end) of one
// line from the first visible one on, as of the last layout; m_pos has room
// for the longest line laid out plus one boundary.
#pragma once

#include <string>
#include <vector>

#include "draw/text/TextCtlBarImpl.h"
#include "draw/text/TextCtlSelImpl.h"
#include "tarnw/ScrollBar.h"
#include "tarnw/TextControls.h"

// A control shows at most this many lines at a time.
constexpr int32_t ML_MAX_LINES = 128;

class CMLText : public CControl {
 public:
  CMLText(IControl* parent, uint32_t id, IStr* text);
  ~CMLText() override;
  void* Msg(MSGDISPATCH) override;
  IMLTextCtl* ML() noexcept { return static_cast<IMLTextCtl*>(Ctl()); }
  bool Complete() const noexcept { return m_pText != nullptr; }

  int32_t SelStart() const noexcept { return m_sel.start; }
  int32_t SelEnd() const noexcept { return m_sel.end; }
  int32_t Anchor() const noexcept { return m_sel.anchor; }
  int32_t FirstLine() const noexcept { return m_first; }
  int32_t VisibleLines() const noexcept { return m_nVisible; }
  int32_t LineStart(int32_t i) const noexcept { return m_lineStart[static_cast<size_t>(i)]; }
  int32_t LineLength(int32_t i) const noexcept { return m_lineLen[static_cast<size_t>(i)]; }
  IScrollBarCtl* Bar() noexcept { return m_bar.Get(); }

 protected:
  // What the edit does differently.
  virtual bool IsEdit() const { return false; }
  // After a key changed the text.
  virtual void OnTextChanged() {}
  // Run at every paint and when the text is set.
  virtual void Layout();

  void Paint();
  int32_t Length() const;
  void Clamp() { m_sel.Clamp(Length()); }

 private:
  void* OnLocateML(void* arg);
  void* OnDrawML();
  void* OnMouseML(const MOUSEPKT* pkt);
  void* OnKeyML(uint32_t key);
  void* OnSetText(IStr* text);
  void* OnSetSelection(const MSGS_MLSetSelection* r);
  // Shows the text from line `first` on.
  void* OnScrollTo(int32_t first);
  void ShowBar(bool show) { m_bar.Show(show, &m_rcInner, m_fLocated); }
  // MLTextInput.cpp: mouse and keys.
  bool NavigateKey(uint32_t key);
  bool EditKey(uint32_t key);
  void LineUp();
  void Print();
  // The text index a point lands on, from the last layout.
  int32_t Hit(int32_t x, int32_t y);
  // Lays line i out into m_pos; answers its length.
  int32_t LayLine(IMObject* draw, int32_t i, int32_t x0);
  void DrawPart(IMObject* draw, int32_t from, int32_t to, int32_t x, int32_t y);

  IStr* m_pText = nullptr;
  bool m_fOwnsText = false;
  bool m_fReadOnly = false;
  textctl::Bar m_bar;
  textctl::Sel m_sel;
  int32_t m_caretX = -1, m_caretY = -1;
  int32_t m_lineH = 0;
  RECT m_box{};
  int32_t m_total = 0;
  int32_t m_first = 0;
  int32_t m_nVisible = 0;
  int32_t m_lineStart[ML_MAX_LINES] = {};
  int32_t m_lineLen[ML_MAX_LINES] = {};
  std::vector<int32_t> m_pos;  // boundaries of one line, grown to the longest
  std::u16string m_part;       // one piece of a line, for drawing
};

class CMLEdit final : public CMLText {
 public:
  CMLEdit(IControl* parent, uint32_t id, IStr* text) : CMLText(parent, id, text) {}

 protected:
  bool IsEdit() const override { return true; }
  void OnTextChanged() override;
};

IControl* MakeMLEditFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeMLTextFromTemplate(const char16_t** cursor, IControl** parent);
