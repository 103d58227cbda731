// Images and two-colour masks on the context: scaled, centred, fitted,
// tiled and rotated copies, fitted masks, stock symbols and whole-image
// colour changes. Source rectangles are cut to the image, so no caller's
// rectangle reads outside its pixels.
#include <algorithm>
#include <cmath>

#include "draw/DrawIImpl.h"
#include "tarnc/GPoint.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/PaletteMgr.h"
#include "tarnc/RscMgr.h"

namespace {

// An image's pixels, checked: top row first through At().
struct Src {
  // Null pixels mark an image that did not pass Open, so callers test ok() before they use the
  // sizes or At().
  const uint32_t* pixels = nullptr;
  // The stride counts pixels, not bytes, and may exceed w where rows are padded.
  int32_t w = 0, h = 0, stride = 0, xOff = 0, yOff = 0;
  bool ok() const { return pixels != nullptr; }
  // Rows are stored bottom up: with h = 10, y = 0 reads stored row 9. Nothing is checked here, so
  // the caller must keep x in [0, w) and y in [0, h).
  uint32_t At(int64_t x, int64_t y) const { return pixels[size_t(h - 1 - y) * size_t(stride) + size_t(x)]; }
};

Src Open(IImage* img) {
  Src s;
  if (!img) return s;
  auto* r = static_cast<IMGRASTER*>(img->Msg(MSG_ImgGetRaster, 0));
  if (!r || !r->pixels || r->width <= 0 || r->height <= 0 || r->rowBytes < r->width * 4 || !r->end) return s;
  const int64_t stride = r->rowBytes / 4;
  // The last row needs just its width, not a full stride: stride 8, width 6 and height 3 need 8 *
  // 2 + 6 = 22 pixels.
  if (r->end - r->pixels < stride * (r->height - 1) + r->width) return s;
  s.pixels = r->pixels;
  s.w = r->width;
  s.h = r->height;
  s.stride = static_cast<int32_t>(stride);
  s.xOff = r->xOffset;
  s.yOff = r->yOffset;
  return s;
}

bool Dim() {
  IMObject* pal = pgp[hPaletteMgr];
  return pal && AsBool(pal->Msg(MSG_PalIsDim, 0));
}

// Halves the alpha and keeps the colour: alpha 255 becomes 127. The 0x7F mask drops the alpha's
// lowest bit, which the shift would otherwise push into the colour.
inline uint32_t Dimmed(uint32_t p) { return ((p >> 1) & 0x7F000000u) | (p & 0xFFFFFFu); }

}  // namespace

// Walks the destination pixels and looks up the nearest source pixel for each, so enlarging leaves
// no holes. OnImage, OnImageCentered and OnImageFit end here with a null src, meaning the whole
// image.
void* CDrawI::OnImageRect(const MSGS_DrawImageRect* a) {
  if (!a) return nullptr;
  Src s = Open(a->image);
  if (!s.ok() || !m_raster.pixels) return nullptr;
  RECT dst = a->dst ? *a->dst : RECT{0, 0, m_raster.width - 1, m_raster.height - 1};
  RECT src = a->src ? *a->src : RECT{0, 0, s.w - 1, s.h - 1};
  // Right and bottom are inclusive, hence the + 1. The sums are widened first because the extent
  // of a large rectangle can overflow 32 bits.
  const int64_t dW = int64_t{dst.right} - dst.left + 1, dH = int64_t{dst.bottom} - dst.top + 1;
  const int64_t sW = int64_t{src.right} - src.left + 1, sH = int64_t{src.bottom} - src.top + 1;
  if (dW <= 0 || dH <= 0 || sW <= 0 || sH <= 0) return nullptr;
  const bool dim = Dim();
  // The loops are cut to the raster, but the mapping below still uses the uncut dst, so an image
  // hanging over an edge keeps its scale and position.
  const int64_t y1 = std::max<int64_t>(dst.top, 0), y2 = std::min<int64_t>(dst.bottom, m_raster.height - 1);
  const int64_t x1 = std::max<int64_t>(dst.left, 0), x2 = std::min<int64_t>(dst.right, m_raster.width - 1);
  for (int64_t y = y1; y <= y2; ++y) {
    // With dH = 4 and sH = 2, rows 0 and 1 read source row 0 and rows 2 and 3 read row 1.
    const int64_t sy = src.top + ((y - dst.top) * sH) / dH;
    // Where src reaches past the image the raster is left as it was; the part inside is not
    // stretched to make up for it.
    if (sy < 0 || sy >= s.h) continue;
    for (int64_t x = x1; x <= x2; ++x) {
      const int64_t sx = src.left + ((x - dst.left) * sW) / dW;
      if (sx < 0 || sx >= s.w) continue;
      uint32_t p = s.At(sx, sy);
      Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), dim ? Dimmed(p) : p);
    }
  }
  return nullptr;
}

