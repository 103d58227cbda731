#include <algorithm>
#include <cmath>

#include "graphics/render/EndIndexImpl.h"
#include "tarnc/GPoint.h"

namespace {

double Coord(const GPOINT3D& p, uint8_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

void CEndIndex::Build(const std::vector<uint32_t>& ids, const std::vector<GPOINT3D>& pts, uint32_t idLimit) {
  m_n = static_cast<uint32_t>(std::min(ids.size(), pts.size()));
  m_pt = pts;
  m_pt.resize(m_n);
  m_id.assign(ids.begin(), ids.begin() + m_n);
  m_alive.assign(m_n, 0);
  m_minId.assign(m_n, kNone);
  m_axis.assign(m_n, 0);
  m_live.assign(m_n, 1);
  BuildRange(0, m_n);
  m_slot.assign(idLimit, kNone);
  for (uint32_t s = 0; s < m_n; ++s)
    if (m_id[s] < idLimit) m_slot[m_id[s]] = s;
  Refresh(0, m_n);
}

// Splits at the median of the axis along which the range spreads most, so
// that long thin groups (a row of hatch lines) still halve at every level.
void CEndIndex::BuildRange(uint32_t lo, uint32_t hi) {
  while (hi - lo > 1) {
    GPOINT3D mn = m_pt[lo], mx = m_pt[lo];
    for (uint32_t s = lo + 1; s < hi; ++s) {
      const GPOINT3D& p = m_pt[s];
      mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
      mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    }
    const double ex = mx.x - mn.x, ey = mx.y - mn.y, ez = mx.z - mn.z;
    const uint8_t axis = (ex >= ey && ex >= ez) ? 0 : (ey >= ez ? 1 : 2);
    const uint32_t mid = Mid(lo, hi);
    // Points and ids move together: sort slot numbers, then apply the order.
    std::vector<uint32_t> order(hi - lo);
    for (uint32_t k = 0; k < hi - lo; ++k) order[k] = lo + k;
    std::nth_element(order.begin(), order.begin() + (mid - lo), order.end(),
                     [&](uint32_t a, uint32_t b) { return Coord(m_pt[a], axis) < Coord(m_pt[b], axis); });
    std::vector<GPOINT3D> pt(hi - lo);
    std::vector<uint32_t> id(hi - lo);
    for (uint32_t k = 0; k < hi - lo; ++k) {
      pt[k] = m_pt[order[k]];
      id[k] = m_id[order[k]];
    }
    std::copy(pt.begin(), pt.end(), m_pt.begin() + lo);
    std::copy(id.begin(), id.end(), m_id.begin() + lo);
    m_axis[mid] = axis;
    BuildRange(lo, mid);
    lo = mid + 1;
  }
}

uint32_t CEndIndex::Refresh(uint32_t lo, uint32_t hi) {
  if (lo >= hi) return 0;
  const uint32_t mid = Mid(lo, hi);
  const uint32_t n = Refresh(lo, mid) + Refresh(mid + 1, hi) + m_live[mid];
  uint32_t least = m_live[mid] ? m_id[mid] : kNone;
  if (lo < mid) least = std::min(least, m_minId[Mid(lo, mid)]);
  if (mid + 1 < hi) least = std::min(least, m_minId[Mid(mid + 1, hi)]);
  m_alive[mid] = n;
  m_minId[mid] = least;
  return n;
}

void CEndIndex::SetLive(uint32_t id, bool live) {
  if (id >= m_slot.size()) return;
  const uint32_t s = m_slot[id];
  if (s == kNone || m_live[s] == (live ? 1 : 0)) return;
  m_live[s] = live ? 1 : 0;
  uint32_t path[2][64];
  int depth = 0;
  uint32_t lo = 0, hi = m_n;
  while (lo < hi && depth < 64) {
    const uint32_t mid = Mid(lo, hi);
    path[0][depth] = lo;
    path[1][depth] = hi;
    ++depth;
    if (s == mid) break;
    if (s < mid)
      hi = mid;
    else
      lo = mid + 1;
  }
  while (depth-- > 0) {
    const uint32_t l = path[0][depth], h = path[1][depth], mid = Mid(l, h);
    m_alive[mid] = live ? m_alive[mid] + 1 : m_alive[mid] - 1;
    uint32_t least = m_live[mid] ? m_id[mid] : kNone;
    if (l < mid) least = std::min(least, m_minId[Mid(l, mid)]);
    if (mid + 1 < h) least = std::min(least, m_minId[Mid(mid + 1, h)]);
    m_minId[mid] = least;
  }
}

uint32_t CEndIndex::Nearest(const GPOINT3D& q) const {
  Best best{INFINITY, kNone};
  Search(0, m_n, q, &best);
  return best.id;
}

// A subtree is worth visiting while it may hold a point at a smaller
// distance, or at the same distance with a smaller id. The bound is the
// distance Dist2Pts3 computes for a point that differs from q on the split
// axis alone by the gap to the split plane: every point beyond the plane
// differs by at least that much, and the rounding of each step is monotonic,
// so no point beyond it can come out nearer.
void CEndIndex::Search(uint32_t lo, uint32_t hi, const GPOINT3D& q, Best* best) const {
  if (lo >= hi) return;
  const uint32_t mid = Mid(lo, hi);
  if (!m_alive[mid] || (best->d == 0.0 && m_minId[mid] > best->id)) return;
  const uint8_t axis = m_axis[mid];
  if (m_live[mid]) {
    const double d = Dist2Pts3(&q, &m_pt[mid]);
    if (d < best->d || (d == best->d && m_id[mid] < best->id)) *best = {d, m_id[mid]};
  }
  const double gap = Coord(q, axis) - Coord(m_pt[mid], axis);
  uint32_t nearLo = lo, nearHi = mid, farLo = mid + 1, farHi = hi;
  if (gap >= 0) std::swap(nearLo, farLo), std::swap(nearHi, farHi);
  Search(nearLo, nearHi, q, best);
  if (farLo >= farHi || !m_alive[Mid(farLo, farHi)]) return;
  const double bound = std::sqrt(gap * gap);
  if (bound > best->d) return;
  if (bound == best->d && m_minId[Mid(farLo, farHi)] > best->id) return;
  Search(farLo, farHi, q, best);
}
