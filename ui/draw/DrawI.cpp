// The drawing context: construction, state and the dispatch of MSGC_DRAW.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw/ABfrImpl.h"
#include "draw/DrawFontImpl.h"
#include "draw/DrawIImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/Svc.h"

// Two-stage construction: the object is made with null members, then the clip and CABfr objects
// are allocated, and a failure of either goes through Release. The caller's image is left alone on
// that path because m_ownsImage is still false, so OnClone has to release its own image when this
// returns null.
CDrawI* CDrawI::Create(IImage* image) {
  auto* d = new (std::nothrow) CDrawI;
  if (!d) return nullptr;
  d->m_image = image;
  d->m_clip = new (std::nothrow) CClipRgn;
  d->m_abfr = new (std::nothrow) CABfr;
  if (!d->m_clip || !d->m_abfr) {
    d->Release();
    return nullptr;
  }
  // Runs OnReread to take the first copy of the device and raster. It must follow the null checks,
  // since OnReread resets m_clip without testing it.
  d->Msg(MSG_ImgResize, 0);
  return d;
}

// Members may still be null here, when Create gave up halfway. Only a clone's image is released;
// any other belongs to whoever passed it in.
CDrawI::~CDrawI() {
  if (m_abfr) m_abfr->Release();
  std::free(m_save);
  if (m_font) m_font->Release();
  if (m_clip) m_clip->Release();
  if (m_ownsImage && m_image) {
    // The image was given this context by OnClone, so the link is cut before the reference is
    // dropped.
    m_image->Msg(MSG_ImgSetDraw, 0);
    m_image->Release();
  }
}

IDraw* MakeDraw(IImage* image) { return CDrawI::Create(image); }

// The palette manager, when one is registered, maps the colour first; then red and blue change
// places while the top byte and green stay. With no palette manager 0x80112233 becomes 0x80332211.
uint32_t CDrawI::Resolve(uint32_t colour) {
  if (auto* pal = GPObj<IPaletteMgr>(hPaletteMgr)) colour = pal->PalResolve(colour);
  return SwapRB(colour);
}

// Answers MSG_ImgResize by replacing everything derived from the target. The save-under buffer
// goes first because its size and row layout belong to the old raster; the next save allocates a
// new one.
void* CDrawI::OnReread() {
  std::free(m_save);
  m_save = nullptr;
  IMGRASTER* r = m_image ? static_cast<IMGRASTER*>(m_image->Msg(MSG_ImgGetRaster, 0)) : nullptr;
  auto* dev = m_image ? static_cast<DEVICE*>(m_image->Msg(MSG_ImgGetDevice, 0)) : nullptr;
  // The device is copied, not referenced, and falls back to a zeroed record when there is no image
  // or it has no device.
  m_dev = dev ? *dev : DEVICE{};
  m_raster = {};
  // A raster whose sizes do not agree with each other is treated as none.
  if (r && r->pixels && r->width > 0 && r->height > 0 && r->bytesPerPixel == 4 &&
      r->rowBytes >= r->width * 4 && int64_t{r->rowBytes} * r->height <= r->byteSize)
    m_raster = *r;
  // Counted in pixels, padding included: rows 101 pixels wide stored in 416 bytes give a step of
  // 104. PixelAt multiplies by this step, not by the width.
  m_rowStep = m_raster.rowBytes / 4;
  m_pixelCount = m_raster.byteSize / 4;
  // With no usable raster the bounds become 0 x 0, so the clip test rejects each point and Plot
  // never reaches PixelAt with null pixels.
  m_clip->Reset(m_raster.pixels ? m_raster.width : 0, m_raster.pixels ? m_raster.height : 0);
  return nullptr;
}

// Keeps the colour twice: as given, for the getters, and resolved to pixel order, for drawing. The
// answer is the previous value in its given form, so a caller can hand it straight back to restore
// it.
void* CDrawI::OnSetColour(uint32_t* given, uint32_t* px, uint32_t colour) {
  uint32_t old = *given;
  *given = colour;
  *px = Resolve(colour);
  return RtnU32(old);
}