void* CDrawI::OnImage(const MSGS_DrawImage* a) {
  if (!a) return nullptr;
  Src s = Open(a->image);
  if (!s.ok()) return nullptr;
  // The image's own offset is taken off, so its pixel (xOff, yOff) lands on the given point.
  const int64_t x = int64_t{a->x} - s.xOff, y = int64_t{a->y} - s.yOff;
  // Must come before the casts below, which would otherwise wrap a far-off position back into
  // view.
  if (x < INT32_MIN || y < INT32_MIN || x + s.w - 1 > INT32_MAX || y + s.h - 1 > INT32_MAX) return nullptr;
  RECT dst{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + s.w - 1),
           static_cast<int32_t>(y + s.h - 1)};
  MSGS_DrawImageRect r{a->image, &dst, nullptr};
  return OnImageRect(&r);
}

void* CDrawI::OnImageCentered(const MSGS_DrawImageIn* a) {
  if (!a || !a->rect) return nullptr;
  Src s = Open(a->image);
  if (!s.ok()) return nullptr;
  const RECT& r = *a->rect;
  // An image wider than the rect sticks out on both sides: a rect of 10 and an image of 15 give
  // (10 - 15) / 2 = -2. The image's offset plays no part here.
  const int64_t x = r.left + (int64_t{r.right} - r.left + 1 - s.w) / 2;
  const int64_t y = r.top + (int64_t{r.bottom} - r.top + 1 - s.h) / 2;
  if (x < INT32_MIN || y < INT32_MIN || x + s.w - 1 > INT32_MAX || y + s.h - 1 > INT32_MAX) return nullptr;
  RECT dst{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + s.w - 1),
           static_cast<int32_t>(y + s.h - 1)};
  MSGS_DrawImageRect q{a->image, &dst, nullptr};
  return OnImageRect(&q);
}

void* CDrawI::OnImageFit(const MSGS_DrawImageIn* a) {
  if (!a || !a->rect) return nullptr;
  Src s = Open(a->image);
  if (!s.ok()) return nullptr;
  const RECT& r = *a->rect;
  // The fill colour and its resolved pixel are changed as a pair and put back right after the
  // fill, so the early returns below leave the caller's fill intact.
  const uint32_t savedFill = m_fill, savedPx = m_fillPx;
  m_fill = 0xFF000000u;
  m_fillPx = Resolve(m_fill);
  FillRect(r.left, r.top, r.right, r.bottom, m_fillPx);
  m_fill = savedFill;
  m_fillPx = savedPx;
  const double rw = double(r.right) - r.left + 1, rh = double(r.bottom) - r.top + 1;
  if (rw <= 0 || rh <= 0) return nullptr;
  // The smaller ratio keeps the whole image in view: 100 x 50 in a 50 x 50 rect gives k = 0.5, a
  // 50 x 25 copy 12 rows down, with the black fill showing above and below.
  const double k = std::min(rw / s.w, rh / s.h);
  const auto dw = static_cast<int64_t>(s.w * k), dh = static_cast<int64_t>(s.h * k);
  if (dw <= 0 || dh <= 0) return nullptr;
  const int64_t x = r.left + (static_cast<int64_t>(rw) - dw) / 2,
                y = r.top + (static_cast<int64_t>(rh) - dh) / 2;
  RECT dst{static_cast<int32_t>(x), static_cast<int32_t>(y),
           static_cast<int32_t>(std::min<int64_t>(x + dw - 1, r.right)),
           static_cast<int32_t>(std::min<int64_t>(y + dh - 1, r.bottom))};
  // The scale of the whole fitted image, even where the rect cuts it.
  RECT full{dst.left, dst.top, static_cast<int32_t>(x + dw - 1), static_cast<int32_t>(y + dh - 1)};
  if (full.right == dst.right && full.bottom == dst.bottom) {
    MSGS_DrawImageRect q{a->image, &dst, nullptr};
    return OnImageRect(&q);
  }
  MSGS_DrawImageRect q{a->image, &full, nullptr};
  // Drawing with dst alone would squeeze the image, so full sets the scale and the clip does the
  // cutting. Keep any return out of the stretch between push and pop.
  m_clip->Msg(MSG_DrawClipPush, 0);
  m_clip->Msg(MSG_DrawClipRect, MpPtr(&dst));
  OnImageRect(&q);
  m_clip->Msg(MSG_DrawClipPop, 0);
  return nullptr;
}

