// The body of ScanPolygons (included by ScanFillImpl.h).
#pragma once

#include <algorithm>

namespace scanfill {

// The polygon's next edge after i that has height, cyclically; -1 when none.
inline int64_t NextSloped(const POINT* p, uint32_t count, uint32_t i) {
  for (uint32_t k = 1; k < count; ++k) {
    uint32_t a = (i + k) % count, b = (a + 1) % count;
    if (p[a].y != p[b].y) return a;
  }
  return -1;
}

inline void Insert(ScanCrossings& sc, int64_t x) {
  sc.Reserve(static_cast<size_t>(sc.count) + 1);
  auto v = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
  int32_t i = sc.count++;
  while (i > 0 && sc.x[i - 1] > v) {
    sc.x[i] = sc.x[i - 1];
    --i;
  }
  sc.x[i] = v;
}

// Most rows of ordinary shapes hold two or four crossings: sorted in place
// without a call.
template <class T>
inline void SortFew(T* v, size_t n) {
  if (n > 8) {
    std::sort(v, v + n);
    return;
  }
  for (size_t i = 1; i < n; ++i) {
    const T x = v[i];
    size_t j = i;
    for (; j > 0 && v[j - 1] > x; --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

// The fill samples each pixel at its centre, the integer point (x, row):
// a crossing is the first column not left of the edge, the ceiling of its
// exact x, so that a centre on an edge goes to the side right of it.
inline int64_t CeilCrossing(const POINT& a, const POINT& b, int64_t row) {
  // 128 bits: a row offset times a width of 32-bit coordinates passes 63 bits.
  __int128 num = __int128{row - a.y} * (int64_t{b.x} - a.x);
  int64_t den = int64_t{b.y} - a.y;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 q = num / den;
  if (q * den < num) ++q;  // division truncates toward zero; a positive rest rounds up
  return static_cast<int64_t>(a.x + q);
}

// The last column of a pair's span: the fill's second crossing is the first
// column outside, the stencil's the last one inside. False for no column.
inline bool LastColumn(ScanRule rule, int32_t* x2) {
  if (rule != ScanRule::Fill) return true;
  if (*x2 == INT32_MIN) return false;
  --*x2;
  return true;
}

}  // namespace scanfill

template <class SpanFn>
void ScanPolygonsSimple(ScanCrossings& sc, const POINT* points, const uint32_t* counts, uint32_t n,
                        int32_t width, int32_t height, ScanRule rule, SpanFn&& span) {
  if (!points || width <= 0 || height <= 0) return;
  uint32_t polys = counts ? n : 1;
  uint64_t total = 0;
  for (uint32_t k = 0; k < polys; ++k) total += counts ? counts[k] : n;
  if (total == 0) return;
  int64_t ymin = INT64_MAX, ymax = INT64_MIN;
  for (uint64_t i = 0; i < total; ++i) {
    ymin = std::min<int64_t>(ymin, points[i].y);
    ymax = std::max<int64_t>(ymax, points[i].y);
  }
  int64_t first = std::max<int64_t>(0, ymin), last = std::min<int64_t>(height - 1, ymax);
  for (int64_t row = first; row <= last; ++row) {
    sc.count = 0;
    sc.row = static_cast<int32_t>(row);
    const POINT* p = points;
    for (uint32_t k = 0; k < polys; ++k) {
      uint32_t cnt = counts ? counts[k] : n;
      for (uint32_t i = 0; cnt >= 2 && i < cnt; ++i) {
        const POINT& a = p[i];
        const POINT& b = p[(i + 1) % cnt];
        if (a.y == b.y) continue;
        int64_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (row < lo || row > hi) continue;
        if (rule == ScanRule::Fill &&
            ((a.y < 0 && b.y < 0) || (a.y >= height && b.y >= height) || (a.x >= width && b.x >= width)))
          continue;
        if (rule == ScanRule::Fill) {
          if (row == hi) continue;  // the lower end belongs to the edges below it
          scanfill::Insert(sc, scanfill::CeilCrossing(a, b, row));
          continue;
        }
        if (row == b.y) {
          // The end vertex: counted here only where the outline turns back.
          int64_t nx = scanfill::NextSloped(p, cnt, i);
          if (nx >= 0) {
            const POINT& c = p[nx];
            const POINT& d = p[(nx + 1) % cnt];
            if ((b.y > a.y) == (d.y > c.y)) continue;
          }
        }
        // 128 bits: a row offset times a width of 32-bit coordinates passes 63 bits.
        auto x =
            static_cast<int64_t>(a.x + (__int128{row - a.y} * (int64_t{b.x} - a.x)) / (int64_t{b.y} - a.y));
        scanfill::Insert(sc, x);
      }
      p += cnt;
    }
    if (rule == ScanRule::Fill && (sc.count & 1)) scanfill::Insert(sc, width);
    for (int32_t i = 0; i + 1 < sc.count; i += 2) {
      int32_t x1 = sc.x[i], x2 = sc.x[i + 1];
      if (!scanfill::LastColumn(rule, &x2) || x2 < x1 || x2 < 0 || x1 >= width) continue;
      span(static_cast<int32_t>(row), std::max(x1, 0), std::min(x2, width - 1));
    }
  }
}

namespace scanfill {

// The edge's walk from its crossing of row (top <= row <= bottom): the one
// division, in 128 bits since s * |dx| may pass 64.
// With ceil the crossing is rounded up rather than toward a.x: an edge
// going right (sign > 0) adds h - 1 before its floor, one going left
// rounds up by its truncation already.
inline ScanWalk StartWalk(const ScanEdge& e, int64_t row, bool ceil) {
  const int64_t dx = int64_t{e.b.x} - e.a.x, dy = int64_t{e.b.y} - e.a.y;
  const int64_t adx = dx < 0 ? -dx : dx, h = dy < 0 ? -dy : dy;
  const int64_t sign = dx < 0 ? -1 : 1, dir = dy > 0 ? 1 : -1;
  const int64_t s = row > e.a.y ? row - e.a.y : e.a.y - row;
  const __int128 num = __int128{s} * adx + (ceil && sign > 0 ? h - 1 : 0);
  const auto q = static_cast<int64_t>(num / h);
  const auto rem = static_cast<int64_t>(num - __int128{q} * h);
  ScanWalk w{};
  w.x = e.a.x + sign * q;
  w.xq = dir * sign * (adx / h);
  w.stepR = static_cast<uint32_t>(adx % h);
  w.h = static_cast<uint32_t>(h);
  // Going down s grows by one a row (a is the top) and the remainder with
  // it; else s shrinks, and the mirrored remainder grows as the real one
  // falls, its carry taking one off the quotient.
  w.r = static_cast<uint32_t>(dir > 0 ? rem : h - 1 - rem);
  w.carry = static_cast<int32_t>(dir * sign);
  w.bottom = e.bottom;
  return w;
}

// Ends the row: an odd count closed at the width (fill rule), pairs handed out as spans.
template <class SpanFn>
void EmitRow(ScanCrossings& sc, int64_t row, int32_t width, ScanRule rule, SpanFn& span) {
  if (rule == ScanRule::Fill && (sc.count & 1)) Insert(sc, width);
  // In locals: the spans write memory the compiler cannot tell from these.
  const int32_t* x = sc.x.data();
  const int32_t count = sc.count;
  for (int32_t i = 0; i + 1 < count; i += 2) {
    const int32_t x1 = x[i];
    int32_t x2 = x[i + 1];
    if (!LastColumn(rule, &x2) || x2 < x1 || x2 < 0 || x1 >= width) continue;
    span(static_cast<int32_t>(row), std::max(x1, 0), std::min(x2, width - 1));
  }
}

}  // namespace scanfill

// The same rule through an edge table: each row visits only the edges that
// span it. The table lives in `edges`, which only grows.
template <class SpanFn>
void ScanPolygons(ScanCrossings& sc, std::vector<ScanEdge>& edges, std::vector<uint32_t>& active,
                  const POINT* points, const uint32_t* counts, uint32_t n, int32_t width, int32_t height,
                  ScanRule rule, SpanFn&& span) {
  if (!points || width <= 0 || height <= 0) return;
  const uint32_t polys = counts ? n : 1;
  edges.clear();
  const POINT* p = points;
  for (uint32_t k = 0; k < polys; ++k) {
    const uint32_t cnt = counts ? counts[k] : n;
    for (uint32_t i = 0; cnt >= 2 && i < cnt; ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % cnt];
      if (a.y == b.y) continue;
      if (rule == ScanRule::Fill &&
          ((a.y < 0 && b.y < 0) || (a.y >= height && b.y >= height) || (a.x >= width && b.x >= width)))
        continue;
      int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
      if (rule == ScanRule::Fill) {
        // Each edge owns its upper end and leaves the lower to the edge
        // below: a vertex passed through counts once, a top twice, a bottom
        // not at all.
        edges.push_back({a, b, top, bottom - 1});
        continue;
      }
      bool skipEnd = false;  // the outline passes straight through the end vertex
      int64_t nx = scanfill::NextSloped(p, cnt, i);
      if (nx >= 0) {
        const POINT& c = p[nx];
        const POINT& d = p[(nx + 1) % cnt];
        skipEnd = (b.y > a.y) == (d.y > c.y);
      }
      if (skipEnd && b.y > a.y)
        --bottom;
      else if (skipEnd)
        ++top;
      edges.push_back({a, b, top, bottom});
    }
    p += cnt;
  }
  if (edges.empty()) return;
  int64_t ymin = INT64_MAX, ymax = INT64_MIN;
  {
    uint64_t total = 0;
    for (uint32_t k = 0; k < polys; ++k) total += counts ? counts[k] : n;
    for (uint64_t i = 0; i < total; ++i) {
      ymin = std::min<int64_t>(ymin, points[i].y);
      ymax = std::max<int64_t>(ymax, points[i].y);
    }
  }
  const int64_t first = std::max<int64_t>(0, ymin), last = std::min<int64_t>(height - 1, ymax);
  if (first > last) return;
  // Edges in order of their first row (those above the surface at its top
  // row, those below it never), by counting: stable, so ties keep the
  // outline's order.
  std::vector<uint32_t>& byTop = active;
  std::vector<uint32_t>& start = sc.rowStart;
  const auto rows = static_cast<size_t>(last - first + 1);
  start.assign(rows + 1, 0);
  auto bucket = [&](const ScanEdge& e) {
    return static_cast<size_t>(std::max<int64_t>(e.top, first) - first);
  };
  size_t used = 0;
  for (const ScanEdge& e : edges)
    if (e.top <= last) {
      ++start[bucket(e) + 1];
      ++used;
    }
  for (size_t r = 1; r <= rows; ++r) start[r] += start[r - 1];
  byTop.resize(used);
  for (uint32_t i = 0; i < edges.size(); ++i)
    if (edges[i].top <= last) byTop[start[bucket(edges[i])]++] = i;
  // The live edges are kept in order of their crossing, which changes only
  // where edges cross: each row sorts a list that is nearly sorted already,
  // and no row divides.
  if (sc.walk.size() < edges.size()) sc.walk.resize(edges.size());
  ScanWalk* live = sc.walk.data();
  sc.Reserve(edges.size() + 1);  // every edge, and the close of an odd row
  size_t next = 0, nLive = 0;
  bool crossed = false;
  for (int64_t row = first; row <= last; ++row) {
    // The edges kept from the last row change places only where they
    // crossed: an insertion sort walks them in one pass.
    for (size_t i = 1; crossed && i < nLive; ++i) {
      if (live[i - 1].x <= live[i].x) continue;
      const ScanWalk v = live[i];
      size_t j = i;
      for (; j > 0 && live[j - 1].x > v.x; --j) live[j] = live[j - 1];
      live[j] = v;
    }
    // The edges that start here are sorted among themselves and merged in
    // from the back.
    sc.fresh.clear();
    for (; next < byTop.size() && edges[byTop[next]].top <= row; ++next) {
      const ScanEdge& e = edges[byTop[next]];
      if (e.bottom >= row) sc.fresh.push_back(scanfill::StartWalk(e, row, rule == ScanRule::Fill));
    }
    if (!sc.fresh.empty()) {
      std::sort(sc.fresh.begin(), sc.fresh.end(),
                [](const ScanWalk& a, const ScanWalk& b) { return a.x < b.x; });
      size_t i = nLive, j = sc.fresh.size(), to = nLive + sc.fresh.size();
      while (j > 0) live[--to] = (i > 0 && live[i - 1].x > sc.fresh[j - 1].x) ? live[--i] : sc.fresh[--j];
      nLive += sc.fresh.size();
    }
    sc.count = 0;
    sc.row = static_cast<int32_t>(row);
    int32_t* out = sc.x.data();
    int32_t count = 0;
    size_t keep = 0;
    crossed = false;
    int64_t prevX = INT64_MIN;
    for (size_t j = 0; j < nLive; ++j) {
      const ScanWalk& w = live[j];
      out[count++] = static_cast<int32_t>(std::clamp<int64_t>(w.x, INT32_MIN, INT32_MAX));
      if (w.bottom <= row) continue;  // its last row: it leaves the list
      const uint64_t r = uint64_t{w.r} + w.stepR;
      const bool carry = r >= w.h;
      const auto nr = static_cast<uint32_t>(carry ? r - w.h : r);
      const int64_t nx = w.x + w.xq + (carry ? w.carry : 0);
      // Only the edges behind one that left move down, copied before their
      // step is written (a copy of what was just written would wait on it).
      ScanWalk& d = live[keep++];
      if (&d != &w) d = w;
      d.r = nr;
      d.x = nx;
      crossed |= nx < prevX;
      prevX = nx;
    }
    nLive = keep;
    sc.count = count;
    scanfill::EmitRow(sc, row, width, rule, span);
  }
}
