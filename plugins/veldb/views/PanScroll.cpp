#include "views/PanScroll.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "tarnc/GMatrix.h"

namespace veldb {

namespace {

// Device row y of a raster whose rows run bottom-up in memory.
uint32_t* RasterRow(const IMGRASTER& r, int32_t y) {
  return r.pixels + static_cast<ptrdiff_t>(r.height - 1 - y) * (r.rowBytes / 4);
}

bool AreaFits(const IMGRASTER& r, const RECT& a) {
  return r.pixels && r.bytesPerPixel == 4 && r.rowBytes >= r.width * 4 && a.left >= 0 && a.top >= 0 &&
         a.left <= a.right && a.top <= a.bottom && a.right < r.width && a.bottom < r.height;
}

size_t AreaWidth(const RECT& a) { return static_cast<size_t>(a.right - a.left + 1); }

}  // namespace

void CPanScroll::ToDevice(const Frame& f, const GPOINT3D& p, double* x, double* y) {
  GPOINT3D v = p;
  TFormP3(&f.w2v, &v);
  // The device mapping of the renderer, before it truncates.
  *x = (v.x / f.info.winWidth + 0.5) * f.info.devWidth + f.info.x0 + 0.5;
  *y = (1.0 - (v.y / f.info.winHeight + 0.5)) * f.info.devHeight + f.info.y0 + 0.5;
}

bool CPanScroll::SameRaster(const IMGRASTER& r) const {
  return r.pixels == m_pixels && r.width == m_width && r.height == m_height && r.rowBytes == m_rowBytes;
}

void CPanScroll::Keep(const Frame& f, const IMGRASTER& r) {
  m_kept = false;
  if (!AreaFits(r, f.area)) return;
  m_frame = f;
  m_pixels = r.pixels;
  m_width = r.width;
  m_height = r.height;
  m_rowBytes = r.rowBytes;
  const size_t w = AreaWidth(f.area);
  m_picture.resize(w * static_cast<size_t>(f.area.bottom - f.area.top + 1));
  uint32_t* out = m_picture.data();
  for (int32_t y = f.area.top; y <= f.area.bottom; ++y, out += w)
    std::memcpy(out, RasterRow(r, y) + f.area.left, w * 4);
  m_kept = true;
}

bool CPanScroll::RasterHoldsPicture(const IMGRASTER& r) const {
  const RECT& a = m_frame.area;
  const size_t w = AreaWidth(a);
  const uint32_t* kept = m_picture.data();
  for (int32_t y = a.top; y <= a.bottom; ++y, kept += w) {
    const uint32_t* now = RasterRow(r, y) + a.left;
    if (std::memcmp(kept, now, w * 4) == 0) continue;
    // Presenting clears the alpha bytes of the whole back buffer.
    for (size_t i = 0; i < w; ++i)
      if (now[i] != kept[i] && now[i] != (kept[i] & 0x00FFFFFFu)) return false;
  }
  return true;
}

bool CPanScroll::Offset(const Frame& now, const IMGRASTER& r, POINT* by) const {
  const Frame& was = m_frame;
  if (!m_kept || now.gp != was.gp || now.device != was.device || now.changes != was.changes ||
      std::memcmp(&now.area, &was.area, sizeof(RECT)) != 0 || !SameRaster(r) || !AreaFits(r, now.area))
    return false;
  // Everything of the view record but its centre (and the applied flag).
  constexpr size_t kAfterCentre = offsetof(GVIEW, width), kUpToValid = offsetof(GVIEW, valid);
  const auto* n = reinterpret_cast<const unsigned char*>(&now.view);
  const auto* k = reinterpret_cast<const unsigned char*>(&was.view);
  if (std::memcmp(n + kAfterCentre, k + kAfterCentre, kUpToValid - kAfterCentre) != 0) return false;
  // The window, the device and the axes; the centre is what moved.
  if (std::memcmp(&now.info, &was.info, offsetof(GPVIEWINFO, centre)) != 0) return false;
  // The same turn and no perspective: the matrices differ in their
  // translation alone.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if ((i < 3 || j == 3) && std::memcmp(&now.w2v.m[i][j], &was.w2v.m[i][j], sizeof(double)) != 0)
        return false;
  if (now.w2v.m[0][3] != 0.0 || now.w2v.m[1][3] != 0.0 || now.w2v.m[2][3] != 0.0 || now.w2v.m[3][3] != 1.0)
    return false;
  // Three probes, the kept centre and a window's width and height from it:
  // each must move by the same whole pixels.
  const GPOINT3D c = was.info.centre, X = was.info.xAxis, Y = was.info.yAxis;
  const double W = was.info.winWidth, H = was.info.winHeight;
  const GPOINT3D probes[3] = {
      c, {c.x + X.x * W, c.y + X.y * W, c.z + X.z * W}, {c.x + Y.x * H, c.y + Y.y * H, c.z + Y.z * H}};
  double sx = 0, sy = 0;
  for (int i = 0; i < 3; ++i) {
    double x0, y0, x1, y1;
    ToDevice(was, probes[i], &x0, &y0);
    ToDevice(now, probes[i], &x1, &y1);
    const double dx = x1 - x0, dy = y1 - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    if (i == 0) {
      sx = std::nearbyint(dx);
      sy = std::nearbyint(dy);
    }
    if (std::fabs(dx - sx) > kShiftSlack || std::fabs(dy - sy) > kShiftSlack) return false;
  }
  const RECT& a = now.area;
  if (sx == 0 && sy == 0) return false;  // a draw in place is a whole one
  if (std::fabs(sx) >= a.right - a.left + 1 || std::fabs(sy) >= a.bottom - a.top + 1) return false;
  if (!RasterHoldsPicture(r)) return false;
  *by = POINT{static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
  return true;
}

int CPanScroll::Scroll(const IMGRASTER& r, POINT by, RECT strips[2]) const {
  const RECT& a = m_frame.area;
  if (!m_kept || !SameRaster(r) || !AreaFits(r, a)) return -1;
  const int32_t w = a.right - a.left + 1, h = a.bottom - a.top + 1;
  if (by.x <= -w || by.x >= w || by.y <= -h || by.y >= h) return -1;
  // Pixel (x, y) takes the kept one at (x - by.x, y - by.y), as it was
  // drawn (the alpha a present cleared included).
  const size_t kw = AreaWidth(a);
  const int32_t dstX = a.left + std::max(by.x, 0), srcX = std::max(-by.x, 0);
  const size_t n = static_cast<size_t>(w - std::abs(by.x)) * 4;
  for (int32_t y = a.top + std::max(by.y, 0); y <= a.bottom + std::min(by.y, 0); ++y)
    std::memcpy(RasterRow(r, y) + dstX, m_picture.data() + static_cast<size_t>(y - by.y - a.top) * kw + srcX,
                n);
  // Each strip reaches kReach pixels into the moved picture: what the
  // old picture's edge left out there (a pen reaching in from a shape
  // whose box lay past the edge) is drawn again.
  int count = 0;
  RECT rest = a;  // the area the column strip leaves
  if (by.x > 0) {
    strips[count++] = RECT{a.left, a.top, std::min(a.right, a.left + by.x - 1 + kReach), a.bottom};
    rest.left = a.left + by.x;
  } else if (by.x < 0) {
    strips[count++] = RECT{std::max(a.left, a.right + by.x + 1 - kReach), a.top, a.right, a.bottom};
    rest.right = a.right + by.x;
  }
  if (by.y > 0)
    strips[count++] = RECT{rest.left, a.top, rest.right, std::min(a.bottom, a.top + by.y - 1 + kReach)};
  else if (by.y < 0)
    strips[count++] = RECT{rest.left, std::max(a.top, a.bottom + by.y + 1 - kReach), rest.right, a.bottom};
  return count;
}

void CPanScroll::Hold(const IMGRASTER& r) {
  m_held.clear();
  const RECT& a = m_frame.area;
  if (!m_kept || !SameRaster(r) || !AreaFits(r, a)) return;
  const size_t w = AreaWidth(a);
  m_held.resize(w * static_cast<size_t>(a.bottom - a.top + 1));
  uint32_t* out = m_held.data();
  for (int32_t y = a.top; y <= a.bottom; ++y, out += w) std::memcpy(out, RasterRow(r, y) + a.left, w * 4);
}

void CPanScroll::PutBackOutside(const IMGRASTER& r, const RECT& s) const {
  const RECT& a = m_frame.area;
  const size_t w = AreaWidth(a);
  if (m_held.size() != w * static_cast<size_t>(a.bottom - a.top + 1) || !SameRaster(r) || !AreaFits(r, a))
    return;
  const uint32_t* held = m_held.data();
  for (int32_t y = a.top; y <= a.bottom; ++y, held += w) {
    uint32_t* row = RasterRow(r, y) + a.left;
    if (y < s.top || y > s.bottom) {
      std::memcpy(row, held, w * 4);
      continue;
    }
    // The row's parts left and right of the strip.
    const int32_t l = std::clamp(s.left, a.left, a.right + 1) - a.left;
    const int32_t rt = std::clamp(s.right + 1, a.left, a.right + 1) - a.left;
    std::memcpy(row, held, static_cast<size_t>(l) * 4);
    std::memcpy(row + rt, held + rt, (w - static_cast<size_t>(rt)) * 4);
  }
}

}  // namespace veldb