// Allocates on first need, and fails without a raster. A new buffer is not filled: its contents
// mean nothing until a save has written them.
bool CDrawI::EnsureSaveUnder() {
  if (m_save) return true;
  if (!m_raster.pixels) return false;
  m_save = static_cast<uint32_t*>(std::malloc(size_t(m_raster.byteSize)));
  return m_save != nullptr;
}

// A layered context leaves clearing to its image. Otherwise the device rectangle is filled with
// opaque white, and white stays behind as the current fill colour. Either way the mode returns to
// DRAW_MODE_OVER.
void* CDrawI::OnClear() {
  if (m_layered) {
    if (m_image) m_image->Msg(MSG_ImgClear, 0);
  } else {
    m_fill = 0xFFFFFFFFu;
    m_fillPx = Resolve(m_fill);
    FillRect(m_dev.rect.left, m_dev.rect.top, m_dev.rect.right, m_dev.rect.bottom, m_fillPx);
  }
  m_mode = DRAW_MODE_OVER;
  return nullptr;
}

// Switching on swaps the whole raster with the buffer, row padding included; switching off changes
// only the flag and moves no pixels. The answer tells whether a buffer existed.
void* CDrawI::OnUseSaveUnder(bool on) {
  m_saveXchg = on ? 1 : 0;
  if (!m_save) return RtnBool(false);
  if (on)
    for (int32_t i = 0; i < m_pixelCount; ++i) std::swap(m_raster.pixels[i], m_save[i]);
  return RtnBool(true);
}

// Copies one rectangle between raster and buffer, in the direction save gives. Edges are
// inclusive, and grow widens all four sides before cutting.
void* CDrawI::OnSaveRect(const RECT* r, int32_t grow, bool save) {
  if (!r || !m_raster.pixels) return nullptr;
  // A save may create the buffer; a restore needs one that already exists and otherwise does
  // nothing.
  if (save ? !EnsureSaveUnder() : !m_save) return nullptr;
  // The device rectangle, itself cut to the raster.
  int64_t x1 = std::max<int64_t>({int64_t{r->left} - grow, m_dev.rect.left, 0});
  // Worked in 64 bits so that growing a coordinate near the int32 limits cannot wrap before it is
  // cut.
  int64_t y1 = std::max<int64_t>({int64_t{r->top} - grow, m_dev.rect.top, 0});
  // The last valid column is width - 1. In a raster 100 wide, with a device at least as wide, left
  // 10 and right 99 grown by 2 give 8 to 101, cut to 8 to 99.
  int64_t x2 = std::min<int64_t>({int64_t{r->right} + grow, m_dev.rect.right, m_raster.width - 1});
  int64_t y2 = std::min<int64_t>({int64_t{r->bottom} + grow, m_dev.rect.bottom, m_raster.height - 1});
  // A rectangle wholly outside leaves x1 > x2 or y1 > y2 and copies nothing. Without the x test a
  // negative width would turn into a huge size_t below.
  for (int64_t y = y1; y <= y2 && x1 <= x2; ++y) {
    uint32_t* img = PixelAt(static_cast<int32_t>(x1), static_cast<int32_t>(y));
    // The buffer has the raster's layout, so a pixel's offset is the same in both. Rows are stored
    // bottom up: with height 100 and step 104, pixel (3, 98) is at offset 107.
    uint32_t* buf = m_save + (img - m_raster.pixels);
    size_t n = size_t(x2 - x1 + 1) * 4;
    if (save)
      std::memcpy(buf, img, n);
    else
      std::memcpy(img, buf, n);
  }
  return nullptr;
}

