// The edit control. Invariants: the text holds at most EDIT_MAX_CHARS
// characters; selection start <= end and the anchor lie within 0..length
// after every message; m_pos holds m_nLaid + 1 boundaries of the last
// layout, m_nLaid <= EDIT_MAX_CHARS.
#pragma once

#include "tarnw/Edit.h"

class IStr;
class CIconCtl;

class CEditCtl final : public CControl {
 public:
  CEditCtl(IControl* parent, uint32_t id, const char16_t* text);
  ~CEditCtl() override;
  void* Msg(MSGDISPATCH) override;
  IEditCtl* Edit() noexcept { return static_cast<IEditCtl*>(Ctl()); }

  int32_t SelStart() const noexcept { return m_nSelStart; }
  int32_t SelEnd() const noexcept { return m_nSelEnd; }
  int32_t Anchor() const noexcept { return m_nAnchor; }
  // The index a click at x lands on, from the last layout.
  int32_t HitIndex(int32_t x) const;

 private:
  // EditCtl.cpp: text, focus, painting, the embedded button.
  void* OnEditLocate(void* arg);
  void* OnEditDraw();
  void* OnHighlight();
  void* OnUnhighlight();
  void* OnSetText(const char16_t* text);
  void* OnClear();
  void* OnAddButton(uint32_t id);
  void* OnButtonNotify(void* arg);
  // Keeps the caret between left and right by scrolling the laid-out text.
  void ScrollToCaret(int32_t left, int32_t right);
  void DrawPart(IMObject* draw, int32_t from, int32_t to, int32_t x, int32_t y, uint32_t colour);
  void Repaint() { Msg(MSG_CtlChanged, MpBool(true)); }
  // EditKeys.cpp: keyboard and mouse.
  void* OnEditKey(uint32_t key);
  void* OnEditMouse(const MOUSEPKT* pkt);
  void Copy();
  void Paste();
  void DeleteSelection();
  // Inserts up to n units at pos, cut so the text stays within the limit;
  // answers how many went in.
  uint32_t InsertAt(int32_t pos, const char16_t* text, uint32_t n);
  void SelectAll(int32_t s, int32_t e, int32_t a);
  void* OnTabOrEsc();
  void* OnEsc();
  // EditValues.cpp: typed setters and getters.
  void* OnSetTyped(MSGID id, MPPTR mp);
  void* OnGetTyped(MSGID id, MPPTR mp);

  int32_t Length() const;
  void Clamp();

  IStr* m_pText = nullptr;  // owned
  int32_t m_nSelStart = 0, m_nSelEnd = 0, m_nAnchor = 0;
  int32_t m_nLaid = 0;
  int32_t m_nScroll = 0;  // pixels of text scrolled out at the left
  int32_t m_pos[EDIT_MAX_CHARS + 1] = {};
  bool m_fEditable = true;
  IImage* m_pImage = nullptr;     // borrowed
  IControl* m_pButton = nullptr;  // a child, owned through the child list
};

IControl* MakeEditFromTemplate(const char16_t** cursor, IControl** parent);
