// The interface font: a sized FreeType font on one registry face, drawing
// single lines, wrapped text and edit lines into a drawing target.
//
// Invariants: the font holds a reference on its face; it is usable only
// after a size with an ascent above 1 was set; pens are 26.6 fixed point in
// FreeType's orientation (y upward), so a pen y of (ascent - y) x 64 puts the
// baseline at target row y. Every drawing call first sets the face to this
// font's height, since fonts of several sizes share one face.
#pragma once

#include <unordered_map>
#include <vector>

#include "draw/fonts/IntFontsImpl.h"

class CFTFont : public CListedFontObj {
 public:
  CFTFont(CFTFace* face, uint32_t number);  // adds a reference to the face
  ~CFTFont() override;
  void* Msg(MSGDISPATCH) override;

  bool Usable() const { return m_usable; }
  CFTFace* Face() const { return m_face; }

 private:
  void* OnSetSize(const MSGS_FontSetSize* r);
  void* OnSetPos(const POINT* p);
  void* OnMeasure(const MSGS_FontMeasure* r);
  void* OnDraw(const MSGS_FontDraw* r);
  void* OnCharPositions(const MSGS_FontCharPositions* r);
  void* OnDrawWrapped(const MSGS_FontDrawWrapped* r);
  void* OnMeasureWrapped(const MSGS_FontMeasureWrapped* r);
  void* OnCharAdvance(char16_t c);
  void* OnDrawCharAt(const MSGS_FontDrawCharAt* r);
  void* OnFit(const MSGS_FontFitChars* r);
  void* OnDrawSel(const MSGS_FontEditLine* r);

  void Prepare() { m_face->SetPixelHeight(m_ascent); }
  void DrawRun(const char16_t* text, size_t n);
  // The kerning of a pair of glyphs in 26.6 units, 0 without one.
  FT_Pos Kerning(FT_UInt prev, FT_UInt index) const;
  void DrawGlyph(char16_t c);
  // A glyph rendered with the pen on a whole pixel: its bitmap relative to
  // the pen, tight rows, and its advance. A whole-pixel pen only shifts
  // FreeType's rendering, so one rendering serves every such position at
  // this font's size and angle.
  struct Rendered {
    FT_Vector advance{0, 0};
    int32_t left = 0, top = 0, rows = 0, width = 0;
    std::vector<uint8_t> bits;
    bool ok = false;  // false: FreeType has no glyph or could not render it
  };
  const Rendered& RenderedGlyph(char16_t c);
  // Draws a glyph transformed at the pen; false when it could not be
  // rendered. The pen advances by the transformed advance.
  bool RenderAt(FT_Glyph src, FT_Vector offset, bool blend);
  // Writes x positions of up to n characters; answers how many it wrote.
  int32_t Positions(const char16_t* text, int32_t n, int32_t x0, int32_t* out);
  const char16_t* Wrap(const RECT& box, const char16_t* text);
  void Caret(int32_t x, int32_t y);

  CFTFace* m_face;
  uint32_t m_number;
  int32_t m_ascent = 0, m_descent = 0, m_angle = 0, m_style = 0;
  int32_t m_addLine = 0;
  int32_t m_matrixAngle = 0;
  int32_t m_faceDescent = 0;
  bool m_usable = false;
  bool m_measureOnly = false;
  int32_t m_wrapped = 0;
  IMObject* m_target = nullptr;
  POINT m_lineVec{0, 0};
  FT_Vector m_pen{0, 0}, m_lineStart{0, 0}, m_lineStep{0, 0};
  FT_Matrix m_matrix{0x10000, 0, 0, 0x10000};
  int32_t m_tabUnit = 0;
  // Rendered glyphs of the current size and angle; emptied when either
  // changes, and when it grows past kMaxRendered.
  static constexpr size_t kMaxRendered = 512;
  std::unordered_map<char16_t, Rendered> m_rendered;
};
