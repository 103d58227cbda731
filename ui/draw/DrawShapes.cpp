// Circles, ellipses, arcs, pies and rounded rectangles of the midpoint walk.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw/DrawIImpl.h"
#include "tarnc/GDevice.h"
#include "tarnc/GPoint.h"

namespace {

// The midpoint circle walk: offsets X >= Y from (r, 0) to the diagonal; Y is
// the step number. step(X, Y, xChanges) is told whether X drops after it.
// The state at any step follows from the decision d(x, y) = x^2 - x + y^2 +
// 2y + 1 - r^2 kept by the walk: X(k) is the largest x with x(x - 1) < r^2 - k^2.
struct Walk {
  int64_t r;
  int64_t X(int64_t k) const {
    if (k == 0) return r;
    const int64_t m = r * r - k * k;
    if (m <= 0) return 0;
    auto v = static_cast<int64_t>((1 + std::sqrt(1.0 + 4.0 * double(m))) / 2);
    while (v > 0 && static_cast<__int128>(v) * (v - 1) >= m) --v;
    while (static_cast<__int128>(v + 1) * v < m) ++v;
    return v;
  }
  // The last step: the largest k with X(k) >= k.
  int64_t Last() const {
    int64_t lo = 0, hi = r;
    while (lo < hi) {
      int64_t mid = lo + (hi - lo + 1) / 2;
      if (X(mid) >= mid)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }
  // The steps whose X lies in [a, b] (X does not grow with k).
  void StepsWithX(int64_t a, int64_t b, int64_t last, int64_t* k1, int64_t* k2) const {
    int64_t lo = 0, hi = last + 1;  // first k with X(k) <= b
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (X(mid) <= b)
        hi = mid;
      else
        lo = mid + 1;
    }
    *k1 = lo;
    lo = -1, hi = last;  // last k with X(k) >= a
    while (lo < hi) {
      int64_t mid = lo + (hi - lo + 1) / 2;
      if (X(mid) >= a)
        lo = mid;
      else
        hi = mid - 1;
    }
    *k2 = lo;
  }
};

// The largest v with v^2 <= t, for t >= 0.
int64_t FloorSqrt(__int128 t) {
  auto v = static_cast<int64_t>(std::sqrt(static_cast<double>(t)));
  while (v > 0 && static_cast<__int128>(v) * v > t) --v;
  while (static_cast<__int128>(v + 1) * (v + 1) <= t) ++v;
  return v;
}

// The walk's bounds in closed form, for walks that start anywhere: X(k) >= a
// holds while a(a - 1) < r^2 - k^2, and X(k) <= b from where b(b + 1) >=
// r^2 - k^2, by X's definition above.
struct WalkBounds {
  int64_t r;
  __int128 R2() const { return static_cast<__int128>(r) * r; }
  // The largest k with X(k) >= k.
  int64_t Last() const {
    auto holds = [&](int64_t k) {
      return k == 0 || static_cast<__int128>(k) * (k - 1) < R2() - static_cast<__int128>(k) * k;
    };
    int64_t k = FloorSqrt(R2() / 2);
    while (k > 0 && !holds(k)) --k;
    while (holds(k + 1)) ++k;
    return k;
  }
  // The first step whose X is at most b; past every step when there is none.
  int64_t FirstAtMost(int64_t b) const {
    if (b < 0) return INT64_MAX;
    const __int128 t = R2() - static_cast<__int128>(b) * (b + 1);
    if (t <= 0) return 0;
    const int64_t f = FloorSqrt(t);
    return static_cast<__int128>(f) * f == t ? f : f + 1;
  }
  // The last step whose X is at least a; -1 when there is none.
  int64_t LastAtLeast(int64_t a) const {
    if (a <= 0) return INT64_MAX;
    const __int128 t = R2() - static_cast<__int128>(a) * (a - 1);
    return t <= 0 ? -1 : FloorSqrt(t - 1);
  }
};

// One octant of a circle: the axis X runs along (the device's x when
// xOnX, else its y), the signs of the offsets X and Y from the centre, and
// whether it writes the steps the octants share: the first step's pixel on
// the axis, and a pixel on the diagonal, belong to one octant of each pair.
struct Octant {
  bool xOnX;
  int8_t sx, sy;
  bool first, diagonal;
};
constexpr Octant kOctants[8] = {
    {true, 1, -1, false, true}, {false, -1, 1, true, false}, {false, -1, -1, false, false},
    {true, -1, -1, true, true}, {true, -1, 1, false, true},  {false, 1, -1, false, false},
    {false, 1, 1, true, false}, {true, 1, 1, true, true},
};

// Intervals of steps to visit; the others cannot write a pixel of the raster.
struct StepSet {
  std::pair<int64_t, int64_t> iv[16];
  int n = 0;
  void Add(int64_t a, int64_t b) {
    if (a <= b && n < 16) iv[n++] = {a, b};
  }
  // Steps whose Y (the step number) puts c + Y or c - Y in [0, size).
  void AddY(int64_t c, int64_t size) {
    Add(-c, size - 1 - c);
    Add(c - (size - 1), c);
  }
};

template <class Fn>
void MidpointWalk(int64_t r, StepSet set, Fn&& step) {
  const Walk w{r};
  const int64_t last = w.Last();
  std::sort(set.iv, set.iv + set.n);
  int64_t next = 0;
  for (int i = 0; i < set.n; ++i) {
    const int64_t lo = std::max({set.iv[i].first, next, int64_t{0}}), hi = std::min(set.iv[i].second, last);
    if (lo > hi) continue;
    int64_t x = w.X(lo), y = lo;
    auto d = static_cast<int64_t>(static_cast<__int128>(x) * x - x + static_cast<__int128>(y) * y + 2 * y +
                                  1 - static_cast<__int128>(r) * r);
    for (; y <= hi && x >= y;) {
      int64_t ny = y + 1, nx = x, nd;
      if (d < 0) {
        nd = d + 2 * ny + 1;
      } else {
        nx = x - 1;
        nd = d + 2 * (ny - nx) + 1;
      }
      step(x, y, nx != x);
      x = nx;
      y = ny;
      d = nd;
    }
    next = hi + 1;
  }
}

// Steps that matter for points (cx +- X, cy +- Y) and (cx +- Y, cy +- X).
StepSet OutlineSteps(int64_t cx, int64_t cy, int32_t w, int32_t h) {
  StepSet s;
  s.AddY(cy, h);
  s.AddY(cx, w);
  return s;
}

// True when the box around (cx, cy) of half-size r misses the raster.
bool Outside(int64_t cx, int64_t cy, int64_t r, int32_t w, int32_t h) {
  return cx + r < 0 || cy + r < 0 || cx - r >= w || cy - r >= h;
}

// The midpoint ellipse walk in closed form. Its flat part steps x from 0 and
// plots (x, Y(x)), Y(x) the least y with the midpoint below it, F(x, y +
// 1/2) >= 0 where F(x, y) = ry^2 x^2 + rx^2 y^2 - rx^2 ry^2, while ry^2 x <
// rx^2 Y(x). Its steep part steps y from Y(x1) down to 0; x follows the least
// x with F(x + 1/2, y) > 0 but grows by at most one a row. These are the
// points the step-by-step walk visits, so a walk may start anywhere.
struct EllipseWalk {
  int64_t rx, ry;
  using U = unsigned __int128;
  // 4 ry^2 x^2 + rx^2 (2y + 1)^2 >= 4 rx^2 ry^2
  bool OnOrOutsideBelow(int64_t x, int64_t y) const {
    const U a = U(4) * U(ry) * U(ry) * U(x) * U(x), b = U(rx) * U(rx) * U(2 * y + 1) * U(2 * y + 1);
    return a + b >= U(4) * U(rx) * U(rx) * U(ry) * U(ry);
  }
  // ry^2 (2x + 1)^2 + 4 rx^2 y^2 > 4 rx^2 ry^2
  bool OutsideRight(int64_t x, int64_t y) const {
    const U a = U(ry) * U(ry) * U(2 * x + 1) * U(2 * x + 1), b = U(4) * U(rx) * U(rx) * U(y) * U(y);
    return a + b > U(4) * U(rx) * U(rx) * U(ry) * U(ry);
  }
  // The least t in [lo, hi] with pred(t), or hi when there is none.
  template <class Pred>
  static int64_t Least(int64_t lo, int64_t hi, Pred&& pred) {
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
  int64_t Y(int64_t x) const {
    return Least(0, ry, [&](int64_t y) { return OnOrOutsideBelow(x, y); });
  }
  // The first x of the steep part.
  int64_t FlatEnd() const {
    return Least(0, rx, [&](int64_t x) { return U(ry) * U(ry) * U(x) >= U(rx) * U(rx) * U(Y(x)); });
  }
  // The y the steep part starts at: the flat part's last step drops y by
  // one at most, even where Y drops by two.
  int64_t SteepTop(int64_t x1) const { return x1 == 0 ? ry : std::max(Y(x1), Y(x1 - 1) - 1); }
  int64_t SteepX(int64_t y, int64_t x1, int64_t y1) const {
    // x never passes rx, where every row is outside (so the products fit).
    const int64_t cap = std::min(x1 + (y1 - y), std::max(rx, x1));
    return Least(x1, cap, [&](int64_t x) { return OutsideRight(x, y); });
  }
};

}  // namespace

void* CDrawI::OnCircle(const MSGS_DrawCircle* a) {
  if (!a || a->r < 0) return nullptr;
  const int64_t cx = a->cx, cy = a->cy, r = a->r;
  const uint32_t c = m_penPx;
  if (Outside(cx, cy, r, m_raster.width, m_raster.height)) return nullptr;
  auto put = [&](int64_t x, int64_t y) {
    if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
      Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), c);
  };
  if (r == 0) {
    put(cx, cy);
    return nullptr;
  }
  RECT box;
  if (LineWindow(&box) && m_dotPeriod == 0 && PlainRule()) {
    // Every pixel in the window passes the clip, so the walk visits only the
    // steps that can reach the window and writes in place: an opaque pen
    // stores, a see-through one blends each pixel once, as the rule would.
    if (box.left > box.right || box.top > box.bottom) return nullptr;
    const int64_t wl = box.left, wt = box.top, wr = box.right, wb = box.bottom;
    const int64_t ww = wr - wl + 1, wh = wb - wt + 1;
    if (Outside(cx - wl, cy - wt, r, static_cast<int32_t>(ww), static_cast<int32_t>(wh))) return nullptr;
    // Offsets from the centre's pixel: x to the right, y down the device.
    const WalkBounds bounds{r};
    const Walk w{r};
    uint32_t* const px = m_raster.pixels;
    const ptrdiff_t rs = m_rowStep, o = cx + (m_raster.height - 1 - cy) * rs;
    const int64_t xLo = wl - cx, xHi = wr - cx, yLo = wt - cy, yHi = wb - cy;
    const bool inside = -r >= xLo && r <= xHi && -r >= yLo && r <= yHi;
    auto walk = [&](auto write) {
      if (inside) {
        // The whole circle in one walk, each step's pixels in every octant.
        auto put = [&](int64_t dx, int64_t dy) { write(px + (o + dx - dy * rs)); };
        StepSet all;
        all.Add(0, r);
        MidpointWalk(r, all, [&](int64_t X, int64_t Y, bool) {
          if (Y == 0) {
            put(X, 0), put(-X, 0), put(0, X), put(0, -X);
          } else if (X == Y) {
            put(X, Y), put(-X, Y), put(X, -Y), put(-X, -Y);
          } else {
            put(X, -Y), put(Y, -X), put(-Y, -X), put(-X, -Y);
            put(-X, Y), put(-Y, X), put(Y, X), put(X, Y);
          }
        });
        return;
      }
      // Across the window's edges each octant is walked over the steps whose
      // pixel lies in it, found in closed form: a large circle that crosses
      // the window, or holds it, costs the pixels it writes there and no more.
      const int64_t last = bounds.Last();
      for (const Octant& t : kOctants) {
        // X's offset lies in [xLo, xHi] or [yLo, yHi] by its axis, as Y's in the other.
        const int64_t aLo = t.xOnX ? xLo : yLo, aHi = t.xOnX ? xHi : yHi;
        const int64_t bLo = t.xOnX ? yLo : xLo, bHi = t.xOnX ? yHi : xHi;
        const int64_t xMin = t.sx > 0 ? aLo : -aHi, xMax = t.sx > 0 ? aHi : -aLo;
        const int64_t yMin = t.sy > 0 ? bLo : -bHi, yMax = t.sy > 0 ? bHi : -bLo;
        const int64_t lo = std::max({yMin, bounds.FirstAtMost(xMax), t.first ? int64_t{0} : int64_t{1}});
        const int64_t hi = std::min({yMax, bounds.LastAtLeast(xMin), last});
        if (lo > hi) continue;
        // A step on X changes the offset by stepX, one on Y by stepY.
        const ptrdiff_t stepX = t.xOnX ? t.sx : -t.sx * rs, stepY = t.xOnX ? -t.sy * rs : t.sy;
        int64_t x = w.X(lo), y = lo;
        auto d = static_cast<int64_t>(static_cast<__int128>(x) * x - x + static_cast<__int128>(y) * y +
                                      2 * y + 1 - static_cast<__int128>(r) * r);
        ptrdiff_t at = o + x * stepX + y * stepY;
        for (;;) {
          if (t.diagonal || x != y) write(px + at);
          if (y == hi) break;
          ++y;
          if (d < 0) {
            d += 2 * y + 1;
          } else {
            --x;
            d += 2 * (y - x) + 1;
            at -= stepX;
          }
          at += stepY;
        }
      }
    };
    if ((c >> 24) == 255 || m_noBlend)
      walk([c](uint32_t* d) { *d = c; });
    else
      walk([this, c](uint32_t* d) { Apply(d, c); });
    return nullptr;
  }
  MidpointWalk(r, OutlineSteps(cx, cy, m_raster.width, m_raster.height), [&](int64_t X, int64_t Y, bool) {
    if (Y == 0) {
      put(cx + X, cy);
      put(cx - X, cy);
      put(cx, cy + X);
      put(cx, cy - X);
    } else if (X == Y) {
      put(cx + X, cy + Y);
      put(cx - X, cy + Y);
      put(cx + X, cy - Y);
      put(cx - X, cy - Y);
    } else {
      put(cx + X, cy - Y);
      put(cx + Y, cy - X);
      put(cx - Y, cy - X);
      put(cx - X, cy - Y);
      put(cx - X, cy + Y);
      put(cx - Y, cy + X);
      put(cx + Y, cy + X);
      put(cx + X, cy + Y);
    }
  });
  return nullptr;
}

