#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "graphics/render/EndIndexImpl.h"
#include "graphics/render/GFClip3Impl.h"
#include "tarnc/GPoint.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/SystemM.h"

namespace {

// The most entries whose bytes MSG_SysRealloc can still count in 32 bits.
constexpr uint32_t kMaxEntries = 0xFFFFFFFFu / sizeof(GFCENTRY);

IMObject* Sys() { return pgp ? pgp[hSystemM] : nullptr; }

}  // namespace

IGFClip3* MakeGFClip3(IGeoProc* parent) { return new (std::nothrow) CGFClip3(parent); }

CGFClip3::CGFClip3(IGeoProc* parent) : m_pParent(parent) {
  // When the first buffer cannot be had, the first add tries again.
  if (IMObject* sys = Sys()) {
    m_pEntries = static_cast<GFCENTRY*>(sys->Msg(MSG_SysAlloc, kFirstCapacity * sizeof(GFCENTRY)));
    if (m_pEntries) m_nCap = kFirstCapacity;
  }
}

CGFClip3::~CGFClip3() {
  if (m_pEntries) {
    if (IMObject* sys = Sys()) sys->Msg(MSG_SysFree, MpPtr(m_pEntries));
  }
}

void* CGFClip3::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GFCAddPgon2:
      return OnAdd(MPARMPTR(const MSGS_GFCPath*), false, true);
    case MSG_GFCAddPgon3:
      return OnAdd(MPARMPTR(const MSGS_GFCPath*), true, true);
    case MSG_GFCAddPath2:
      return OnAdd(MPARMPTR(const MSGS_GFCPath*), false, false);
    case MSG_GFCAddPath3:
      return OnAdd(MPARMPTR(const MSGS_GFCPath*), true, false);
    case MSG_GFCReset:
      return OnReset();
    case MSG_GFCJoin:
      return OnJoin();
    case MSG_GPFClipStroke:
      return OnStroke();
    case MSG_GPFClipFill:
      return OnFill();
    case MSG_GPFClipBounds:
      return OnBounds(MPARMPTR(double*));
    default:
      return IM_RTN_NOTHING;
  }
}

// Grows by whole steps of 1024 entries, the fewest that make room.
bool CGFClip3::Reserve(uint32_t n) {
  const uint64_t need = uint64_t{m_nCount} + n;
  if (need <= m_nCap) return true;
  if (need > kMaxEntries) return false;
  IMObject* sys = Sys();
  if (!sys) return false;
  const uint32_t cap = m_nCap - ((m_nCap - m_nCount - n) | (kGrowStep - 1)) + (kGrowStep - 1);
  if (uint64_t{cap} > kMaxEntries) return false;
  GFCENTRY* e;
  if (m_pEntries) {
    MSGS_SysRealloc r{m_pEntries, static_cast<uint32_t>(cap * sizeof(GFCENTRY))};
    e = static_cast<GFCENTRY*>(sys->Msg(MSG_SysRealloc, MpPtr(&r)));
  } else {
    e = static_cast<GFCENTRY*>(sys->Msg(MSG_SysAlloc, cap * sizeof(GFCENTRY)));
  }
  if (!e) return false;  // the old buffer and its entries stay as they were
  m_pEntries = e;
  m_nCap = cap;
  return true;
}

void* CGFClip3::OnAdd(const MSGS_GFCPath* r, bool is3d, bool closed) {
  if (!r || !r->points || r->n == 0 || !Reserve(r->n)) return IM_RTN_NOTHING;
  const uint32_t old = m_nCount, n = r->n;
  const auto* p2 = static_cast<const GPOINT2D*>(r->points);
  const auto* p3 = static_cast<const GPOINT3D*>(r->points);
  for (uint32_t k = 0; k < n; ++k) {
    GFCENTRY& e = m_pEntries[old + k];
    if (is3d)
      e = {p3[k].x, p3[k].y, p3[k].z, old + k + 1, old + k - 1, GFC_VERTEX | GFC_3D, 0};
    else
      e = {p2[k].x, p2[k].y, 0.0, old + k + 1, old + k - 1, GFC_VERTEX, 0};
  }
  const uint32_t last = old + n - 1;
  m_pEntries[last].next = old;
  m_pEntries[old].prev = last;
  if (closed) {
    m_pEntries[old].flags |= GFC_HEAD;
  } else {
    m_pEntries[old].flags |= GFC_START;
    m_pEntries[last].flags |= GFC_END;
    m_bOpen = 1;
  }
  m_nCount = old + n;
  return IM_RTN_NOTHING;
}

