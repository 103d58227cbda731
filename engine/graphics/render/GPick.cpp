/*
 * Turns drawing messages into hit tests against a rectangle on the device. Msg sends a primitive
 * to its handler, which reduces it to points, segments or a closed polygon; Dev projects those
 * through the parent, and OutCode, SegmentTouches or CentreCount decides. A success goes through
 * Hit into m_bHit and m_pHitObj, where it stays until MSG_GPResetHit, and later segment tests are
 * skipped meanwhile. After RecordBounds(true) the same paths run, but Dev collects world points
 * into m_box and Hit does nothing, so the handlers visit the whole geometry.
 */
#include <algorithm>
#include <new>
#include <utility>

#include "graphics/render/CurvePtsImpl.h"
#include "graphics/render/GPickImpl.h"
#include "tarne/GFont.h"

namespace {

// One bit per side lets two points be compared with one AND: a shared bit means both lie beyond
// the same edge, so the segment between them cannot touch the aperture.
enum : uint32_t {
  kAbove = 1,
  kBelow = 2,
  kLeftOf = 4,
  kRightOf = 8,
};

// The half side of a point pick's square aperture, in pixels.
constexpr int32_t kPointMargin = 4;

}  // namespace

// Answers null for a missing argument or a failed allocation. The aperture is set after
// construction because InitPoint already projects through the parent.
IGeoProc* MakeGPick(IGeoProc* parent, const GPOINT3D* point) {
  if (!parent || !point) return nullptr;
  auto* p = new (std::nothrow) CGPick(parent);
  if (p) p->InitPoint(point);
  return p;
}

IGeoProc* MakeGPick(IGeoProc* parent, const GPOINT3D* corner1, const GPOINT3D* corner2) {
  if (!parent || !corner1 || !corner2) return nullptr;
  auto* p = new (std::nothrow) CGPick(parent);
  if (p) p->InitWindow(corner1, corner2);
  return p;
}

// A point that projects to (100, 50) gives the aperture 96..104 by 46..54; as edges are included,
// that is nine pixels each way.
void CGPick::InitPoint(const GPOINT3D* p) {
  const POINT d = Dev(*p);
  m_ap = {d.x - kPointMargin, d.y - kPointMargin, d.x + kPointMargin, d.y + kPointMargin};
}

