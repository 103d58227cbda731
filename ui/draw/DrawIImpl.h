// The drawing context. Invariants: m_raster is a copy of the target's raster
// record (no pixels: null and 0 sizes) and the clip stack's entry 0 always
// equals its bounds, so every pixel that passes the clip test lies inside the
// pixels; spans written directly are cut to the raster by their writers. The
// save-under buffer, when present, has exactly the raster's byte size. No
// primitive allocates: scratch lives here.
//
// Text: the context holds one font object of the font protocol (MSGC_FONT).
// Fonts plug in through the interface font registry in slot hIntFontMgr
// (MSG_FontOpen); while that slot is empty a font that measures and draws
// nothing stands in (DrawFontImpl.h), so every text path runs.
#pragma once

#include <cstdint>

#include "draw/ClipRgnImpl.h"
#include "draw/ScanFillImpl.h"
#include "tarnw/Draw.h"

class CABfr;

// R: the rounded division by 255, exact for v up to 255 x 255.
constexpr uint32_t Div255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

// A colour value (red lowest) to pixel byte order (blue lowest), and back.
constexpr uint32_t SwapRB(uint32_t c) {
  return ((c << 16) & 0xFF0000u) | ((c >> 16) & 0xFFu) | (c & 0xFF00FF00u);
}

class CDrawI final : public IDraw {
 public:
  static CDrawI* Create(IImage* image);
  ~CDrawI() override;
  void* Msg(MSGDISPATCH) override;

  // The pixel rule: clip, dots, mode, blend. src is in pixel byte order.
  void Plot(int32_t x, int32_t y, uint32_t src) {
    if (!m_clip->Test(x, y)) return;
    if (m_dotPeriod) {
      if (m_dotCount-- != 0) return;
      m_dotCount = m_dotPeriod;
    }
    Apply(PixelAt(x, y), src);
  }
  // Plot for each pixel x1..x2 of the row, with a quick path when only the bounds clip.
  void Span(int32_t row, int32_t x1, int32_t x2, uint32_t src);
  // The pixel rule after clip and dots, on one pixel of the raster.
  void Apply(uint32_t* d, uint32_t src) {
    if (m_useMask || m_saveXchg || m_mode == DRAW_MODE_MASK || m_mode == DRAW_MODE_REVEAL) {
      ApplySpecial(d, src);
      return;
    }
    const uint32_t a = src >> 24;
    if (a == 255 || m_noBlend) {
      *d = src;
      return;
    }
    const uint32_t dp = *d, da = dp >> 24;
    const uint32_t alpha = m_mode == DRAW_MODE_OPAQUE   ? 255
                           : m_mode == DRAW_MODE_OVER   ? da + Div255((255 - da) * a)
                           : m_mode == DRAW_MODE_SOURCE ? a
                                                        : da;
    *d = BlendRGB(src, dp, a) | alpha << 24;
  }
  // Colour bytes in three 16-bit lanes, so that one multiply blends all three.
  static uint64_t Spread(uint32_t p) {
    return uint64_t(p & 0xFF) | uint64_t(p & 0xFF00) << 8 | uint64_t(p & 0xFF0000) << 16;
  }
  // R of each lane of a sum of products (each at most 255 x 255), packed back into colour bytes.
  static uint32_t Pack(uint64_t v) {
    v += 0x0000008000800080ull;
    v = ((v + ((v >> 8) & 0x000000FF00FF00FFull)) >> 8) & 0x000000FF00FF00FFull;
    return uint32_t(v & 0xFF) | uint32_t((v >> 16) & 0xFF) << 8 | uint32_t((v >> 32) & 0xFF) << 16;
  }
  // The colour bytes of src x a + dst x (255 - a), each rounded by R.
  static uint32_t BlendRGB(uint32_t s, uint32_t d, uint32_t a) {
    return Pack(Spread(s) * a + Spread(d) * (255 - a));
  }
  // True when Apply takes its common path (no masks, exchange, mask or reveal mode).
  bool PlainRule() const {
    return !m_useMask && !m_saveXchg && m_mode != DRAW_MODE_MASK && m_mode != DRAW_MODE_REVEAL;
  }
  // The common path's alpha byte for a blended pixel.
  uint32_t BlendAlpha(uint32_t da, uint32_t a) const {
    return m_mode == DRAW_MODE_OPAQUE   ? 255
           : m_mode == DRAW_MODE_OVER   ? da + Div255((255 - da) * a)
           : m_mode == DRAW_MODE_SOURCE ? a
                                        : da;
  }
  void ApplySpecial(uint32_t* d, uint32_t src);
  // n pixels of the row from x1 on, one colour each, lying within the
  // raster; through the pixel rule.
  void SpanColours(int32_t row, int32_t x1, const uint32_t* src, size_t n);
  // A span of the row, cut to the raster, written directly (opaque fills).
  void SpanOpaque(int32_t row, int32_t x1, int32_t x2, uint32_t px);
  uint32_t* PixelAt(int32_t x, int32_t y) const {
    return m_raster.pixels + x + size_t(m_raster.height - 1 - y) * size_t(m_rowStep);
  }
  const IMGRASTER& Raster() const { return m_raster; }
  uint32_t PenPx() const { return m_penPx; }
  uint32_t FillPx() const { return m_fillPx; }
  uint32_t TextPx() const { return m_textPx; }
  // Colour value to pixel order through the palette.
  static uint32_t Resolve(uint32_t colour);

 private:
  CDrawI() = default;