void* CGFClip3::OnReset() {
  m_nCount = 0;
  m_bOpen = 0;
  return IM_RTN_NOTHING;
}

// Reverses the ring that holds from: every entry's links are exchanged, and
// the path's two free ends exchange their roles.
void CGFClip3::Reverse(uint32_t from) {
  uint32_t k = from;
  for (uint32_t steps = 0; steps < m_nCount; ++steps) {
    GFCENTRY& e = m_pEntries[k];
    std::swap(e.next, e.prev);
    if (e.flags & GFC_FREE) {
      const uint32_t f = e.flags & GFC_FREE;
      e.flags = (e.flags & ~GFC_FREE) | (f == GFC_FREE ? GFC_FREE : f ^ GFC_FREE);
    }
    k = e.prev;  // the old next
    if (k == from) break;
  }
}

// Joins the path whose free end is i to the path whose free end is c, end to
// start. An end of a one-point path (both flags) takes whichever role the
// other end leaves it; two ends of the same role make the second path turn.
void CGFClip3::Splice(uint32_t i, uint32_t c) {
  const uint32_t fi = m_pEntries[i].flags & GFC_FREE, fc = m_pEntries[c].flags & GFC_FREE;
  bool iStart;
  if (fi == GFC_FREE)
    iStart = (fc & GFC_END) != 0;
  else
    iStart = fi == GFC_START;
  if (fc != GFC_FREE && fi != GFC_FREE && (fc == GFC_START) == iStart) Reverse(c);
  GFCENTRY* e = m_pEntries;
  uint32_t first, last;  // the merged path's new free ends
  if (iStart) {
    const uint32_t o = e[i].prev;  // the end of i's path
    const uint32_t t = e[c].next;  // the start of c's path
    e[i].prev = c;
    e[c].next = i;
    e[o].next = t;
    e[t].prev = o;
    first = t;  // t ... c, i ... o
    last = o;
  } else {
    const uint32_t o = e[i].next;  // the start of i's path
    const uint32_t t = e[c].prev;  // the end of c's path
    e[i].next = c;
    e[c].prev = i;
    e[o].prev = t;
    e[t].next = o;
    first = o;  // o ... i, c ... t
    last = t;
  }
  e[i].flags &= ~GFC_FREE;
  e[c].flags &= ~GFC_FREE;
  e[first].flags = (e[first].flags & ~GFC_FREE) | GFC_START;
  e[last].flags = (e[last].flags & ~GFC_FREE) | GFC_END;
}