void* CDrawI::OnFillCircle(const MSGS_DrawCircle* a) {
  if (!a || a->r < 0) return nullptr;
  const int64_t cx = a->cx, cy = a->cy, r = a->r;
  const uint32_t c = m_fillPx;
  if (Outside(cx, cy, r, m_raster.width, m_raster.height)) return nullptr;
  auto span = [&](int64_t y, int64_t half) {
    if (y < 0 || y >= m_raster.height || half <= 0) return;
    Span(static_cast<int32_t>(y), static_cast<int32_t>(std::max<int64_t>(cx - half, INT32_MIN)),
         static_cast<int32_t>(std::min<int64_t>(cx + half - 1, INT32_MAX)), c);
  };
  if (r == 0) {
    if (cx >= 0 && cy >= 0) Plot(static_cast<int32_t>(cx), static_cast<int32_t>(cy), c);
    return nullptr;
  }
  // Each row once: the rows of Y at every step, the rows of X where X is about to change.
  StepSet steps;
  steps.AddY(cy, m_raster.height);
  const Walk w{r};
  const int64_t last = w.Last();
  int64_t k1, k2;
  w.StepsWithX(cy - (m_raster.height - 1), cy, last, &k1, &k2);  // rows cy - X
  steps.Add(k1, k2);
  w.StepsWithX(-cy, m_raster.height - 1 - cy, last, &k1, &k2);  // rows cy + X
  steps.Add(k1, k2);
  MidpointWalk(r, steps, [&](int64_t X, int64_t Y, bool xChanges) {
    span(cy + Y, X);
    if (Y) span(cy - Y, X);
    if (xChanges && X != Y) {
      span(cy + X, Y);
      span(cy - X, Y);
    }
  });
  return nullptr;
}

