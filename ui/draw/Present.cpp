/*
 * Keeps the current presenter pointer and implements a presenter that draws into memory. Each
 * window has a pixel surface, stored top row first, which PresentRect fills from rasters stored
 * bottom row first. PresentLayered goes through PresentRect and then marks the surface.
 * CaptureScreen copies the other way, into a raster, from the screen image given to SetScreen.
 */
#include "tarnw/Present.h"

#include <algorithm>

namespace {
IPresent* g_present = nullptr;  // set once by the platform layer on the UI thread
}  // namespace

void SetPresent(IPresent* present) { g_present = present; }
IPresent* GetPresent() { return g_present; }

CMemPresent::Surface& CMemPresent::Grow(uintptr_t window, int32_t width, int32_t height) {
  Surface& s = m_windows[window];
  // Neither side ever shrinks: a 100 by 50 surface asked for 80 by 60 becomes 100 by 60. Rows are
  // copied one by one because the row length may change; new pixels are zero.
  if (width > s.width || height > s.height) {
    int32_t nw = std::max(width, s.width), nh = std::max(height, s.height);
    std::vector<uint32_t> px(size_t(nw) * size_t(nh), 0);
    for (int32_t y = 0; y < s.height; ++y)
      std::copy_n(s.pixels.begin() + ptrdiff_t(y) * s.width, s.width, px.begin() + ptrdiff_t(y) * nw);
    s.pixels.swap(px);
    s.width = nw;
    s.height = nh;
  }
  return s;
}

bool CMemPresent::PresentRect(uintptr_t window, const IMGRASTER* raster, const RECT* src, int32_t x,
                              int32_t y) {
  if (!raster || !raster->pixels || !src || x < 0 || y < 0) return false;
  if (src->left < 0 || src->top < 0 || src->right >= raster->width || src->bottom >= raster->height ||
      src->left > src->right || src->top > src->bottom)
    return false;
  // Right and bottom are inclusive, so 10 to 19 is 10 pixels wide.
  int32_t w = src->right - src->left + 1, h = src->bottom - src->top + 1;
  Surface& s = Grow(window, x + w, y + h);
  for (int32_t j = 0; j < h; ++j) {
    // The top row is the last one in the raster: with height 100, top 0 and j 0 this reads row 99.
    const uint32_t* row =
        raster->pixels + size_t(raster->height - 1 - (src->top + j)) * size_t(raster->width);
    std::copy_n(row + src->left, w, s.pixels.begin() + ptrdiff_t(y + j) * s.width + x);
  }
  s.layered = false;
  ++s.presents;
  return true;
}

bool CMemPresent::PresentLayered(uintptr_t window, const IMGRASTER* raster, uint8_t alpha) {
  if (!raster || !raster->pixels) return false;
  RECT all{0, 0, raster->width - 1, raster->height - 1};
  if (!PresentRect(window, raster, &all, 0, 0)) return false;
  Surface& s = m_windows[window];
  // Set after PresentRect, which clears the flag.
  s.layered = true;
  s.alpha = alpha;
  return true;
}

bool CMemPresent::ScreenSize(int32_t* width, int32_t* height) {
  if (m_screenW <= 0 || m_screenH <= 0) return false;
  *width = m_screenW;
  *height = m_screenH;
  return true;
}

bool CMemPresent::CaptureScreen(IMGRASTER* into) {
  if (!into || !into->pixels || into->width != m_screenW || into->height != m_screenH) return false;
  for (int32_t y = 0; y < m_screenH; ++y)
    std::copy_n(m_screen.begin() + ptrdiff_t(y) * m_screenW, m_screenW,
                into->pixels + size_t(m_screenH - 1 - y) * size_t(m_screenW));
  return true;
}

void CMemPresent::SetScreen(int32_t width, int32_t height, std::vector<uint32_t> pixels) {
  // A size that does not match the pixel count leaves no screen at all, and ScreenSize then
  // returns false.
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) {
    m_screenW = m_screenH = 0;
    m_screen.clear();
    return;
  }
  m_screenW = width;
  m_screenH = height;
  m_screen = std::move(pixels);
}

const CMemPresent::Surface* CMemPresent::Window(uintptr_t window) const {
  // Unlike the [] in Grow, find adds no surface for an unknown window.
  auto it = m_windows.find(window);
  return it == m_windows.end() ? nullptr : &it->second;
}