// Makes an independent context on a new image built from this one's device. Colours, font, mode
// and clip are not carried over; the clone starts with the defaults.
void* CDrawI::OnClone() {
  IBkImage* img = MakeBkImage(&m_dev);
  if (!img) return nullptr;
  CDrawI* d = Create(img);
  if (!d) {
    img->Release();
    return nullptr;
  }
  img->ImgSetDraw(d);
  img->ImgResize(&m_dev.rect);
  // The new context holds the new image's only reference: the image lives as long as its context.
  d->m_ownsImage = true;
  // The result travels as void*, so it is converted to the interface pointer first; the receiver
  // can then cast it back to IDraw* correctly.
  return static_cast<IDraw*>(d);
}

void* CDrawI::OnSetLayered(bool on) {
  m_layered = on ? 1 : 0;
  if (m_image) m_image->Msg(MSG_ImgSetLayered, MpBool(on));
  return nullptr;
}

// A null rectangle counts as outside. Both rectangles are passed to the service as a pointer to
// left, which relies on RECT holding its four int32 edges in a row.
void* CDrawI::OnRectOutside(const RECT* r) {
  if (!r) return RtnBool(true);
  const int32_t* a = &r->left;
  const int32_t* b = &m_dev.rect.left;
  if (auto* svc = GPObj<IServices>(hServices)) return RtnBool(!svc->SvcRectsOverlap(a, b));
  // Edges are inclusive, so touching counts as overlap: against a device spanning 0 to 99, a
  // rectangle starting at 99 overlaps and one starting at 100 is outside.
  bool overlap = r->left <= m_dev.rect.right && m_dev.rect.left <= r->right && r->top <= m_dev.rect.bottom &&
                 m_dev.rect.top <= r->bottom;
  return RtnBool(!overlap);
}

void* CDrawI::Forward(MSGID id, MPPTR mp) {
  if (m_image) m_image->Msg(id, mp);
  return nullptr;
}