// Joins open paths until each is closed, always taking the first free end in
// entry order and the free end nearest to it (the lower entry on equal
// distances). The free ends sit in a spatial index, so a group of many paths
// joins in n log n rather than n squared.
void* CGFClip3::OnJoin() {
  if (!m_bOpen || m_nCount == 0) return IM_RTN_NOTHING;
  std::vector<uint32_t> ends;
  std::vector<GPOINT3D> pts;
  for (uint32_t k = 0; k < m_nCount; ++k) {
    if (m_pEntries[k].flags & GFC_FREE) {
      ends.push_back(k);
      pts.push_back(Pt(k));
    }
  }
  CEndIndex index;
  index.Build(ends, pts, m_nCount);
  for (uint32_t next = 0; next < ends.size(); ++next) {
    const uint32_t i = ends[next];
    if (!(m_pEntries[i].flags & GFC_FREE)) continue;
    if (i == m_nCount - 1) break;
    index.Remove(i);
    const uint32_t c = index.Nearest(Pt(i));
    if (c == CEndIndex::kNone) break;
    index.Remove(c);
    GFCENTRY* e = m_pEntries;
    if (c == e[i].prev || e[c].prev == i) {
      // The two ends of one path: its ring already links them.
      e[i].flags = (e[i].flags & ~GFC_FREE) | GFC_HEAD;
      e[c].flags &= ~GFC_FREE;
    } else {
      Splice(i, c);
      // The end of a one-point path stays free on the other side of the join.
      if (e[c].flags & GFC_FREE) index.Restore(c);
      if (e[i].flags & GFC_FREE) {
        index.Restore(i);
        --next;
      }
    }
  }
  m_bOpen = 0;
  return IM_RTN_NOTHING;
}

void* CGFClip3::OnStroke() {
  if (m_nCount == 0 || !m_pParent || AsU32(m_pParent->Msg(MSG_GPGetLColor, 0)) == 0) return IM_RTN_NOTHING;
  for (uint32_t h = 0; h < m_nCount; ++h) {
    if (!(m_pEntries[h].flags & GFC_HEAD)) continue;
    uint32_t k = h;
    for (uint32_t steps = 0; steps < m_nCount; ++steps) {
      const GFCENTRY& e = m_pEntries[k];
      if ((e.flags & GFC_VERTEX) && (m_pEntries[e.next].flags & GFC_VERTEX)) {
        GLINE3D l{Pt(k), Pt(e.next)};
        m_pParent->Msg(MSG_GPLine3, MpPtr(&l));
      }
      k = e.next;
      if (k == h) break;
    }
  }
  return IM_RTN_NOTHING;
}

// Each contour goes back without the points that repeat their successor,
// then closed once more by its head.
void* CGFClip3::OnFill() {
  if (m_nCount == 0 || !m_pParent) return IM_RTN_NOTHING;
  m_pParent->Msg(MSG_GPPathBegin, 0);
  for (uint32_t h = 0; h < m_nCount; ++h) {
    if (!(m_pEntries[h].flags & GFC_HEAD)) continue;
    uint32_t k = h;
    for (uint32_t steps = 0; steps < m_nCount; ++steps) {
      GPOINT3D p = Pt(k), q = Pt(m_pEntries[k].next);
      if (!DNSame3(&p, &q)) m_pParent->Msg(MSG_GPPathVertex, MpPtr(&p));
      k = m_pEntries[k].next;
      if (k == h) break;
    }
    GPOINT3D head = Pt(h);
    m_pParent->Msg(MSG_GPPathVertex, MpPtr(&head));
    m_pParent->Msg(MSG_GPPathVertex, 0);
  }
  m_pParent->Msg(MSG_GPPathEnd, 0);
  return IM_RTN_NOTHING;
}

void* CGFClip3::OnBounds(double* out) {
  bool any = false;
  double lx = 0, ly = 0, hx = 0, hy = 0;
  for (uint32_t h = 0; h < m_nCount; ++h) {
    if (!(m_pEntries[h].flags & GFC_HEAD)) continue;
    uint32_t k = h;
    for (uint32_t steps = 0; steps < m_nCount; ++steps) {
      const GFCENTRY& e = m_pEntries[k];
      if (!any) {
        lx = hx = e.x;
        ly = hy = e.y;
        any = true;
      } else {
        lx = std::min(lx, e.x);
        hx = std::max(hx, e.x);
        ly = std::min(ly, e.y);
        hy = std::max(hy, e.y);
      }
      k = e.next;
      if (k == h) break;
    }
  }
  if (!any || !out) return RtnBool(false);
  out[0] = lx;
  out[1] = hy;
  out[2] = hx;
  out[3] = ly;
  return RtnBool(true);
}