// Tiles start at the rect's left and top and repeat while their start lies before right and
// bottom. The last ones are drawn whole, not cut at the rect.
void* CDrawI::OnImageTiled(const MSGS_DrawImageIn* a) {
  if (!a || !a->rect) return nullptr;
  Src s = Open(a->image);
  if (!s.ok() || !m_raster.pixels) return nullptr;
  const RECT& r = *a->rect;
  // Only the tiles that can reach the raster are drawn; the others would be dropped whole.
  auto first = [](int64_t start, int64_t off, int64_t size) {
    // Skips whole tiles that end before pixel 0 while keeping the pattern's phase: start -25,
    // offset 0 and size 10 give lastPx = -16, two tiles skipped, and a first tile at -5.
    const int64_t lastPx = start - off + size - 1;
    return lastPx >= 0 ? start : start + ((-lastPx + size - 1) / size) * size;
  };
  const int64_t x0 = first(r.left, s.xOff, s.w), y0 = first(r.top, s.yOff, s.h);
  for (int64_t y = y0; y < r.bottom && y - s.yOff < m_raster.height; y += s.h)
    for (int64_t x = x0; x < r.right && x - s.xOff < m_raster.width; x += s.w) {
      MSGS_DrawImage d{a->image, static_cast<int32_t>(x), static_cast<int32_t>(y)};
      OnImage(&d);
    }
  return nullptr;
}