// Each listed case returns by itself, so only unlisted ids reach the image at the end. Messages
// carrying a record treat a null pointer as nothing to do or answer zero, here or in their
// handler.
void* CDrawI::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ImgGetRaster:
      // Asks the image itself, whereas MSG_DrawGetBits answers with the context's own checked
      // copy.
      return MsgTo(m_image, idMsg, mp);
    case MSG_ImgResize:
      return OnReread();
    case MSG_ImgDetached:
      // The pixels are freed now; a remake that fails sends no re-read, so
      // nothing may be drawn until one comes.
      std::free(m_save);
      m_save = nullptr;
      m_raster = {};
      m_rowStep = 0;
      m_pixelCount = 0;
      // Empty bounds stop clipped drawing until OnReread restores them. m_dev is kept, so the
      // device messages still answer the last known rectangle.
      m_clip->Reset(0, 0);
      return nullptr;
    case MSG_DrawNothing:
      return nullptr;
    case MSG_ImgPaint:
    case MSG_DrawPaint:
      return Forward(MSG_ImgPaint, 0);
    case MSG_ImgGetDevice:
    case MSG_DrawGetDevice:
      return &m_dev;
    case MSG_ImgSetLayered:
    case MSG_DrawSetLayered:
      return OnSetLayered(MPARMBOOL);
    case MSG_DrawIsLayered:
      return RtnBool(m_layered);
    case MSG_DrawSetPenColor:
      return OnSetColour(&m_pen, &m_penPx, static_cast<uint32_t>(mp));
    case MSG_DrawSetFillColor:
      return OnSetColour(&m_fill, &m_fillPx, static_cast<uint32_t>(mp));
    case MSG_DrawSetTextColor:
      // This platform's device contexts keep no text colour: the context's own is the one used.
      return OnSetColour(&m_text, &m_textPx, static_cast<uint32_t>(mp));
    case MSG_DrawGetPenColor:
      return RtnU32(m_pen);
    case MSG_DrawGetFillColor:
      return RtnU32(m_fill);
    case MSG_DrawGetTextColor:
      return RtnU32(m_text);
    case MSG_DrawSetLineWeight:
      m_weight = MPARMINT;
      // Answers the new weight, unlike the colour setters, which answer the old value.
      return RtnInt(m_weight);
    case MSG_DrawGetLineWeight:
      return RtnInt(m_weight);
    case MSG_DrawSetPixel:
      if (auto* r = MPARMPTR(const MSGS_DrawXY*)) Plot(r->x, r->y, m_penPx);
      return nullptr;
    case MSG_DrawGetPixel: {
      auto* r = MPARMPTR(const MSGS_DrawXY*);
      // Callers pass a point inside; one outside answers 0 rather than reading elsewhere.
      if (!r || !m_raster.pixels || r->x < 0 || r->y < 0 || r->x >= m_raster.width || r->y >= m_raster.height)
        return RtnU32(0);
      // The raw pixel, in pixel byte order with its alpha byte: opaque red given as 0xFF0000FF
      // reads back as 0xFFFF0000 if the palette leaves it unchanged.
      return RtnU32(*PixelAt(r->x, r->y));
    }
    case MSG_DrawGetPixelPtr: {
      auto* r = MPARMPTR(const MSGS_DrawXY*);
      if (!r || !m_raster.pixels || r->x < 0 || r->y < 0 || r->x >= m_raster.width || r->y >= m_raster.height)
        return nullptr;
      // Writes through this pointer bypass clip, dots and mode. It must not be kept across a
      // resize or detach.
      return PixelAt(r->x, r->y);
    }
    case MSG_DrawRectOutside:
      return OnRectOutside(MPARMPTR(const RECT*));
    case MSG_DrawClear:
      return OnClear();
    case MSG_DrawUseSaveUnder:
      return OnUseSaveUnder(MPARMBOOL);
    case MSG_DrawGetFont:
      // No reference is added for the caller; the context goes on holding its own.
      return m_font;
    case MSG_DrawAntialiasOff:
      m_aa = 0;
      return nullptr;
    case MSG_DrawAntialiasOn:
      m_aa = 1;
      return nullptr;
    case MSG_DrawSetMode:
      m_mode = MPARMINT;
      return nullptr;
    case MSG_DrawGetMode:
    case MSG_DrawGetMode2:
      return RtnInt(m_mode);
    case MSG_DrawUseMaskColors:
      m_useMask = MPARMBOOL ? 1 : 0;
      return nullptr;
    case MSG_DrawSetDotted:
      // Plot counts down from 5 and draws at 0, so five pixels are skipped and the sixth is drawn,
      // over and over. Pixels the clip rejects do not count. A period of 0 means solid.
      m_dotPeriod = m_dotCount = MPARMBOOL ? 5 : 0;
      return nullptr;
    case MSG_DrawIsDotted:
      return RtnBool(m_dotPeriod != 0);
    case MSG_DrawClipReset:
    case MSG_DrawClipTest:
    case MSG_DrawClipPush:
    case MSG_DrawClipPop:
    case MSG_DrawClipRect:
    case MSG_DrawClipExcludeRect:
    case MSG_DrawClipPolygon:
    case MSG_DrawClipPolygon2:
    case MSG_DrawClipPolyPolygon:
    case MSG_DrawClipExcludePolyPolygon:
    case MSG_DrawClipBounds:
      return m_clip->Msg(idMsg, mp);
    case MSG_DrawSetMaskColors:
      if (auto* r = MPARMPTR(const MSGS_DrawMaskColors*)) {
        // Only stores the colours, in pixel order; MSG_DrawUseMaskColors turns their use on and
        // off.
        m_maskA = Resolve(r->a);
        m_maskB = Resolve(r->b);
      }
      return nullptr;
    case MSG_DrawClone:
      return OnClone();
    case MSG_DrawPaintRect:
      return Forward(MSG_ImgPaintRect, mp);
    case MSG_DrawLockPaint:
      return Forward(MSG_ImgLockPaint, 0);
    case MSG_DrawUnlockPaint:
      return Forward(MSG_ImgUnlockPaint, 0);
    case MSG_DrawGetImage:
      return m_image;
    case MSG_DrawGetBits:
      return &m_raster;
    case MSG_DrawSaveAll:
      if (EnsureSaveUnder()) std::memcpy(m_save, m_raster.pixels, size_t(m_raster.byteSize));
      return nullptr;
    case MSG_DrawRestoreAll:
      // A buffer implies a raster of the same size, since both re-read and detach free it; no
      // check of the pixels is needed.
      if (m_save) std::memcpy(m_raster.pixels, m_save, size_t(m_raster.byteSize));
      return nullptr;
    case MSG_DrawSaveRect:
    case MSG_DrawRestoreRect:
      return OnSaveRect(MPARMPTR(const RECT*), 0, idMsg == MSG_DrawSaveRect);
    case MSG_DrawSaveRectMargin:
    case MSG_DrawRestoreRectMargin:
      // Save and restore use the same margin of 2, so a restore covers everything the matching
      // save took.
      return OnSaveRect(MPARMPTR(const RECT*), 2, idMsg == MSG_DrawSaveRectMargin);
    case MSG_DrawSetBlend:
      // Stored inverted, so a new context blends by default. While the flag is set, Apply's common
      // path writes the source pixel unchanged, alpha included.
      m_noBlend = MPARMBOOL ? 0 : 1;
      return nullptr;

    // Lines, outlines and fills.
    case MSG_DrawLine:
      return OnLine(MPARMPTR(const RECT*));
    case MSG_DrawPolyline:
      if (auto* r = MPARMPTR(const MSGS_DrawPoints*)) return OnPolyline(r->points, r->n);
      return nullptr;
    case MSG_DrawPolyPolyline:
      return OnPolyPolyline(MPARMPTR(const MSGS_DrawPolyPoly*));
    case MSG_DrawCrossHair:
      return OnCrossHair(MPARMPTR(const MSGS_DrawXY*));
    case MSG_DrawRect:
      return OnRect(MPARMPTR(const RECT*));
    case MSG_DrawNestedRects:
      return OnNestedRects(MPARMPTR(const MSGS_DrawNestedRects*));
    case MSG_DrawRect4Color:
      return OnRect4Color(MPARMPTR(const MSGS_DrawRect4Color*));
    case MSG_DrawFrame3D:
      return OnFrame3D(MPARMPTR(const MSGS_DrawFrame3D*));
    case MSG_DrawFillRect:
      return OnFillRect(MPARMPTR(const RECT*));
    case MSG_DrawPatternRect:
      return OnPatternRect(MPARMPTR(const MSGS_DrawPatternRect*));
    case MSG_DrawGradientRect:
      return OnGradientRect(MPARMPTR(const MSGS_DrawGradientRect*));
    case MSG_DrawCircle:
      return OnCircle(MPARMPTR(const MSGS_DrawCircle*));
    case MSG_DrawFillCircle:
      return OnFillCircle(MPARMPTR(const MSGS_DrawCircle*));
    case MSG_DrawEllipse:
      return OnEllipse(MPARMPTR(const MSGS_DrawEllipse*));
    case MSG_DrawArc:
      return OnArc(MPARMPTR(const MSGS_DrawArc*));
    case MSG_DrawPie:
      return OnPie(MPARMPTR(const MSGS_DrawArc*));
    case MSG_DrawRoundRect:
    case MSG_DrawFillRoundRect:
      return OnRoundRect(MPARMPTR(const MSGS_DrawRoundRect*), idMsg == MSG_DrawFillRoundRect);
    case MSG_DrawFillPolygon:
      // One polygon is passed as a set of one, with the address of its point count serving as the
      // one-element count array.
      if (auto* r = MPARMPTR(const MSGS_DrawPoints*)) return OnFillPolyPolygon(r->points, &r->n, 1);
      return nullptr;
    case MSG_DrawFillPolyPolygon:
      if (auto* r = MPARMPTR(const MSGS_DrawPolyPoly*)) return OnFillPolyPolygon(r->points, r->counts, r->n);
      return nullptr;
    case MSG_DrawFillTriangles:
      return OnFillTriangles(MPARMPTR(const MSGS_DrawTriangles*));
    case MSG_DrawCleanPolygons:
      return OnCleanPolygons(MPARMPTR(const MSGS_DrawCleanPolygons*));

    // Anti-aliased shapes and masks.
    case MSG_DrawCircleAA:
      return OnCircleAA(MPARMPTR(const MSGS_DrawCircleAA*));
    case MSG_DrawArcAA:
      return OnArcAA(MPARMPTR(const MSGS_DrawArcAA*));
    case MSG_DrawFillCircleAA:
      return OnFillCircleAA(MPARMPTR(const MSGS_DrawCircle*));
    case MSG_DrawRoundRectAA:
      return OnRoundRectAA(MPARMPTR(const MSGS_DrawRoundRectAA*));
    case MSG_DrawFillRoundRectEx:
      return OnFillRoundRectEx(MPARMPTR(const MSGS_DrawFillRoundRectEx*));
    case MSG_DrawPolylinePen:
      return OnPolylinePen(MPARMPTR(const MSGS_DrawPolylinePen*));
    case MSG_DrawAlphaMask:
      return OnAlphaMask(MPARMPTR(const MSGS_DrawAlphaMask*));

    // Text.
    case MSG_DrawSetFont:
      return OnSetFont(MPARMPTR(const MSGS_DrawSetFont*));
    case MSG_DrawText:
      return OnText(MPARMPTR(const MSGS_DrawText*));
    case MSG_DrawTextExtent:
      return OnTextExtent(MPARMPTR(const MSGS_DrawTextExtent*));
    case MSG_DrawGetTextHeight:
      return OnTextHeight();
    case MSG_DrawTextAligned:
      return OnTextAligned(MPARMPTR(const MSGS_DrawTextAligned*));
    case MSG_DrawTextBox:
    case MSG_DrawTextRun:
    case MSG_DrawTextRunExtent:
      return OnFontForward(idMsg, mp);

    // Images and masks.
    case MSG_DrawImage:
      return OnImage(MPARMPTR(const MSGS_DrawImage*));
    case MSG_DrawImageCentered:
      return OnImageCentered(MPARMPTR(const MSGS_DrawImageIn*));
    case MSG_DrawImageFit:
      return OnImageFit(MPARMPTR(const MSGS_DrawImageIn*));
    case MSG_DrawImageRect:
      return OnImageRect(MPARMPTR(const MSGS_DrawImageRect*));
    case MSG_DrawImageRotated:
      return OnImageRotated(MPARMPTR(const MSGS_DrawImageRotated*));
    case MSG_DrawImageTiled:
      return OnImageTiled(MPARMPTR(const MSGS_DrawImageIn*));
    case MSG_DrawMask:
      return OnMask(MPARMPTR(const MSGS_DrawImageIn*));
    case MSG_DrawMask2:
      return OnMask2(MPARMPTR(const MSGS_DrawMask2*));
    case MSG_DrawStockGlyph:
      if (auto* r = MPARMPTR(const MSGS_DrawStockGlyph*))
        return OnStockGlyph(r->rect, r->a, r->b, r->kind, r->size, 0);
      return nullptr;
    case MSG_DrawStockGlyphMask:
    case MSG_DrawStockGlyphBlend:
      if (auto* r = MPARMPTR(const MSGS_DrawStockGlyphMask*))
        return OnStockGlyph(r->rect, 0, 0, r->kind, r->size, idMsg == MSG_DrawStockGlyphMask ? 1 : 2);
      return nullptr;
    case MSG_DrawReplaceColor:
      return OnReplaceColor(MPARMPTR(const MSGS_DrawReplaceColor*));
    case MSG_DrawTintAll:
      return OnTintAll(static_cast<uint32_t>(mp));
  }
  // The image's answer is dropped, so the sender of an unlisted id gets null whatever the image
  // did.
  if (m_image) m_image->Msg(idMsg, mp);
  return nullptr;
}