void* CDrawI::OnEllipse(const MSGS_DrawEllipse* a) {
  if (!a || a->rx < 0 || a->ry < 0) return nullptr;
  const int64_t cx = a->cx, cy = a->cy;
  if (Outside(cx, cy, std::max(a->rx, a->ry), m_raster.width, m_raster.height)) return nullptr;
  const EllipseWalk e{a->rx, a->ry};
  const double rx2 = double(a->rx) * a->rx, ry2 = double(a->ry) * a->ry;
  const uint32_t c = m_penPx;
  const int64_t W = m_raster.width, Hh = m_raster.height;
  auto put4 = [&](int64_t x, int64_t y) {
    if ((cx + x < 0 || cx - x >= W) && (cy + y < 0 || cy - y >= Hh)) return;
    auto p = [&](int64_t px, int64_t py) {
      if (px >= INT32_MIN && px <= INT32_MAX && py >= INT32_MIN && py <= INT32_MAX)
        Plot(static_cast<int32_t>(px), static_cast<int32_t>(py), c);
    };
    p(cx + x, cy + y);
    p(cx - x, cy + y);
    p(cx + x, cy - y);
    p(cx - x, cy - y);
  };
  // The flat part steps x through the columns that meet the raster, the
  // steep part y through its rows; each run of them starts from the state
  // the walk has there, so the cost follows the raster, not the radii.
  const int64_t x1 = e.FlatEnd(), y1 = e.SteepTop(x1);
  StepSet cols;
  cols.AddY(cx, W);
  std::sort(cols.iv, cols.iv + cols.n);
  int64_t next = 0;
  for (int i = 0; i < cols.n; ++i) {
    int64_t x = std::max({cols.iv[i].first, next, int64_t{0}});
    const int64_t stop = std::min(cols.iv[i].second + 1, x1);
    if (x >= stop) continue;
    int64_t y = e.Y(x);
    double dx = 2 * ry2 * double(x), dy = 2 * rx2 * double(y);
    double d1 = ry2 * double(x + 1) * double(x + 1) + rx2 * (double(y) - 0.5) * (double(y) - 0.5) - rx2 * ry2;
    for (; x < stop;) {
      put4(x, y);
      ++x;
      dx += 2 * ry2;
      if (d1 < 0) {
        d1 += dx + ry2;
      } else {
        --y;
        dy -= 2 * rx2;
        d1 += dx - dy + ry2;
      }
    }
    next = stop;
  }
  StepSet rows;
  rows.AddY(cy, Hh);
  // Rows from the top of the steep part down to 0.
  std::sort(rows.iv, rows.iv + rows.n, [](const auto& l, const auto& r) { return l.second > r.second; });
  int64_t below = y1;  // rows above it are done
  for (int i = 0; i < rows.n; ++i) {
    int64_t y = std::min(rows.iv[i].second, below);
    const int64_t stop = std::max(rows.iv[i].first, int64_t{0});
    if (y < stop) continue;
    int64_t x = e.SteepX(y, x1, y1);
    double dx = 2 * ry2 * double(x), dy = 2 * rx2 * double(y);
    double d2 = ry2 * (double(x) + 0.5) * (double(x) + 0.5) + rx2 * double(y - 1) * double(y - 1) - rx2 * ry2;
    for (; y >= stop;) {
      put4(x, y);
      --y;
      dy -= 2 * rx2;
      if (d2 > 0) {
        d2 += rx2 - dy;
      } else {
        ++x;
        dx += 2 * ry2;
        d2 += dx - dy + rx2;
      }
    }
    below = stop - 1;
  }
  return nullptr;
}

