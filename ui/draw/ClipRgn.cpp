/*
 * Keeps the stack of clip entries that decides which pixels drawing may touch, driven by messages
 * that Msg unpacks and hands to the private methods. A push only raises the level; the rectangles
 * and polygon stencils added after it carry that level, and the matching pop takes them off again
 * as a tail. The stack owns one reference to each stencil it stores and releases it on pop, reset
 * or destruction.
 */
#include <new>

#include "draw/ClipRgnImpl.h"

CClipRgn::CClipRgn() { m_entries[0] = {nullptr, {0, 0, 0, 0}, 0, 0}; }

CClipRgn::~CClipRgn() {
  for (uint32_t i = 1; i < m_count; ++i)
    if (m_entries[i].stencil) m_entries[i].stencil->Release();
}

void CClipRgn::Reset(int32_t width, int32_t height) {
  for (uint32_t i = 1; i < m_count; ++i)
    if (m_entries[i].stencil) m_entries[i].stencil->Release();
  // Released slots keep their old pointers: the loops stop at m_count, and Add overwrites a whole
  // slot when it takes it.
  m_count = 1;
  m_level = 0;
  m_dropped.clear();
  // Edges are inclusive: 640 x 480 gives right 639 and bottom 479, and a zero width gives right
  // -1, so no pixel passes.
  m_entries[0].rect = {0, 0, width - 1, height - 1};
}

void CClipRgn::Pop() {
  // An unbalanced pop at level 0 would wrap the level and drop entries the
  // caller did not add after a push: it changes nothing.
  if (m_level == 0) return;
  while (!m_dropped.empty() && m_dropped.back().first >= m_level) m_dropped.pop_back();
  while (m_count > 1 && m_entries[m_count - 1].level >= m_level) {
    --m_count;
    if (m_entries[m_count].stencil) m_entries[m_count].stencil->Release();
    m_entries[m_count].stencil = nullptr;
  }
  --m_level;
}

// Takes over the caller's reference to st, stored or not, so the caller must not release it
// afterwards.
void CClipRgn::Add(const RECT& r, CStencil* st, bool exclude) {
  if (m_count >= kCapacity) {
    // Full: the entry does not restrict drawing, but its pop still matches.
    if (st) st->Release();
    if (!m_dropped.empty() && m_dropped.back().first == m_level)
      ++m_dropped.back().second;
    else
      m_dropped.emplace_back(m_level, 1);
    return;
  }
  m_entries[m_count++] = {st, r, m_level, static_cast<uint8_t>(exclude ? 1 : 0)};
}

void CClipRgn::AddPolygons(const POINT* points, const uint32_t* counts, uint32_t n, bool exclude) {
  CStencil* st = CStencil::Create(m_entries[0].rect);
  if (!st) return;
  st->Polygons(points, counts, n, true);
  Add(st->Bounds(), st, exclude);
}

void* CClipRgn::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DrawClipReset: {
      auto* r = MPARMPTR(const MSGS_DrawXY*);
      if (r) Reset(r->x, r->y);
      return nullptr;
    }
    case MSG_DrawClipTest: {
      auto* r = MPARMPTR(const MSGS_DrawXY*);
      return RtnBool(r && Test(r->x, r->y));
    }
    case MSG_DrawClipPush:
      Push();
      return nullptr;
    case MSG_DrawClipPop:
      Pop();
      return nullptr;
    case MSG_DrawClipRect:
    case MSG_DrawClipExcludeRect:
      if (auto* r = MPARMPTR(const RECT*)) Add(*r, nullptr, idMsg == MSG_DrawClipExcludeRect);
      return nullptr;
    case MSG_DrawClipPolygon:
    case MSG_DrawClipPolygon2:
      if (auto* r = MPARMPTR(const MSGS_DrawPoints*); r && r->n > 0) {
        auto n = static_cast<uint32_t>(r->n);
        AddPolygons(r->points, &n, 1, false);
      }
      return nullptr;
    case MSG_DrawClipPolyPolygon:
    case MSG_DrawClipExcludePolyPolygon:
      if (auto* r = MPARMPTR(const MSGS_DrawClipPolyPoly*); r && r->n > 0 && r->counts)
        AddPolygons(r->points, r->counts, static_cast<uint32_t>(r->n),
                    idMsg == MSG_DrawClipExcludePolyPolygon);
      return nullptr;
    case MSG_DrawClipBounds:
      // Hands out the live rectangle, not a copy: a later reset changes what the caller sees.
      return &m_entries[0].rect;
  }
  return IM_RTN_IGNORED;
}

IMObject* MakeClipRgn() { return new (std::nothrow) CClipRgn; }