// The corners may come in any order, and the projection may swap them too, so sorting happens on
// device points: (30, 80) and (10, 20) become left 10, top 20, right 30, bottom 80.
void CGPick::InitWindow(const GPOINT3D* c1, const GPOINT3D* c2) {
  const POINT a = Dev(*c1), b = Dev(*c2);
  m_ap = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void* CGPick::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GPIsHit:
      return RtnBool(m_bHit);
    // The current object is dropped too, so a hit before the next MSG_GPSetObj has no object to
    // name. The pick mode and the aperture survive a reset.
    case MSG_GPResetHit:
      m_bHit = 0;
      m_pHitObj = nullptr;
      m_pObj = nullptr;
      return IM_RTN_NOTHING;
    case MSG_GPIsPick:
      return RtnBool(true);
    case MSG_GPIsOutside:
      return OnIsOutside(MPARMPTR(const GEXT3*));
    case MSG_GPSetHitObj:
      m_pHitObj = MPARMPTR(IDbObject*);
      return IM_RTN_NOTHING;
    case MSG_GPGetHitObj:
      return m_pHitObj;
    // Unlike Hit, this replaces an object already recorded.
    case MSG_GPSetHitObjIfHit:
      if (m_bHit) m_pHitObj = MPARMPTR(IDbObject*);
      return IM_RTN_NOTHING;
    // The base was constructed without a stack of its own, so these must reach the parent before
    // the default branch would answer them.
    case MSG_GPGetTMStack:
    case MSG_GPTMChanged:
      return m_pParent->Msg(idMsg, mp);
    case MSG_GPGetPickMode:
      return RtnInt(m_nMode);
    case MSG_GPSetPickMode:
      m_nMode = MPARMINT;
      return IM_RTN_NOTHING;
    case MSG_GPRect2:
    case MSG_GPRRect2:
      return OnRect(MPARMPTR(const GPRECT2*), false);
    case MSG_GPFillRect2:
    case MSG_GPFillRRect2:
      return OnRect(MPARMPTR(const GPRECT2*), m_nMode == GP_PICK_FILLED);
    case MSG_GPPoint2:
      TestPoint2(MPARMPTR(const GPOINT2D*));
      return IM_RTN_NOTHING;
    case MSG_GPGLine2:
    case MSG_GPLine2:
      if (auto* l = MPARMPTR(const GLINE2D*)) TestSegment(l->start, l->end);
      return IM_RTN_NOTHING;
    case MSG_GPPoly2:
    case MSG_GPPgon2:
      return OnPoints2(MPARMPTR(const MSGS_GPPoints2*), false);
    case MSG_GPFillPgon2:
      return OnPoints2(MPARMPTR(const MSGS_GPPoints2*), true);
    case MSG_GPCir2:
      return OnCurve2(MSG_GCCircle2, MPARMPTR(const void*), false);
    case MSG_GPArc2:
      return OnCurve2(MSG_GCArc2, MPARMPTR(const void*), false);
    case MSG_GPElip2:
      return OnCurve2(MSG_GCEllipse2, MPARMPTR(const void*), false);
    case MSG_GPElA2:
      return OnCurve2(MSG_GCEllArc2, MPARMPTR(const void*), false);
    case MSG_GPFillCir2:
      return OnFillCircle2(MPARMPTR(const GCIR2D*));
    case MSG_GPFillElip2:
      return OnCurve2(MSG_GCEllipse2, MPARMPTR(const void*), true);
    case MSG_GPText2:
      return OnText(MPARMPTR(const void*), false);
    case MSG_GPPoint3:
      TestPoint3(MPARMPTR(const GPOINT3D*));
      return IM_RTN_NOTHING;
    case MSG_GPGLine3:
    case MSG_GPLine3:
      if (auto* l = MPARMPTR(const GLINE3D*)) TestSegment(l->start, l->end);
      return IM_RTN_NOTHING;
    // Filled polygons, circles and ellipses in space are tested on their outlines whatever the
    // pick mode, unlike their 2-D counterparts.
    case MSG_GPPoly3:
    case MSG_GPPgon3:
    case MSG_GPFillPgon3:
      return OnPoints3(MPARMPTR(const MSGS_GPPoints3*));
    case MSG_GPCir3:
    case MSG_GPFillCir3:
      return OnCurve3(MSG_GCCircle3, MPARMPTR(const void*));
    case MSG_GPArc3:
      return OnCurve3(MSG_GCArc3, MPARMPTR(const void*));
    case MSG_GPElip3:
    case MSG_GPFillElip3:
      return OnCurve3(MSG_GCEllipse3, MPARMPTR(const void*));
    case MSG_GPElA3:
      return OnCurve3(MSG_GCEllArc3, MPARMPTR(const void*));
    case MSG_GPText3:
      return OnText(MPARMPTR(const void*), true);
    case MSG_GPBox3:
      return OnBox3(MPARMPTR(const GPOINT3D*));
    case MSG_GPImageRect2:
      return OnImageRect2(MPARMPTR(const MSGS_GPImageRect2*));
    default:
      MSGFWDBASE(CGeoProc);
  }
}

// While recording, the stack transforms a copy in place, so the caller's point stays as it was,
// and z is taken as 0. Otherwise the parent writes the device point into d, which starts at the
// device origin.
POINT CGPick::Dev(const GPOINT2D& p) {
  if (m_bRecord) {
    GPOINT2D w = p;
    if (m_pStack) m_pStack->Msg(MSG_TMSTformP2, MpPtr(&w));
    return Widen({w.x, w.y, 0});
  }
  POINT d{0, 0};
  MSGS_GPWorldToDev2 r{&p, &d};
  m_pParent->Msg(MSG_GPWorldToDev2, MpPtr(&r));
  return d;
}

POINT CGPick::Dev(const GPOINT3D& p) {
  if (m_bRecord) {
    GPOINT3D w = p;
    if (m_pStack) m_pStack->Msg(MSG_TMSTformP3, MpPtr(&w));
    return Widen(w);
  }
  POINT d{0, 0};
  MSGS_GPWorldToDev3 r{&p, &d};
  m_pParent->Msg(MSG_GPWorldToDev3, MpPtr(&r));
  return d;
}

// The first point sets both corners, so the origin does not creep into the box. Points (1, 5, 0)
// and (3, 2, 0) give low (1, 2, 0) and high (3, 5, 0).
POINT CGPick::Widen(const GPOINT3D& w) {
  if (!m_bBoxSet) {
    m_box.low = m_box.high = w;
    m_box.valid = 1;
    m_bBoxSet = true;
  } else {
    m_box.low = {std::min(m_box.low.x, w.x), std::min(m_box.low.y, w.y), std::min(m_box.low.z, w.z)};
    m_box.high = {std::max(m_box.high.x, w.x), std::max(m_box.high.y, w.y), std::max(m_box.high.z, w.z)};
  }
  return {0, 0};
}

