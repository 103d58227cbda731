/*
 * Keeps 32-bit images in memory and brings them to the screen. Each image holds two device
 * records: m_ownerDev says which window and rectangle it lands in, while m_dev describes the image
 * itself. Messages enter through Msg; OnResize makes the pixels that the other handlers work on,
 * and OnPaintRect presents them at once or, while paints are held, gathers one damage rectangle
 * that PresentDamage shows later. The factories at the end build images by size, by device, from
 * another image or from the screen, and hand the new object to the caller.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw/ImageMImpl.h"
#include "draw/PaintQueueImpl.h"
#include "tarnw/Draw.h"
#include "tarnw/Present.h"

namespace {

// Width and height of an inclusive rectangle, 0 when empty or too large.
bool RectSize(const RECT& r, uint32_t* w, uint32_t* h) {
  int64_t dw = int64_t{r.right} - r.left + 1, dh = int64_t{r.bottom} - r.top + 1;
  if (dw <= 0 || dh <= 0 || uint64_t(dw) * uint64_t(dh) > IMG_MAX_PIXELS) return false;
  *w = static_cast<uint32_t>(dw);
  *h = static_cast<uint32_t>(dh);
  return true;
}

}  // namespace

// The paint queue was given this pointer, so a queued image must leave it before its memory goes.
CImageM::~CImageM() {
  if (m_queued) draw::DropPaint(this);
  FreePixels();
}

// Makes the image without pixels; OnResize has to follow. The image's own record starts as a copy
// of the owner's, then names the image as owner and drops the window and dc, which belong to the
// destination.
CImageM* CImageM::Create(const DEVICE* dev) {
  auto* img = new (std::nothrow) CImageM;
  if (!img) return nullptr;
  if (dev) img->m_ownerDev = *dev;
  img->m_dev = img->m_ownerDev;
  img->m_dev.owner = img;
  img->m_dev.window = 0;
  img->m_dev.dc = 0;
  return img;
}

// The size is set once, and rc replaces only the rectangle the image lands in. Rectangles are
// inclusive, so 100 by 50 becomes {0, 0, 99, 49}.
CImageM* CImageM::CreateFixed(uint32_t width, uint32_t height, const DEVICE* dev, const RECT* rc) {
  // The product is taken in 64 bits so that it cannot wrap before it meets the limit.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      uint64_t{width} * height > IMG_MAX_PIXELS)
    return nullptr;
  CImageM* img = Create(dev);
  if (!img) return nullptr;
  if (rc) img->m_ownerDev.rect = *rc;
  img->m_dev.rect = {0, 0, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1};
  img->m_fixed = 1;
  img->OnResize(nullptr);
  if (!img->m_raster.pixels) {
    img->Release();
    return nullptr;
  }
  return img;
}

// Empties the raster but carries its flag over, so a resize does not lose it. With pixels already
// null it only resets the fields, which OnResize uses.
void CImageM::FreePixels() {
  std::free(m_raster.pixels);
  uint8_t flag = m_raster.flag;
  m_raster = {};
  m_raster.flag = flag;
  m_dev.dc = 0;
}

void* CImageM::Msg(MSGDISPATCH) {
  switch (idMsg) {
    // Answered here with null so that the copy messages do not reach ImgCommonMsg.
    case MSG_ObjCopy:
    case MSG_ImgCopy:
      return nullptr;
    case MSG_ImgGetRaster:
      return &m_raster;
    case MSG_ImgResize:
      return OnResize(MPARMPTR(const RECT*));
    case MSG_ImgPaintRect:
      return OnPaintRect(MPARMPTR(const RECT*), false);
    case MSG_ImgSetDraw:
      return OnSetDraw(MPARMPTR(IDraw*));
    case MSG_ImgLockPaint:
      // The lock is a count: nested locks need as many unlocks before MSG_ImgPaintRect paints
      // again. MSG_ImgPaint ignores it.
      ++m_lock;
      return nullptr;
    case MSG_ImgUnlockPaint:
      --m_lock;
      return nullptr;
    case MSG_ImgFlatten:
      return OnFlatten(static_cast<uint32_t>(mp));
    case MSG_ImgClear:
      return OnClear();
    case MSG_ImgPaint:
      return OnPaintRect(nullptr, true);
    case MSG_ImgGetDevice:
      return &m_dev;
    case MSG_ImgGetInfo:
      return &m_ownerDev;
    case MSG_ImgGetDC:
      return reinterpret_cast<void*>(m_dev.dc);
    case MSG_ImgSetLayered:
      return OnSetLayered(MPARMBOOL);
    case MSG_ImgGetBitmap:
      return m_raster.pixels;
    case MSG_WinSetDimmed:
      m_dimmed = MPARMINT == 2 ? 1 : 0;
      return nullptr;
  }
  return ImgCommonMsg(this, idMsg, mp);
}

// The draw object hears of the detaching before the pixels change and of the new size only once
// they are in place. On failure it gets no second message, the raster stays empty and the result
// is false.
void* CImageM::OnResize(const RECT* r) {
  if (m_draw) m_draw->Msg(MSG_ImgDetached, 0);
  // A window is sized several times over while it opens, mostly to the size
  // it has: the pixels of that size are kept and cleared rather than handed
  // back and taken again (each a fresh mapping of the system at these sizes).
  uint32_t* keep = m_raster.pixels;
  const size_t had = keep ? size_t(m_raster.width) * size_t(m_raster.height) : 0;
  // The block now belongs to keep alone, so FreePixels clears the fields without freeing it. Its
  // pixel count had to be taken earlier, as the width and height are reset here.
  m_raster.pixels = nullptr;
  FreePixels();
  // A fixed image ignores the rectangle, and a null one remakes the pixels at the current size.
  if (!m_fixed && r) {
    m_ownerDev.rect = *r;
    m_dev.rect = *r;
  }
  uint32_t w = 0, h = 0;
  // Stays set on every early return below and is cleared only when the pixels exist.
  m_noDC = 1;
  if (!RectSize(m_dev.rect, &w, &h)) {
    std::free(keep);
    return RtnBool(false);
  }
  size_t count = size_t{w} * h;
  // Zeroed, as a fresh section of the system would be.
  uint32_t* px = nullptr;
  // Only the number of pixels counts, not the shape: a 200 by 100 block also serves 100 by 200.
  if (keep && had == count) {
    px = keep;
    std::memset(px, 0, count * 4);
  } else {
    std::free(keep);
    px = static_cast<uint32_t*>(std::calloc(count, 4));
  }
  if (!px) return RtnBool(false);
  m_raster.pixels = px;
  // One past the last pixel, the bound of the loops over the whole raster; right and bottom, by
  // contrast, are inclusive.
  m_raster.end = px + count;
  m_raster.byteSize = static_cast<int32_t>(count * 4);
  m_raster.rowBytes = static_cast<int32_t>(w * 4);
  m_raster.bytesPerPixel = 4;
  m_raster.width = static_cast<int32_t>(w);
  m_raster.height = static_cast<int32_t>(h);
  m_raster.right = m_raster.width - 1;
  m_raster.bottom = m_raster.height - 1;
  // The image's own address serves as a nonzero dc for as long as it has pixels.
  m_dev.dc = reinterpret_cast<uintptr_t>(this);
  m_noDC = 0;
  if (m_draw) m_draw->Msg(MSG_ImgResize, MpPtr(r));
  return RtnBool(true);
}

// A null rectangle means the whole image. The owner gets MSG_WinPrePaint before the pixels are
// looked at, so the checks and the present see the state it leaves behind.
void* CImageM::OnPaintRect(const RECT* r, bool ignoreLock) {
  if (m_lock > 0 && !ignoreLock) return nullptr;
  if (m_ownerDev.owner) m_ownerDev.owner->Msg(MSG_WinPrePaint, 0);
  IPresent* present = GetPresent();
  if (!present || !m_raster.pixels) return nullptr;
  // A fixed image lands its cut at the owner's corner, whatever the cut: only
  // its whole paint maps the raster to the screen by one offset, which a
  // held paint needs.
  if (draw::PaintsHeld() && (!m_fixed || !r)) {
    // A layered image keeps this full cut because it is always presented whole; others need a
    // window and a cut that meets the raster, or nothing is queued.
    RECT cut{0, 0, m_raster.right, m_raster.bottom};
    int32_t dx = 0, dy = 0;
    if (!m_layered && (!m_ownerDev.window || !MapToScreen(r ? *r : m_dev.rect, &cut, &dx, &dy)))
      return nullptr;
    // The image enters the queue once; later paints only widen the damage to the box around both.
    // {0, 0, 9, 9} and {20, 20, 29, 29} give {0, 0, 29, 29}.
    if (!m_queued) {
      m_damage = cut;
      m_queued = 1;
      draw::QueuePaint(this);
    } else {
      m_damage = {std::min(m_damage.left, cut.left), std::min(m_damage.top, cut.top),
                  std::max(m_damage.right, cut.right), std::max(m_damage.bottom, cut.bottom)};
    }
    return nullptr;
  }
  uintptr_t window = m_ownerDev.window;
  if (m_layered) {
    present->PresentLayered(window, &m_raster, m_dimmed ? 180 : 255);
    return nullptr;
  }
  if (!window) return nullptr;
  RECT cut{};
  int32_t dx = 0, dy = 0;
  const bool any = MapToScreen(r ? *r : m_dev.rect, &cut, &dx, &dy);
  // Clears the whole buffer, not only the cut, and does so even when the cut is empty.
  ClearAlpha();
  if (any) present->PresentRect(window, &m_raster, &cut, dx, dy);
  return nullptr;
}

// Turns a rectangle into an inclusive cut in raster coordinates and the screen point of its top
// left corner. The outputs are written only when the result is true.
bool CImageM::MapToScreen(const RECT& src, RECT* cut, int32_t* dx, int32_t* dy) const {
  const RECT& own = m_dev.rect;
  // Images that follow their record keep owner coordinates; the pixels start at own's corner.
  int32_t ox = m_fixed ? 0 : own.left, oy = m_fixed ? 0 : own.top;
  int64_t sx1 = int64_t{src.left} - ox, sy1 = int64_t{src.top} - oy;
  int64_t sx2 = int64_t{src.right} - ox, sy2 = int64_t{src.bottom} - oy;
  int64_t x = int64_t{m_ownerDev.rect.left} + (m_fixed ? 0 : sx1);
  int64_t y = int64_t{m_ownerDev.rect.top} + (m_fixed ? 0 : sy1);
  // What is cut off on the left or top moves the target by the same amount. With both records'
  // left at 100 and a source left of 90, sx1 is -10 and x is 90; the cut makes them 0 and 100.
  if (sx1 < 0) x -= sx1, sx1 = 0;
  if (sy1 < 0) y -= sy1, sy1 = 0;
  if (sx2 > m_raster.right) sx2 = m_raster.right;
  if (sy2 > m_raster.bottom) sy2 = m_raster.bottom;
  if (sx1 > sx2 || sy1 > sy2) return false;
  *cut = {static_cast<int32_t>(sx1), static_cast<int32_t>(sy1), static_cast<int32_t>(sx2),
          static_cast<int32_t>(sy2)};
  *dx = static_cast<int32_t>(x);
  *dy = static_cast<int32_t>(y);
  return true;
}

void CImageM::ClearAlpha() {
  // The screen's copy ignores alpha; the buffer's alpha bytes are cleared as the system's copy leaves them.
  for (uint32_t* p = m_raster.pixels; p < m_raster.end; ++p) *p &= 0x00FFFFFF;
}

void CImageM::PresentDamage() {
  if (!m_queued) return;
  // Cleared before any exit, so a later held paint can queue the image again even if this one
  // shows nothing.
  m_queued = 0;
  IPresent* present = GetPresent();
  if (!present || !m_raster.pixels) return;
  if (m_layered) {
    present->PresentLayered(m_ownerDev.window, &m_raster, m_dimmed ? 180 : 255);
    return;
  }
  if (!m_ownerDev.window) return;
  // The pixels may have been made again at another size since the damage was taken.
  const RECT cut{std::max(m_damage.left, 0), std::max(m_damage.top, 0),
                 std::min(m_damage.right, m_raster.right), std::min(m_damage.bottom, m_raster.bottom)};
  ClearAlpha();
  if (cut.left > cut.right || cut.top > cut.bottom) return;
  // Every held cut lands at the owner's corner plus its own offset in the raster.
  present->PresentRect(m_ownerDev.window, &m_raster, &cut, m_ownerDev.rect.left + cut.left,
                       m_ownerDev.rect.top + cut.top);
}

// Only swaps the pointers: no reference is taken or released here, and the old object goes back to
// the caller.
void* CImageM::OnSetDraw(IDraw* d) {
  IDraw* old = m_draw;
  m_draw = d;
  return old;
}

void* CImageM::OnFlatten(uint32_t colour) {
  // Copying first yields a target raster of the same size and leaves this image's pixels
  // untouched. An image without pixels gives null.
  IBkImage* out = MakeBkImage(this);
  if (!out) return nullptr;
  ImgFlattenPixels(&m_raster, out->ImgGetRaster(), colour);
  return out;
}

void* CImageM::OnClear() {
  if (m_raster.pixels) std::memset(m_raster.pixels, 0, static_cast<size_t>(m_raster.byteSize));
  return nullptr;
}

void* CImageM::OnSetLayered(bool on) {
  m_layered = on ? 1 : 0;
  // With the flag set, a copy made by MakeBkImage keeps the alpha bytes instead of forcing them to
  // 255.
  if (on) m_raster.flag = 1;
  return RtnBool(true);
}

// ---------------------------------------------------------------------------
// Factories

IBkImage* MakeBkImage(const DEVICE* dev) {
  CImageM* img = CImageM::Create(dev);
  if (!img) return nullptr;
  // The result is not checked: an empty device rectangle gives an image without pixels, which a
  // later resize can still supply.
  img->ImgResize(nullptr);
  return img;
}

IBkImage* MakeBkImage(uint32_t width, uint32_t height, const DEVICE* dev, const RECT* rc) {
  CImageM* img = CImageM::CreateFixed(width, height, dev, rc);
  if (!img) return nullptr;
  IMGRASTER& r = img->Raster();
  // New pixels are zero and so fully transparent; this makes them opaque black.
  for (uint32_t* p = r.pixels; p < r.end; ++p) *p = 0xFF000000u;
  return img;
}

// The size comes from the source's raster, the destination from its owner record.
IBkImage* MakeBkImage(IBkImage* source) {
  if (!source) return nullptr;
  IMGRASTER* sr = source->ImgGetRaster();
  DEVICE* sdev = source->ImgGetInfo();
  if (!sr || !sr->pixels || sr->width <= 0 || sr->height <= 0) return nullptr;
  CImageM* img = CImageM::CreateFixed(static_cast<uint32_t>(sr->width), static_cast<uint32_t>(sr->height),
                                      sdev, sdev ? &sdev->rect : nullptr);
  if (!img) return nullptr;
  IMGRASTER& r = img->Raster();
  // One block copy relies on the source rows being packed at four bytes a pixel, as OnResize lays
  // them out.
  std::memcpy(r.pixels, sr->pixels, static_cast<size_t>(r.byteSize));
  r.flag = sr->flag;
  // Without the flag the alpha bytes carry no meaning and may be zero after a paint, so the copy
  // is made opaque.
  if (!sr->flag)
    for (uint32_t* p = r.pixels; p < r.end; ++p) *p |= 0xFF000000u;
  return img;
}

// The image is not fixed, so it can be resized later. The area limit is left to OnResize, whose
// failure shows as missing pixels, and dcOut is written only on success.
IBkImage* MakeMemDrawImage(uint32_t width, uint32_t height, uintptr_t* dcOut) {
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  DEVICE dev{};
  dev.rect = {0, 0, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1};
  dev.dpiX = dev.dpiY = 96;
  dev.kind = DEVICE_MEMORY;
  CImageM* img = CImageM::Create(&dev);
  if (!img) return nullptr;
  img->ImgResize(&dev.rect);
  if (!img->Raster().pixels) {
    img->Release();
    return nullptr;
  }
  if (dcOut) *dcOut = img->ImgGetDevice()->dc;
  return img;
}

IBkImage* MakeScreenCapture() {
  // The capture shows our own windows as they are drawn now.
  draw::FlushPaints();
  IPresent* present = GetPresent();
  int32_t w = 0, h = 0;
  if (!present || !present->ScreenSize(&w, &h) || w <= 0 || h <= 0) return nullptr;
  DEVICE dev{};
  dev.rect = {0, 0, w - 1, h - 1};
  dev.dpiX = dev.dpiY = 96;
  dev.kind = DEVICE_SCREEN;
  CImageM* img = CImageM::Create(&dev);
  if (!img) return nullptr;
  img->ImgResize(&dev.rect);
  IMGRASTER& r = img->Raster();
  if (!r.pixels || !present->CaptureScreen(&r)) {
    img->Release();
    return nullptr;
  }
  // Makes the capture opaque whatever alpha the screen copy left.
  for (uint32_t* p = r.pixels; p < r.end; ++p) *p |= 0xFF000000u;
  return img;
}