// Finds the span each raster row has inside the rotated rectangle, then turns each pixel of it
// back to find its source pixel. The angle is in radians; a non-finite one would make the casts to
// integers below undefined.
void* CDrawI::OnImageRotated(const MSGS_DrawImageRotated* a) {
  if (!a || a->w <= 0 || a->h <= 0 || !std::isfinite(a->angle)) return nullptr;
  Src s = Open(a->image);
  if (!s.ok() || !m_raster.pixels) return nullptr;
  RECT src = a->src ? *a->src : RECT{0, 0, s.w - 1, s.h - 1};
  // Left and top are clamped first because they are the lower bounds for right and bottom. That
  // keeps sW and sH at least 1, even for a rectangle wholly outside the image.
  src.left = std::clamp(src.left, 0, s.w - 1);
  src.top = std::clamp(src.top, 0, s.h - 1);
  src.right = std::clamp(src.right, src.left, s.w - 1);
  src.bottom = std::clamp(src.bottom, src.top, s.h - 1);
  const int64_t sW = int64_t{src.right} - src.left + 1, sH = int64_t{src.bottom} - src.top + 1;
  const double sn = std::sin(a->angle), cs = std::cos(a->angle);
  const double hw = a->w / 2.0, hh = a->h / 2.0;
  // The corners of the rotated rectangle around (x, y), y downwards.
  double cx[4], cy[4];
  const double ux[4] = {-hw, hw, hw, -hw}, uy[4] = {-hh, -hh, hh, hh};
  for (int k = 0; k < 4; ++k) {
    double px = ux[k], py = uy[k];
    SinCosRotate(sn, cs, &px, &py);
    cx[k] = a->x + px;
    cy[k] = a->y + py;
  }
  const double top = std::min({cy[0], cy[1], cy[2], cy[3]}), bot = std::max({cy[0], cy[1], cy[2], cy[3]});
  const int64_t y1 = std::max<int64_t>(static_cast<int64_t>(std::ceil(top)), 0);
  const int64_t y2 = std::min<int64_t>(static_cast<int64_t>(std::floor(bot)), m_raster.height - 1);
  const bool dim = Dim();
  for (int64_t y = y1; y <= y2; ++y) {
    // The bounds start crossed, so a row that meets no edge is skipped by the lo > hi test.
    double lo = INFINITY, hi = -INFINITY;
    for (int k = 0; k < 4; ++k) {
      const int n = (k + 1) & 3;
      const double ya = cy[k], yb = cy[n];
      if ((y < std::min(ya, yb)) || (y > std::max(ya, yb))) continue;
      // A level edge has no single crossing and would divide by zero, so both its ends count.
      const double xr = ya == yb ? std::min(cx[k], cx[n]) : cx[k] + (y - ya) * (cx[n] - cx[k]) / (yb - ya);
      const double xr2 = ya == yb ? std::max(cx[k], cx[n]) : xr;
      lo = std::min(lo, xr);
      hi = std::max(hi, xr2);
    }
    if (lo > hi) continue;
    const int64_t x1 = std::max<int64_t>(static_cast<int64_t>(std::ceil(lo)), 0);
    const int64_t x2 = std::min<int64_t>(static_cast<int64_t>(std::floor(hi)), m_raster.width - 1);
    for (int64_t x = x1; x <= x2; ++x) {
      double u = x - a->x, v = y - a->y;
      // The negated sine undoes the turn given to the corners.
      SinCosRotate(-sn, cs, &u, &v);
      // With w = 100 and sW = 50, u = -50 reads column 0 and u = 0 column 25, but u = 50 gives 50,
      // one too far, which the clamp brings back to 49.
      int64_t sx = static_cast<int64_t>((u + hw) * sW / a->w),
              sy = static_cast<int64_t>((v + hh) * sH / a->h);
      sx = std::clamp<int64_t>(sx, 0, sW - 1);
      sy = std::clamp<int64_t>(sy, 0, sH - 1);
      uint32_t p = s.At(src.left + sx, src.top + sy);
      Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), dim ? Dimmed(p) : p);
    }
  }
  return nullptr;
}

// Fits the image without scaling by repeating or dropping its middle, so the borders keep their
// size. Plot applies the current m_mode and m_useMask, which OnMask2 and OnStockGlyph set around
// the call.
void* CDrawI::OnMask(const MSGS_DrawImageIn* a) {
  if (!a || !a->rect) return nullptr;
  Src s = Open(a->image);
  if (!s.ok() || !m_raster.pixels) return nullptr;
  const RECT& r = *a->rect;
  const int64_t RW = int64_t{r.right} - r.left + 1, RH = int64_t{r.bottom} - r.top + 1;
  if (RW <= 0 || RH <= 0) return nullptr;
  // The middle column (row) stands in for what the rect adds, or what it leaves out goes from the middle.
  auto map = [](int64_t j, int64_t R, int64_t I) {
    // For I = 8 and R = 12, j = 0 to 3 read 0 to 3, j = 4 to 7 repeat 4, and j = 8 to 11 read 4 to
    // 7.
    if (R >= I) {
      const int64_t m = I / 2;
      return j < m ? j : (j < m + (R - I) ? m : j - (R - I));
    }
    // For I = 8 and R = 4 the columns read are 0, 1, 6 and 7.
    return j < R / 2 ? j : I - (R - j);
  };
  // Steps i and j count from the rect's corner, so a top of -3 starts at i = 3; i1 and j1 are
  // exclusive.
  const int64_t i0 = std::max<int64_t>(0, -int64_t{r.top}),
                i1 = std::min<int64_t>(RH, m_raster.height - int64_t{r.top});
  const int64_t j0 = std::max<int64_t>(0, -int64_t{r.left}),
                j1 = std::min<int64_t>(RW, m_raster.width - int64_t{r.left});
  for (int64_t i = i0; i < i1; ++i) {
    const int64_t sy = map(i, RH, s.h);
    for (int64_t j = j0; j < j1; ++j)
      Plot(static_cast<int32_t>(r.left + j), static_cast<int32_t>(r.top + i), s.At(map(j, RW, s.w), sy));
  }
  return nullptr;
}