  // State and protocol (DrawI.cpp).
  void* OnReread();
  void* OnSetColour(uint32_t* given, uint32_t* px, uint32_t colour);
  void* OnClear();
  void* OnUseSaveUnder(bool on);
  void* OnSaveRect(const RECT* r, int32_t grow, bool save);
  void* OnClone();
  void* OnSetLayered(bool on);
  void* OnRectOutside(const RECT* r);
  bool EnsureSaveUnder();
  void* Forward(MSGID id, MPPTR mp);

  // Lines, outlines and fills (DrawLines.cpp, DrawShapes.cpp, DrawFills.cpp).
  void* OnLine(const RECT* r);
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The window no pixel outside of passes the clip, into box; true when the
  // clip is rectangles only, and box is then exactly what passes.
  bool LineWindow(RECT* box) const;
  // Line within the window LineWindow gave, the clip unchanged since.
  void LineIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RECT& box, bool rects);
  void* OnPolyline(const POINT* p, int32_t n);
  void* OnPolyPolyline(const MSGS_DrawPolyPoly* r);
  void* OnCrossHair(const MSGS_DrawXY* r);
  void* OnRect(const RECT* r);
  // Inclusive runs of a column or a row, in either direction, walked only over the raster.
  void VRun(int64_t x, int64_t from, int64_t to, uint32_t c);
  void HRun(int64_t y, int64_t from, int64_t to, uint32_t c);
  void RectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void* OnNestedRects(const MSGS_DrawNestedRects* r);
  void* OnRect4Color(const MSGS_DrawRect4Color* r);
  void* OnFrame3D(const MSGS_DrawFrame3D* r);
  void* OnFillRect(const RECT* r);
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t px);
  void* OnPatternRect(const MSGS_DrawPatternRect* r);
  void* OnGradientRect(const MSGS_DrawGradientRect* r);
  void* OnCircle(const MSGS_DrawCircle* r);
  void* OnFillCircle(const MSGS_DrawCircle* r);
  void* OnEllipse(const MSGS_DrawEllipse* r);
  void* OnArc(const MSGS_DrawArc* r);
  void* OnPie(const MSGS_DrawArc* r);
  void* OnRoundRect(const MSGS_DrawRoundRect* r, bool filled);
  void* OnFillPolyPolygon(const POINT* p, const int32_t* counts, int32_t n);
  void* OnFillTriangles(const MSGS_DrawTriangles* r);
  void* OnCleanPolygons(const MSGS_DrawCleanPolygons* r);

  // Anti-aliased shapes and masks (DrawAA.cpp).
  void* OnCircleAA(const MSGS_DrawCircleAA* r);
  void* OnArcAA(const MSGS_DrawArcAA* r);
  void* OnFillCircleAA(const MSGS_DrawCircle* r);
  void* OnRoundRectAA(const MSGS_DrawRoundRectAA* r);
  void* OnFillRoundRectEx(const MSGS_DrawFillRoundRectEx* r);
  void* OnPolylinePen(const MSGS_DrawPolylinePen* r);
  void* OnAlphaMask(const MSGS_DrawAlphaMask* r);
  struct Coverage;
  void CoverageShape(const Coverage& c);

  // Text, images and masks (DrawText.cpp, DrawImages.cpp).
  void* OnSetFont(const MSGS_DrawSetFont* r);
  void* OnText(const MSGS_DrawText* r);
  void* OnTextExtent(const MSGS_DrawTextExtent* r);
  void* OnTextHeight();
  void* OnTextAligned(const MSGS_DrawTextAligned* r);
  void* OnFontForward(MSGID id, MPPTR mp);
  void* OnImage(const MSGS_DrawImage* r);
  void* OnImageCentered(const MSGS_DrawImageIn* r);
  void* OnImageFit(const MSGS_DrawImageIn* r);
  void* OnImageRect(const MSGS_DrawImageRect* r);
  void* OnImageRotated(const MSGS_DrawImageRotated* r);
  void* OnImageTiled(const MSGS_DrawImageIn* r);
  void* OnMask(const MSGS_DrawImageIn* r);
  void* OnMask2(const MSGS_DrawMask2* r);
  void* OnStockGlyph(const RECT* rect, uint32_t a, uint32_t b, int32_t kind, int32_t size, int32_t how);
  void* OnReplaceColor(const MSGS_DrawReplaceColor* r);
  void* OnTintAll(uint32_t colour);

  DEVICE m_dev{};
  IImage* m_image = nullptr;  // not counted: the image outlives the context
  bool m_ownsImage = false;   // a clone's image, released with the context
  IMGRASTER m_raster{};
  int32_t m_rowStep = 0;
  int32_t m_pixelCount = 0;
  uint32_t* m_save = nullptr;
  uint32_t m_penPx = 0, m_fillPx = 0, m_textPx = 0;
  uint32_t m_pen = 0, m_fill = 0, m_text = 0;
  int32_t m_weight = 0;
  CClipRgn* m_clip = nullptr;
  CABfr* m_abfr = nullptr;
  uint8_t m_noBlend = 0;
  uint8_t m_useMask = 0;
  int32_t m_mode = 0;
  uint8_t m_layered = 0;
  uint8_t m_saveXchg = 0;
  uint8_t m_aa = 0;
  int32_t m_dotPeriod = 0;
  int32_t m_dotCount = 0;
  int32_t m_fontMetrics[4] = {};  // ascent, descent, angle, style
  IMObject* m_font = nullptr;
  char16_t m_face[260] = {};
  uint32_t m_maskA = 0, m_maskB = 0;
  ScanCrossings m_cross;
  std::vector<ScanEdge> m_edges;  // the polygon fill's edge table, reused
  std::vector<uint32_t> m_active;
  std::vector<uint32_t> m_gradRow;  // a gradient's colours along one row, reused
  POINT m_piePts[363 + 2] = {};
};
