// The layout font: lays a text out in lines on one layout face (size, angle,
// box or origin, alignment, bidirectional order, wrapping) and draws it with
// a selection and a caret, measures it, and reports its glyph cells.
//
// Invariants: pens are 26.6 fixed point in target pixels, y downward, kept in
// 64 bits; the glyph records and the visual order are remade by each layout,
// and each line's range of the visual order holds its glyphs left to right
// once the line is made. The font does not hold its face: fonts end before
// the layout font manager that owns the faces.
#pragma once

#include <string>
#include <vector>

#include "draw/fonts/LayoutFontsImpl.h"

class CFont2 : public IMObject {
 public:
  CFont2(CFTFontFace2* face, CFontMgr2* mgr);
  ~CFont2() override;
  void* Msg(MSGDISPATCH) override;

  // Lays the text out; false for empty text.
  bool Layout(IMObject* draw, const char16_t* text, bool wrap);
  void Draw();
  uint32_t LineCount() const { return static_cast<uint32_t>(m_lines.size()); }
  const FONTLINE* Lines() const { return m_lines.data(); }
  const FONTGLYPH* Glyphs() { return static_cast<const FONTGLYPH*>(m_glyphs->ArData()); }
  const uint32_t* Order() { return static_cast<const uint32_t*>(m_order->ArData()); }
  uint32_t GlyphCount() { return m_glyphs->ArCount(); }

 private:
  struct Pen {
    int64_t x = 0, y = 0;
  };
  void* OnSetHeightAngle(const MSGS_FontHeightAngle* r);
  void* OnSetBox(const RECT* r);
  void* OnSetOrigin(const POINT* p);
  void* OnSetSelection(const MSGS_FontSelection* r);
  void* OnSetColors(const MSGS_FontColors* r);
  void* OnFit(const MSGS_FontFitLayout* r);
  void* OnDrawSel(const MSGS_FontText* r);
  void* OnGetPos(IMObject* index);
  void* OnFaceName();

  void SetLineStep(int32_t size);
  void LayParagraph(uint32_t first, uint32_t count, bool wrap);
  void EmitLine(uint32_t first, uint32_t count, bool rtl);
  // The glyph's metrics; the record remembers where they lie in the cache.
  const FONTMETRICS* Metrics(FONTGLYPH& g);
  FONTGLYPH* MutGlyphs() { return static_cast<FONTGLYPH*>(m_glyphs->ArData()); }
  void DrawLine(const FONTLINE& line);
  int32_t LineOffset(const FONTLINE& line, bool trailing);
  void CaretAt(const FONTGLYPH& g, int32_t left, int32_t right, int32_t y, int32_t yAfter);

  CFTFontFace2* m_face;
  CFontMgr2* m_mgr;
  int32_t m_height = 20, m_angle = 0, m_gap = 0, m_kept = 0;
  uint64_t m_key;
  Pen m_pen, m_lineStart, m_curLine, m_step;
  IMObject* m_target = nullptr;
  int32_t m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  bool m_rtl = false;
  int32_t m_descent = 0;
  IArray* m_glyphs = nullptr;
  IArray* m_order = nullptr;
  std::vector<FONTLINE> m_lines;
  int32_t m_caret = 0, m_selStart = 0, m_selEnd = 0;
  int32_t m_caretBar = 4, m_endMark = 2;
  uint32_t m_lastFlags = 0;
  MSGS_FontColors m_colors{0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
  int32_t m_align = 0, m_lineAlign = 0, m_direction = 0;
  int32_t m_removed = 0;
  uint8_t m_rtlPresent = 0;
  std::u16string m_nameBuf;
};
