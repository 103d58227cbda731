/*
 * Shows 32-bit rasters through the platform and copies its screen capture back into one. Raster
 * rows are stored bottom-up, while rectangles count from the top, so PresentRect and CaptureScreen
 * convert row numbers. Each method that takes a raster checks it with UsableRaster before touching
 * its pixels.
 */
#include "tarnw/PlatformPresent.h"

#include <algorithm>
#include <cstring>

namespace {

// A raster whose stated size its rows really hold.
bool UsableRaster(const IMGRASTER* r) {
  if (!r || !r->pixels || r->bytesPerPixel != 4 || r->width <= 0 || r->height <= 0) return false;
  // Dividing the row size avoids an overflow in width * 4, and also turns away negative row sizes.
  if (r->rowBytes / 4 < r->width) return false;
  return static_cast<int64_t>(r->rowBytes) * r->height <= r->byteSize;
}

wplat::Pixels WholeRaster(const IMGRASTER* r) {
  return wplat::Pixels{reinterpret_cast<const uint8_t*>(r->pixels), r->width, r->height, r->rowBytes};
}

}  // namespace

bool CPlatformPresent::PresentRect(uintptr_t window, const IMGRASTER* raster, const RECT* src, int32_t x,
                                   int32_t y) {
  if (!UsableRaster(raster)) return false;
  // Edges are inclusive: a raster of 100 by 50 gives 0, 0, 99, 49.
  RECT s = src ? *src : RECT{0, 0, raster->width - 1, raster->height - 1};
  // Parts of src outside the raster are not there to copy.
  if (s.left < 0) {
    // The target moves by the part cut off: a left of -3 shifts x by 3.
    x -= s.left;
    s.left = 0;
  }
  if (s.top < 0) {
    y -= s.top;
    s.top = 0;
  }
  s.right = std::min(s.right, raster->width - 1);
  s.bottom = std::min(s.bottom, raster->height - 1);
  // Nothing left to copy counts as success.
  if (s.right < s.left || s.bottom < s.top) return true;
  // Rows run bottom-up: the block starts at the memory row of src's bottom.
  const uint8_t* base = reinterpret_cast<const uint8_t*>(raster->pixels);
  wplat::Pixels block;
  // With height 10 and bottom 3, the block starts at memory row 6.
  block.bits = base + static_cast<size_t>(raster->height - 1 - s.bottom) * raster->rowBytes +
               4 * static_cast<size_t>(s.left);
  block.width = s.right - s.left + 1;
  block.height = s.bottom - s.top + 1;
  block.rowBytes = raster->rowBytes;
  return m_platform->Present(window, block, x, y);
}

bool CPlatformPresent::PresentLayered(uintptr_t window, const IMGRASTER* raster, uint8_t alpha) {
  if (!UsableRaster(raster)) return false;
  if (!m_platform->SetOpacity(window, alpha)) return false;
  return m_platform->Present(window, WholeRaster(raster), 0, 0);
}

bool CPlatformPresent::ScreenSize(int32_t* width, int32_t* height) {
  wplat::Monitor mons[64];
  const int32_t n = m_platform->Monitors(mons, 64);
  if (n <= 0) return false;
  // Grows to the box around all monitors, whose left or top may be negative.
  wplat::Rect all = mons[0].area;
  for (int32_t i = 1; i < n; ++i) {
    all.left = std::min(all.left, mons[i].area.left);
    all.top = std::min(all.top, mons[i].area.top);
    all.right = std::max(all.right, mons[i].area.right);
    all.bottom = std::max(all.bottom, mons[i].area.bottom);
  }
  *width = all.Width();
  *height = all.Height();
  return true;
}

bool CPlatformPresent::CaptureScreen(IMGRASTER* into) {
  if (!UsableRaster(into)) return false;
  std::vector<uint32_t> screen;
  int32_t w = 0, h = 0;
  if (!m_platform->CaptureScreen(&screen, &w, &h)) return false;
  // The capture is never scaled or cropped, so sizes must match exactly.
  if (w != into->width || h != into->height) return false;
  uint8_t* base = reinterpret_cast<uint8_t*>(into->pixels);
  for (int32_t y = 0; y < h; ++y) {
    // Captured rows run top-down, so row 0 goes to the last memory row; padding stays untouched.
    std::memcpy(base + static_cast<size_t>(h - 1 - y) * into->rowBytes, &screen[static_cast<size_t>(y) * w],
                4 * static_cast<size_t>(w));
  }
  return true;
}
