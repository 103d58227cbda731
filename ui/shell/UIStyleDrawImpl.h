// The UI-style manager's drawing: panels, bars and measured groups of items
// painted from the current style's part records. One drawing context serves
// the program (the messages are not reentrant). Invariants: the recorded
// items of a group never exceed kMaxItems (further items are drawn at once,
// not recorded); the context's rectangle pointer is either null or points at
// a rectangle that lives until the drawing message returns, or at m_own.
#pragma once

#include <cstdint>

#include "tarnw/Draw.h"
#include "tarnw/UIStyleMgr.h"

class IControl;

namespace uistyle {

// The part record of an element and state (or of a special part), or null.
using PartLookup = const UISTYLEPART* (*)(void* owner, int32_t element, int32_t state);

class CStyleDraw {
 public:
  CStyleDraw(PartLookup lookup, void* owner) : m_lookup(lookup), m_owner(owner) {}
  // Answers a drawing message; handled is false for ids it does not know.
  void* Msg(MSGID id, MPPTR mp, bool* handled);

 private:
  static constexpr int32_t kMaxItems = 10;
  struct Item {
    int32_t kind;  // 0 text, 1 image, 2 separator, 3 check
    int32_t state;
    const void* what;
    int32_t align;  // or the separator's kind
    int32_t left, right;
  };

  const UISTYLEPART* Part(int32_t state) const;
  bool Begin(IControl* ctl, RECT* rect, int32_t element);
  RECT Inner(const UISTYLEPART* p) const;
  void UIFont();
  IImage* RscImage(uint32_t id);

  void* OnDrawBack(const MSGS_UIStylePart* r);
  void* OnDrawFrame(const MSGS_UIStylePart* r);
  void* OnTitleBar(const MSGS_UIStyleTitleBar* r);
  void* OnTitleHit(const MSGS_UIStyleTitleHit* r);
  void* OnBeginBar(const MSGS_UIStyleBeginBar* r);
  void* OnAdjustRect(const MSGS_UIStyleAdjustRect* r);
  void* OnGroupBack(const MSGS_UIStyleDrawChildren* r);
  void* OnGroupFrame(const MSGS_UIStyleDrawChildren* r);
  IImage* Glyph(int32_t kind);
  void* OnTab(const MSGS_UIStyleTab* r);
  void* OnGroupTitled(const MSGS_UIStyleTab* r);
  void* OnTreeRow(const MSGS_UIStyleTreeRow* r);
  void* OnMenuRow(const MSGS_UIStyleMenuRow* r);
  void* OnBeginItems(const MSGS_UIStyleBeginItems* r);
  void* OnDrawItems(int32_t state);
  void LayerBack(int32_t state);
  void LayerBorder(int32_t state);
  void LayerOverlay(int32_t state);
  int32_t Text(int32_t state, const char16_t* text, int32_t align);
  int32_t Image(int32_t state, IImage* image, int32_t align);
  int32_t Check(int32_t state);
  int32_t Separator(int32_t state, int32_t kind);
  bool Record(int32_t kind, int32_t state, const void* what, int32_t align);

  PartLookup m_lookup;
  void* m_owner;
  IControl* m_ctl = nullptr;
  IMObject* m_draw = nullptr;
  RECT* m_rect = nullptr;
  RECT m_own{};
  RECT* m_savedRect = nullptr;
  int32_t m_element = 0, m_prevElement = 0;
  int32_t m_left = 8, m_right = 8;
  int32_t m_itemEnd = 0;
  RECT m_layout{};
  int32_t m_savedLeft = 0, m_savedRight = 0;
  uint32_t m_textOverride = 0;
  bool m_measuring = false;
  bool m_groupRect = false;
  Item m_items[kMaxItems] = {};
  int32_t m_itemCount = 0;
};

}  // namespace uistyle