// Switching either way discards the recorded box and the hit, so RecordedBounds must be read
// before recording is turned off. The stack is fetched once here and used for all points until the
// next call.
void CGPick::RecordBounds(bool on) {
  m_bRecord = on;
  m_bBoxSet = false;
  m_bHit = 0;
  m_pHitObj = nullptr;
  // Geometry reaches the device through the stack's matrix at the time it
  // is sent: that is where it lies in the world.
  m_pStack = on ? static_cast<IMObject*>(m_pParent->Msg(MSG_GPGetTMStack, 0)) : nullptr;
}

// A null out just asks whether anything was recorded.
bool CGPick::RecordedBounds(GEXT3* out) const {
  if (!m_bBoxSet) return false;
  if (out) *out = m_box;
  return true;
}

// A segment's clipped ends stay between its ends, and a filled shape is hit
// only when the aperture's centre lies between its extreme points, so the
// points' box bounds every hit.
void CGPick::Hit(bool withObject) {
  // Leaving m_bHit at 0 also keeps the loops that stop at a hit running to their last point.
  if (m_bRecord) return;
  m_bHit = 1;
  // The first object stays recorded when later geometry hits as well. Without withObject the hit
  // counts but names nothing, leaving the object to a message such as MSG_GPSetHitObjIfHit.
  if (withObject && !m_pHitObj) m_pHitObj = m_pObj;
}

// The comparisons are strict, so a point exactly on an edge gets 0 and counts as inside.
uint32_t CGPick::OutCode(int64_t x, int64_t y) const {
  uint32_t c = 0;
  if (y < m_ap.top) c |= kAbove;
  if (y > m_ap.bottom) c |= kBelow;
  if (x < m_ap.left) c |= kLeftOf;
  if (x > m_ap.right) c |= kRightOf;
  return c;
}

// Moves an outside end onto an aperture edge of one of its bits (x edges
// first), the other coordinate following the segment with truncating
// division, until the segment is accepted or rejected.
bool CGPick::SegmentTouches(POINT a, POINT b) const {
  int64_t x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  // Each move puts one end onto an edge it does not leave again: four moves
  // an end at most.
  for (int pass = 0; pass < 16; ++pass) {
    const uint32_t c1 = OutCode(x1, y1), c2 = OutCode(x2, y2);
    if (c1 & c2) return false;
    if ((c1 | c2) == 0) return true;
    // The ends share no bit here, so on the axis chosen below the other end is not beyond the same
    // edge. The two coordinates therefore differ and the division has a nonzero divisor.
    const bool first = c1 != 0;
    int64_t& px = first ? x1 : x2;
    int64_t& py = first ? y1 : y2;
    const int64_t qx = first ? x2 : x1, qy = first ? y2 : y1;
    const uint32_t c = first ? c1 : c2;
    // Products of 33-bit differences need more than 64 bits.
    if (c & (kLeftOf | kRightOf)) {
      // With the aperture 96..104 by 46..54, the segment (90, 40) to (110, 60) first moves its
      // start to x = 96, y = 40 + 20 * 6 / 20 = 46. The next pass moves its end to (104, 54), and
      // the third accepts.
      const int64_t ex = (c & kLeftOf) ? m_ap.left : m_ap.right;
      py += static_cast<int64_t>(static_cast<__int128>(qy - py) * (ex - px) / (qx - px));
      px = ex;
    } else {
      const int64_t ey = (c & kAbove) ? m_ap.top : m_ap.bottom;
      px += static_cast<int64_t>(static_cast<__int128>(qx - px) * (ey - py) / (qy - py));
      py = ey;
    }
  }
  return false;
}

// An edge counts when exactly one end lies left of the centre and the edge
// passes below it (device y grows downwards).
void CGPick::CentreCount::Edge(POINT a, POINT b) {
  // With a left of b, r - m is positive, so the cross-multiplied comparison below keeps its
  // direction without a division.
  if (b.x < a.x) std::swap(a, b);
  const int64_t m = a.x, l = a.y, r = b.x, o = b.y;
  // The test is half-open: a vertex exactly on the centre's column counts as right of it, so a
  // boundary passing through it there is counted once, not twice. Vertical edges drop out as well.
  if ((m < cx) == (r < cx)) return;
  // For the centre (100, 50), an edge from (90, 60) to (110, 60) gives 20 * -10 < 0 and counts; at
  // y = 40 it gives 20 * 10 < 0 and does not.
  if ((r - m) * (cy - l) < (o - l) * (cx - m)) ++crossings;
}

