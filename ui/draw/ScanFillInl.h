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
      if (x2 < 0 || x1 >= width) continue;
      span(static_cast<int32_t>(row), std::max(x1, 0), std::min(x2, width - 1));
    }
  }
}

namespace scanfill {

// Ends the row: an odd count closed at the width (fill rule), pairs handed out as spans.
template <class SpanFn>
void EmitRow(ScanCrossings& sc, int64_t row, int32_t width, ScanRule rule, SpanFn& span) {
  if (rule == ScanRule::Fill && (sc.count & 1)) Insert(sc, width);
  for (int32_t i = 0; i + 1 < sc.count; i += 2) {
    int32_t x1 = sc.x[i], x2 = sc.x[i + 1];
    if (x2 < 0 || x1 >= width) continue;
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
      bool skipEnd = false;  // the outline passes straight through the end vertex
      int64_t nx = scanfill::NextSloped(p, cnt, i);
      if (nx >= 0) {
        const POINT& c = p[nx];
        const POINT& d = p[(nx + 1) % cnt];
        skipEnd = (b.y > a.y) == (d.y > c.y);
      }
      edges.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y), skipEnd});
    }
    p += cnt;
  }
  if (edges.empty()) return;
  // Edges in order of their first row; the active ones kept in table (polygon) order.
  std::vector<uint32_t>& order = active;
  order.resize(edges.size() * 2);
  uint32_t* byTop = order.data();
  uint32_t* live = order.data() + edges.size();
  for (uint32_t i = 0; i < edges.size(); ++i) byTop[i] = i;
  std::sort(byTop, byTop + edges.size(), [&](uint32_t x, uint32_t y) {
    return edges[x].top != edges[y].top ? edges[x].top < edges[y].top : x < y;
  });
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
  size_t next = 0, nLive = 0;
  for (int64_t row = first; row <= last; ++row) {
    bool added = false;
    while (next < edges.size() && edges[byTop[next]].top <= row) {
      if (edges[byTop[next]].bottom >= row) live[nLive++] = byTop[next], added = true;
      ++next;
    }
    if (added) scanfill::SortFew(live, nLive);
    sc.Reserve(nLive + 1);  // every live edge, and the close of an odd row
    sc.count = 0;
    sc.row = static_cast<int32_t>(row);
    size_t keep = 0;
    for (size_t j = 0; j < nLive; ++j) {
      const ScanEdge& e = edges[live[j]];
      if (e.bottom < row) continue;  // finished: dropped from the list
      live[keep++] = live[j];
      if (row == e.b.y && e.skipEnd) continue;
      const int64_t dy = row - e.a.y, dx = int64_t{e.b.x} - e.a.x;
      // 64 bits while the product fits (screen-sized values), 128 otherwise.
      const int64_t x = (dy < (int64_t{1} << 31) && dx > -(int64_t{1} << 31) && dx < (int64_t{1} << 31))
                            ? e.a.x + dy * dx / (int64_t{e.b.y} - e.a.y)
                            : static_cast<int64_t>(e.a.x + __int128{dy} * dx / (int64_t{e.b.y} - e.a.y));
      sc.x[sc.count++] = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
    }
    nLive = keep;
    scanfill::SortFew(sc.x.data(), size_t(sc.count));
    scanfill::EmitRow(sc, row, width, rule, span);
  }
}
