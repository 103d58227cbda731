// The UI-style manager. Invariant: m_parts and m_special always point into a
// record of m_styles (the constructor selects a built-in style before anyone
// can ask), so attribute reads never see null. Selecting an unknown name
// changes the names only; the parameters in use stay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/UIStyleDrawImpl.h"
#include "tarnw/UIStyleMgr.h"

class IControl;

namespace uistyle {

// One row of a built-in style's table: the part number (0..10 an element,
// 11..16 a special part), the states of the element that use the record
// (bit n for state n), and the sixteen words of the record.
struct UISTYLEROW {
  int32_t part;
  uint32_t states;
  uint32_t words[16];
};
constexpr uint32_t Neg(uint32_t v) { return 0u - v; }

extern const UISTYLEROW kDarkRows[];
extern const size_t kDarkRowCount;
extern const UISTYLEROW kLightBlueRows[];
extern const size_t kLightBlueRowCount;

// Fills a style record from a table. False when a part of the record is
// named by no row or by more than one.
bool BuildStyle(const UISTYLEROW* rows, size_t count, const uint32_t (*extras)[2], UISTYLEREC* out);

// The parts of a scroll bar laid out in its rectangle (edges included). The
// thumb's centre runs from c0 to c1 along the bar.
struct SCROLLGEOM {
  RECT inner, first, second, track, thumb, page1, page2;
  int32_t c0, c1;
  bool vertical;
};
// Lays out a bar in rect, moved in by the insets (left, top, right, bottom),
// with the thumb at the fraction p (0..1, anything else is clamped).
void ScrollLayout(const RECT& rect, const int32_t insets[4], double p, SCROLLGEOM* out);
// The part under (x, y), one of UIS_SCROLL_*.
int32_t ScrollHitPart(const SCROLLGEOM& g, const RECT& rect, int32_t x, int32_t y);

}  // namespace uistyle

class CUIStyleMgr : public IMObject {
 public:
  CUIStyleMgr();
  ~CUIStyleMgr() override;
  void* Msg(MSGDISPATCH) override;

  static uint32_t GetStyleAttr(int32_t element, int32_t state, int32_t attribute) {
    return UIStyleGetAttr(element, state, attribute);
  }

 private:
  void* OnGetName();
  void* OnFileName();
  void* OnAdd(const MSGS_UIStyleAdd* r);
  void* OnRedrawAll();
  void* OnFillList(IMObject* list);
  void* OnSelect(const char16_t* name);
  void* OnGetAttr(const MSGS_UIStyleGetAttr* r);
  void* OnEntDataChanged(void* field);
  void* OnDrawChildren(const MSGS_UIStyleDrawChildren* r);
  void* OnScrollBar(const MSGS_UIStyleScrollBar* r);
  void* OnScrollHit(const MSGS_UIStyleScrollHit* r);
  // The layers of a part on a rectangle (inner: moved in by the insets).
  void PaintBack(IMObject* draw, const UISTYLEPART& part, const RECT& r);
  void PaintBorder(IMObject* draw, const UISTYLEPART& part, const RECT& r);
  void PaintOverlay(IMObject* draw, const UISTYLEPART& part, const RECT& r);
  void PointAt(UISTYLEREC* rec);
  void AddBuiltIn(const char16_t* name, const uistyle::UISTYLEROW* rows, size_t count,
                  const uint32_t (*extras)[2]);

  UISTYLEPART* m_parts[UIS_ELEMENTS * UIS_STATES] = {};
  UISTYLESPECIAL* m_special[UIS_SPECIALS] = {};
  IStr* m_name = nullptr;
  INameTree* m_styles = nullptr;  // name -> UISTYLEREC*, allocated by the system object
  IMObject* m_list = nullptr;     // the list control last filled, not held
  IStr* m_path = nullptr;         // the style file path last formed
  uistyle::CStyleDraw m_drawing{&CUIStyleMgr::PartOf, this};  // the drawing messages

  static const UISTYLEPART* PartOf(void* self, int32_t element, int32_t state);

 public:
  const char16_t* FilePath() const { return m_path ? m_path->StrPtr() : nullptr; }
};