void CGPick::TestPoint2(const GPOINT2D* p) {
  if (!p) return;
  const POINT d = Dev(*p);
  if (OutCode(d.x, d.y) == 0) Hit(true);
}

void CGPick::TestPoint3(const GPOINT3D* p) {
  if (!p) return;
  const POINT d = Dev(*p);
  if (OutCode(d.x, d.y) == 0) Hit(false);
}

// Skips even the projection once something was hit. While recording, m_bHit stays 0, so both ends
// still widen the box.
template <class P>
void CGPick::TestSegment(const P& a, const P& b) {
  if (m_bHit) return;
  if (SegmentTouches(Dev(a), Dev(b))) Hit(true);
}

// Draws no closing edge: a closed outline must repeat its first point. A single point is tested as
// a point and hits without naming the object.
template <class P>
void CGPick::TestPolyline(const P* pts, uint32_t n) {
  if (!pts || n == 0) return;
  POINT prev = Dev(pts[0]);
  if (n == 1) {
    if (OutCode(prev.x, prev.y) == 0) Hit(false);
    return;
  }
  for (uint32_t k = 1; k < n && !m_bHit; ++k) {
    const POINT cur = Dev(pts[k]);
    if (SegmentTouches(prev, cur)) Hit(true);
    prev = cur;
  }
}

// Only the aperture's centre decides; the last point repeats the first.
template <class P>
void CGPick::TestFilled(const P* pts, uint32_t n) {
  if (m_nMode == GP_PICK_OUTLINE) return TestPolyline(pts, n);
  // Four points are the least for an area: a triangle plus its repeated first point.
  if (!pts || n < 4 || m_bHit) return;
  // The differences are taken in 64 bits so that a wide aperture cannot overflow; 96..104 gives 96
  // + 8 / 2 = 100.
  CentreCount cc{m_ap.left + (int64_t{m_ap.right} - m_ap.left) / 2,
                 m_ap.top + (int64_t{m_ap.bottom} - m_ap.top) / 2};
  // Starting from the last distinct point makes the closing edge the first one counted. For a
  // rectangle's five points the edges are 3-0, 0-1, 1-2 and 2-3; the repeated point is left out.
  POINT prev = Dev(pts[n - 2]);
  for (uint32_t k = 0; k + 1 < n; ++k) {
    const POINT cur = Dev(pts[k]);
    cc.Edge(prev, cur);
    prev = cur;
  }
  if (cc.crossings & 1) Hit(true);
}

void* CGPick::OnRect(const GPRECT2* r, bool filled) {
  if (!r) return IM_RTN_NOTHING;
  // The record's y is the upper edge in world coordinates, and h goes down from it: x 0, y 10, w
  // 4, h 3 spans y 7 to 10.
  const GPOINT2D pts[5] = {
      {r->x, r->y}, {r->x + r->w, r->y}, {r->x + r->w, r->y - r->h}, {r->x, r->y - r->h}, {r->x, r->y}};
  if (filled)
    TestFilled(pts, 5);
  else
    TestPolyline(pts, 5);
  return IM_RTN_NOTHING;
}

void* CGPick::OnPoints2(const MSGS_GPPoints2* r, bool filled) {
  if (!r) return IM_RTN_NOTHING;
  if (filled)
    TestFilled(r->points, r->n);
  else
    TestPolyline(r->points, r->n);
  return IM_RTN_NOTHING;
}

void* CGPick::OnPoints3(const MSGS_GPPoints3* r) {
  if (r) TestPolyline(r->points, r->n);
  return IM_RTN_NOTHING;
}

// The curve is tested as the chords between the points that CCurvePts makes; when it makes none,
// nothing is hit. The points belong to c, so the test must finish before it goes out of scope.
void* CGPick::OnCurve2(MSGID gcMsg, const void* shape, bool filled) {
  CCurvePts c;
  if (!c.Make(gcMsg, shape, false)) return IM_RTN_NOTHING;
  if (filled)
    TestFilled(c.Pts2(), c.Count());
  else
    TestPolyline(c.Pts2(), c.Count());
  return IM_RTN_NOTHING;
}