void* CDrawI::OnArc(const MSGS_DrawArc* a) {
  if (!a || a->r < 0) return nullptr;
  const int32_t cx = a->cx, cy = a->cy, r = a->r;
  const uint32_t c = m_penPx;
  if (r == 0) {
    Plot(cx, cy, c);
    return nullptr;
  }
  if (Outside(cx, cy, r, m_raster.width, m_raster.height)) return nullptr;
  enum : uint8_t { NONE, FULL, START, END, SHORT, LONG };
  const int64_t start = a->start, end = start + a->sweep;
  POINT A, B;
  IntSPConv(cx, cy, r, a->start, &A);
  IntSPConv(cx, cy, r, static_cast<int32_t>(end % 3600), &B);
  uint8_t mark[8] = {};
  const int64_t so = (start / 450) & 7, eo = (end / 450) & 7;
  const int64_t n = std::min<int64_t>(end / 450 - start / 450 + 1, 8);
  for (int64_t i = 0; i < n; ++i) mark[(so + i) & 7] = FULL;
  mark[so] = START;
  mark[eo] = END;
  if (so == eo) mark[so] = a->sweep <= 450 ? SHORT : LONG;
  MidpointWalk(r, OutlineSteps(cx, cy, m_raster.width, m_raster.height), [&](int64_t X64, int64_t Y64, bool) {
    const auto X = static_cast<int32_t>(X64), Y = static_cast<int32_t>(Y64);
    const POINT pts[8] = {{cx + X, cy - Y}, {cx + Y, cy - X}, {cx - Y, cy - X}, {cx - X, cy - Y},
                          {cx - X, cy + Y}, {cx - Y, cy + X}, {cx + Y, cy + X}, {cx + X, cy + Y}};
    for (int k = 0; k < 8; ++k) {
      if (mark[k] == NONE || (X == Y && (k & 1))) continue;
      const POINT& P = pts[k];
      bool S, E;
      switch (k) {
        case 0:
        case 7:
          S = A.y >= P.y, E = B.y >= P.y;
          break;
        case 1:
        case 2:
          S = A.x >= P.x, E = B.x >= P.x;
          break;
        case 3:
        case 4:
          S = P.y >= A.y, E = P.y >= B.y;
          break;
        default:
          S = P.x >= A.x, E = P.x >= B.x;
          break;
      }
      bool draw = mark[k] == FULL || (mark[k] == START && S) || (mark[k] == END && !E) ||
                  (mark[k] == SHORT && S != E) || (mark[k] == LONG && S == E);
      if (draw) Plot(P.x, P.y, c);
    }
  });
  return nullptr;
}