void* CDrawI::OnMask2(const MSGS_DrawMask2* a) {
  if (!a || !a->image) return nullptr;
  m_maskA = Resolve(a->a);
  m_maskB = Resolve(a->b);
  m_useMask = 1;
  const int32_t saved = m_mode;
  // Reveal mode is kept; any other mode gives way to OVER for this one mask. The mode and
  // m_useMask are reset below so that later drawing is not masked.
  if (m_mode != DRAW_MODE_REVEAL) m_mode = DRAW_MODE_OVER;
  MSGS_DrawImageIn m{a->image, a->rect};
  OnMask(&m);
  m_mode = saved;
  m_useMask = 0;
  return nullptr;
}

void* CDrawI::OnStockGlyph(const RECT* rect, uint32_t ca, uint32_t cb, int32_t kind, int32_t size,
                           int32_t how) {
  // A size out of range falls back to the first id of its group: kind 5 with size 3 gives 63, with
  // size 9 it gives 61. Kinds 0 to 3 ignore the size.
  uint32_t id;
  if (kind == -10)
    id = size >= 1 && size <= 6 ? 70 + uint32_t(size) : 71;
  else if (kind >= 0 && kind <= 3)
    id = 68;
  else if (kind >= 4 && kind <= 6)
    id = size >= 1 && size <= 4 ? 60 + uint32_t(size) : 61;
  else
    id = size >= 1 && size <= 6 ? 50 + uint32_t(size) : 51;
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  auto* img = rsc ? static_cast<IImage*>(rsc->RscGetObject(id)) : nullptr;
  if (!img || !rect) return nullptr;
  // The colours ca and cb take effect just here; the other two ways draw through m_mode alone or
  // with m_useMask.
  if (how == 0) {
    MSGS_DrawMask2 m{img, rect, ca, cb};
    return OnMask2(&m);
  }
  const int32_t saved = m_mode;
  MSGS_DrawImageIn m{img, rect};
  if (how == 1) {
    m_mode = DRAW_MODE_MASK;
    m_useMask = 1;
    OnMask(&m);
    m_useMask = 0;
  } else {
    m_mode = DRAW_MODE_REVEAL;
    OnMask(&m);
  }
  m_mode = saved;
  return nullptr;
}

void* CDrawI::OnReplaceColor(const MSGS_DrawReplaceColor* a) {
  if (!a || !m_raster.pixels) return nullptr;
  const uint32_t from = Resolve(a->from), to = Resolve(a->to);
  // Compares all 32 bits, so a pixel of the same colour but another alpha stays. The raster is
  // written directly, bypassing Plot and with it the drawing mode.
  for (int32_t i = 0; i < m_pixelCount; ++i)
    if (m_raster.pixels[i] == from) m_raster.pixels[i] = to;
  return nullptr;
}

void* CDrawI::OnTintAll(uint32_t colour) {
  if (!m_raster.pixels) return nullptr;
  const uint32_t rgb = Resolve(colour) & 0xFFFFFFu;
  // Each pixel keeps its own alpha; the alpha of the given colour is dropped.
  for (int32_t i = 0; i < m_pixelCount; ++i) m_raster.pixels[i] = (m_raster.pixels[i] & 0xFF000000u) | rgb;
  return nullptr;
}