// A disc whose interior misses the aperture's centre may still be crossed
// by it: its horizontal diameter catches a click on a thin disc.
void* CGPick::OnFillCircle2(const GCIR2D* c) {
  if (!c) return IM_RTN_NOTHING;
  OnCurve2(MSG_GCCircle2, c, true);
  // In outline mode the interior must not hit, so the diameter is left out. While recording in
  // another mode, its ends widen the box as well.
  if (m_nMode != GP_PICK_OUTLINE && !m_bHit)
    TestSegment(GPOINT2D{c->centre.x - c->radius, c->centre.y},
                GPOINT2D{c->centre.x + c->radius, c->centre.y});
  return IM_RTN_NOTHING;
}

void* CGPick::OnCurve3(MSGID gcMsg, const void* shape) {
  CCurvePts c;
  if (c.Make(gcMsg, shape, true)) TestPolyline(c.Pts3(), c.Count());
  return IM_RTN_NOTHING;
}

// Text is hit on its baseline, which the font gives for the measured width.
void* CGPick::OnText(const void* rec, bool is3d) {
  // MSGS_GPText2 starts with the fields of MSGS_GPText3.
  auto* r = static_cast<const MSGS_GPText3*>(rec);
  if (!r || !r->font || !r->rec) return IM_RTN_NOTHING;
  // The width must be measured first, since the baseline request takes it as input.
  double width = 0;
  MSGS_GFontMeasure m{this, r->rec, r->text, &width};
  r->font->Msg(is3d ? MSG_GFontMeasure3 : MSG_GFontMeasure2, MpPtr(&m));
  if (is3d) {
    MSGS_GFontBaseLine3 q{r->rec, width, {}};
    r->font->Msg(MSG_GFontBaseLine3, MpPtr(&q));
    TestSegment(q.out[0], q.out[1]);
  } else {
    MSGS_GFontBaseLine2 q{r->rec, width, {}};
    r->font->Msg(MSG_GFontBaseLine2, MpPtr(&q));
    TestSegment(q.out[0], q.out[1]);
  }
  return IM_RTN_NOTHING;
}

void* CGPick::OnBox3(const GPOINT3D* corner) {
  if (!corner) return IM_RTN_NOTHING;
  // The box spans from the origin of the current coordinates to the corner, whose coordinates may
  // be negative; the transformation places it. Its faces are closed loops tested as lines, so a
  // click within a face away from its edges does not hit.
  const double x = corner->x, y = corner->y, z = corner->z;
  const GPOINT3D faces[6][5] = {
      {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, 0}},
      {{0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}, {0, 0, z}},
      {{0, 0, 0}, {x, 0, 0}, {x, 0, z}, {0, 0, z}, {0, 0, 0}},
      {{0, y, 0}, {x, y, 0}, {x, y, z}, {0, y, z}, {0, y, 0}},
      {{0, 0, 0}, {0, y, 0}, {0, y, z}, {0, 0, z}, {0, 0, 0}},
      {{x, 0, 0}, {x, y, 0}, {x, y, z}, {x, 0, z}, {x, 0, 0}},
  };
  for (const auto& f : faces) TestPolyline(f, 5);
  return IM_RTN_NOTHING;
}

void* CGPick::OnImageRect2(const MSGS_GPImageRect2* r) {
  if (!r) return IM_RTN_NOTHING;
  // Just the frame of the image is tested, in either pick mode; p1 and p2 may be any two opposite
  // corners.
  const GPOINT2D pts[5] = {
      {r->p1.x, r->p1.y}, {r->p2.x, r->p1.y}, {r->p2.x, r->p2.y}, {r->p1.x, r->p2.y}, {r->p1.x, r->p1.y}};
  TestPolyline(pts, 5);
  return IM_RTN_NOTHING;
}

void* CGPick::OnIsOutside(const GEXT3* box) {
  // Without a valid box the answer is "not outside", so the caller goes on to send the geometry.
  if (!box || !box->valid) return RtnBool(false);
  // These calls precede the recording check, so in bounds mode both corners widen the recorded
  // box.
  const POINT a = Dev(box->low), b = Dev(box->high);
  // An object culled by its box would hide the geometry it sends otherwise.
  if (m_bRecord) return RtnBool(false);
  // For an aperture of 96..104, corners at x 110 and 130 share the right bit and answer true;
  // corners at 90 and 110 share no x bit.
  return RtnBool((OutCode(a.x, a.y) & OutCode(b.x, b.y)) != 0);
}