void* CDrawI::OnPie(const MSGS_DrawArc* a) {
  if (!a || a->r < 0) return nullptr;
  if (a->r == 0) {
    Plot(a->cx, a->cy, m_penPx);
    return nullptr;
  }
  // More than a full turn draws the full turn: the point list holds one turn.
  const int64_t sweep = std::min<int64_t>(a->sweep, 3600);
  const int64_t start = a->start;
  int32_t n = 0;
  POINT* pts = m_piePts;
  pts[n++] = {a->cx, a->cy};
  auto add = [&](int64_t ang) {
    POINT p;
    IntSPConv(a->cx, a->cy, a->r, static_cast<int32_t>(ang % 3600), &p);
    if (p.x != pts[n - 1].x || p.y != pts[n - 1].y) pts[n++] = p;
  };
  for (int64_t ang = start; ang <= start + sweep; ang += 10) add(ang);
  add(start + sweep);
  pts[n++] = {a->cx, a->cy};
  OnFillPolyPolygon(pts, &n, 1);
  if (m_penPx != 0) {
    MSGS_DrawPolylinePen pen{pts, n, 0};
    OnPolylinePen(&pen);
  }
  return nullptr;
}

void* CDrawI::OnRoundRect(const MSGS_DrawRoundRect* a, bool filled) {
  if (!a) return nullptr;
  int64_t x1 = a->x1, y1 = a->y1, x2 = a->x2, y2 = a->y2;
  if (filled) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
  }
  // The largest radius that fits: x2 - x1 - 2n >= 0 and y2 - y1 - 2n >= 0.
  int64_t n = std::min<int64_t>({a->radius, (x2 - x1) / 2, (y2 - y1) / 2});
  if ((x2 - x1) < 0 || (y2 - y1) < 0) n = 0;
  if (n <= 0) {
    if (filled)
      FillRect(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
               static_cast<int32_t>(y2), m_fillPx);
    else
      RectOutline(a->x1, a->y1, a->x2, a->y2);
    return nullptr;
  }
  const int64_t l = x1 + n, t = y1 + n, rr = x2 - n, b = y2 - n;
  if (!filled) {
    const uint32_t c = m_penPx;
    auto put = [&](int64_t x, int64_t y) { Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), c); };
    if (std::max(x1, x2) < 0 || std::max(y1, y2) < 0 || std::min(x1, x2) >= m_raster.width ||
        std::min(y1, y2) >= m_raster.height)
      return nullptr;
    StepSet steps;
    for (int64_t cy : {t, b}) steps.AddY(cy, m_raster.height);
    for (int64_t cx : {l, rr}) steps.AddY(cx, m_raster.width);
    MidpointWalk(n, steps, [&](int64_t X, int64_t Y, bool) {
      const bool diag = X == Y;
      put(l - X, t - Y);
      if (!diag) put(l - Y, t - X);
      put(rr + X, t - Y);
      if (!diag) put(rr + Y, t - X);
      put(rr + X, b + Y);
      if (!diag) put(rr + Y, b + X);
      put(l - X, b + Y);
      if (!diag) put(l - Y, b + X);
    });
    if (x1 + n + 1 <= x2 - n) {
      HRun(y1, x1 + n + 1, x2 - n, c);
      HRun(y2, x1 + n + 1, x2 - n, c);
    }
    if (y1 + n + 1 <= y2 - n) {
      VRun(x1, y1 + n + 1, y2 - n, c);
      VRun(x2, y1 + n + 1, y2 - n, c);
    }
    return nullptr;
  }
  if (x2 < 0 || y2 < 0 || x1 >= m_raster.width || y1 >= m_raster.height) return nullptr;
  const uint32_t c = m_fillPx;
  auto span = [&](int64_t y, int64_t from, int64_t to) {
    if (y < 0 || y >= m_raster.height) return;
    Span(static_cast<int32_t>(y), static_cast<int32_t>(std::max<int64_t>(from, INT32_MIN)),
         static_cast<int32_t>(std::min<int64_t>(to, INT32_MAX)), c);
  };
  StepSet steps;
  steps.AddY(t, m_raster.height);
  steps.AddY(b, m_raster.height);
  {
    const Walk w{n};
    const int64_t last = w.Last();
    int64_t k1, k2;
    w.StepsWithX(t - (m_raster.height - 1), t, last, &k1, &k2);  // rows t - X
    steps.Add(k1, k2);
    w.StepsWithX(-b, m_raster.height - 1 - b, last, &k1, &k2);  // rows b + X
    steps.Add(k1, k2);
  }
  MidpointWalk(n, steps, [&](int64_t X, int64_t Y, bool xChanges) {
    span(t - Y, l - X, rr + X);
    if (Y || t != b) span(b + Y, l - X, rr + X);
    if (xChanges && X != Y) {
      span(t - X, l - Y, rr + Y);
      span(b + X, l - Y, rr + Y);
    }
  });
  for (int64_t y = std::max<int64_t>(t + 1, 0); y <= std::min<int64_t>(b - 1, m_raster.height - 1); ++y)
    span(y, x1, x2);
  return nullptr;
}
