// The extents processor: accumulates the box of everything sent to it, each
// point taken through the processor's own transformation stack.
#include <new>

#include "graphics/render/BoundsKernelImpl.h"
#include "graphics/render/CurvePtsImpl.h"
#include "tarnc/GMatrix.h"
#include "tarne/GFont.h"

namespace {

// The comparison is exact: a matrix a rounding error away from identity counts as a placement and
// takes the point-by-point path.
bool IsIdentity(const TMATD* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m->m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

// Drawing messages are reduced to runs of points that end in Add2 or Add3, which place them and
// widen m_box. While m_box.valid is zero the corners hold no meaning; the first point sets both,
// and later ones can only widen them.
class CGExtents final : public CGeoProc {
 public:
  CGExtents() {
    // Remembers the address of the matrix current at construction, when nothing has been pushed
    // through this object yet. Placement compares against it.
    if (m_pTMS) m_pLevel0 = static_cast<const TMATD*>(m_pTMS->Msg(MSG_TMSGetPtr, 0));
  }
  void* Msg(MSGDISPATCH) override;

 private:
  // The stack's current matrix, or null when it is the identity: then the
  // points are taken as they come, in runs, without a message per point.
  const TMATD* Placement() const;
  void Add2(const GPOINT2D* p, uint32_t n);
  void Add3(const GPOINT3D* p, uint32_t n);
  void Start2(const GPOINT2D& p);
  void Start3(const GPOINT3D& p);

  void* OnPoints2(const MSGS_GPPoints2* r);
  void* OnPoints3(const MSGS_GPPoints3* r);
  void* OnRect(const GPRECT2* r);
  void* OnCurve(MSGID gcMsg, const void* shape, bool is3d);
  void* OnText2(const MSGS_GPText2* r);
  void* OnText3(const MSGS_GPText3* r);
  void* OnBox3(const GPOINT3D* corner);
  void* OnWorldBox(const GEXT3* box);
  void* OnImageRect2(const MSGS_GPImageRect2* r);

  GEXT3 m_box{};
  const TMATD* m_pLevel0 = nullptr;  // the stack's bottom level, which places nothing
};

void* CGExtents::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_GPGetExt:
      // The caller gets the live box, not a copy. It must check valid before reading the corners,
      // and later drawing changes what it sees.
      return &m_box;
    case MSG_GPResetExt:
      // Clearing the flag is enough, since the next point overwrites both corners.
      m_box.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_GPIsExtents:
      return RtnBool(true);
    case MSG_GPTakeWorldBox:
      return OnWorldBox(MPARMPTR(const GEXT3*));
    case MSG_GPPoint2:
      Add2(MPARMPTR(const GPOINT2D*), 1);
      return IM_RTN_NOTHING;
    case MSG_GPGLine2:
    case MSG_GPLine2:
      // A line's two ends are read as an array of two points, so end must directly follow start in
      // the structure.
      if (auto* l = MPARMPTR(const GLINE2D*)) Add2(&l->start, 2);
      return IM_RTN_NOTHING;
    case MSG_GPPoly2:
    case MSG_GPPgon2:
    case MSG_GPFillPgon2:
      return OnPoints2(MPARMPTR(const MSGS_GPPoints2*));
    case MSG_GPRect2:
    case MSG_GPFillRect2:
    case MSG_GPRRect2:
    case MSG_GPFillRRect2:
      return OnRect(MPARMPTR(const GPRECT2*));
    case MSG_GPCir2:
    case MSG_GPFillCir2:
      return OnCurve(MSG_GCCircle2, MPARMPTR(const void*), false);
    case MSG_GPArc2:
      return OnCurve(MSG_GCArc2, MPARMPTR(const void*), false);
    case MSG_GPElip2:
    case MSG_GPFillElip2:
      return OnCurve(MSG_GCEllipse2, MPARMPTR(const void*), false);
    case MSG_GPElA2:
      return OnCurve(MSG_GCEllArc2, MPARMPTR(const void*), false);
    case MSG_GPText2:
      return OnText2(MPARMPTR(const MSGS_GPText2*));
    case MSG_GPImageRect2:
      return OnImageRect2(MPARMPTR(const MSGS_GPImageRect2*));
    case MSG_GPPoint3:
    case MSG_GPPathVertex:
      // A null vertex, as sent to finish a contour, is dropped by Add3 and leaves the box alone.
      Add3(MPARMPTR(const GPOINT3D*), 1);
      return IM_RTN_NOTHING;
    case MSG_GPGLine3:
    case MSG_GPLine3:
      if (auto* l = MPARMPTR(const GLINE3D*)) Add3(&l->start, 2);
      return IM_RTN_NOTHING;
    case MSG_GPPoly3:
    case MSG_GPPgon3:
    case MSG_GPFillPgon3:
      return OnPoints3(MPARMPTR(const MSGS_GPPoints3*));
    case MSG_GPCir3:
    case MSG_GPFillCir3:
      return OnCurve(MSG_GCCircle3, MPARMPTR(const void*), true);
    case MSG_GPArc3:
      return OnCurve(MSG_GCArc3, MPARMPTR(const void*), true);
    case MSG_GPElip3:
    case MSG_GPFillElip3:
      return OnCurve(MSG_GCEllipse3, MPARMPTR(const void*), true);
    case MSG_GPElA3:
      return OnCurve(MSG_GCEllArc3, MPARMPTR(const void*), true);
    case MSG_GPText3:
      return OnText3(MPARMPTR(const MSGS_GPText3*));
    case MSG_GPBox3:
      return OnBox3(MPARMPTR(const GPOINT3D*));
    default:
      MSGFWDBASE(CGeoProc);
  }
}

// Asked anew for every run, since the stack can change between messages. The address test comes
// first and spares the sixteen comparisons at the bottom level.
const TMATD* CGExtents::Placement() const {
  if (!m_pTMS) return nullptr;
  auto* m = static_cast<const TMATD*>(m_pTMS->Msg(MSG_TMSGetPtr, 0));
  return m && m != m_pLevel0 && !IsIdentity(m) ? m : nullptr;
}

// A box begun by a flat point starts with z = 0 at both corners.
void CGExtents::Start2(const GPOINT2D& p) {
  m_box.low = {p.x, p.y, 0.0};
  m_box.high = {p.x, p.y, 0.0};
  m_box.valid = 1;
}

void CGExtents::Start3(const GPOINT3D& p) {
  m_box.low = p;
  m_box.high = p;
  m_box.valid = 1;
}

void CGExtents::Add2(const GPOINT2D* p, uint32_t n) {
  if (!p || n == 0) return;
  if (Placement()) {
    // The stack decides how a point is placed (its level 0 places nothing).
    for (uint32_t k = 0; k < n; ++k) {
      // The stack transforms in place, so it gets a copy and the caller's points stay as they
      // were.
      GPOINT2D q = p[k];
      m_pTMS->Msg(MSG_TMSTformP2, MpPtr(&q));
      if (!m_box.valid)
        Start2(q);
      else
        BoundsPts2(&q, 1, &m_box.low.x, &m_box.high.x);
    }
    return;
  }
  // The first point seeds the box, because the stale corners must not take part in the minimum and
  // maximum. A run of one point then leaves n at zero for the call below.
  if (!m_box.valid) {
    Start2(*p);
    ++p;
    --n;
  }
  BoundsPts2(p, n, &m_box.low.x, &m_box.high.x);
}

void CGExtents::Add3(const GPOINT3D* p, uint32_t n) {
  if (!p || n == 0) return;
  if (Placement()) {
    for (uint32_t k = 0; k < n; ++k) {
      // Works as in Add2: a copy is placed and added on its own, so the first placed point, not
      // the raw one, seeds the box.
      GPOINT3D q = p[k];
      m_pTMS->Msg(MSG_TMSTformP3, MpPtr(&q));
      if (!m_box.valid)
        Start3(q);
      else
        BoundsPts3(&q, 1, &m_box.low.x, &m_box.high.x);
    }
    return;
  }
  if (!m_box.valid) {
    Start3(*p);
    ++p;
    --n;
  }
  BoundsPts3(p, n, &m_box.low.x, &m_box.high.x);
}

void* CGExtents::OnPoints2(const MSGS_GPPoints2* r) {
  if (r) Add2(r->points, r->n);
  return IM_RTN_NOTHING;
}

void* CGExtents::OnPoints3(const MSGS_GPPoints3* r) {
  if (r) Add3(r->points, r->n);
  return IM_RTN_NOTHING;
}

// Two opposite corners; a rounded rectangle counts as its bounding rectangle.
void* CGExtents::OnRect(const GPRECT2* r) {
  if (!r) return IM_RTN_NOTHING;
  // y is the top edge and h runs downward: x = 0, y = 10, w = 4, h = 3 gives the corners (0, 10)
  // and (4, 7).
  const GPOINT2D c[2] = {{r->x, r->y}, {r->x + r->w, r->y - r->h}};
  Add2(c, 2);
  return IM_RTN_NOTHING;
}

// The curve is turned into points and sent back through Msg as a polyline, so the stack places
// them like points from a caller. The box is therefore that of the generated points. A shape that
// Make refuses adds nothing.
void* CGExtents::OnCurve(MSGID gcMsg, const void* shape, bool is3d) {
  CCurvePts c;
  if (!c.Make(gcMsg, shape, is3d)) return IM_RTN_NOTHING;
  if (is3d) {
    MSGS_GPPoints3 r{c.Count(), 0, c.Pts3()};
    Msg(MSG_GPPoly3, MpPtr(&r));
  } else {
    MSGS_GPPoints2 r{c.Count(), 0, c.Pts2()};
    Msg(MSG_GPPoly2, MpPtr(&r));
  }
  return IM_RTN_NOTHING;
}

void* CGExtents::OnText2(const MSGS_GPText2* r) {
  if (!r || !r->font || !r->rec) return IM_RTN_NOTHING;
  double width = 0;
  // The width must be measured first because the box request takes it as input; it starts at zero
  // in case the font leaves it unset.
  MSGS_GFontMeasure m{this, r->rec, r->text, &width};
  r->font->Msg(MSG_GFontMeasure2, MpPtr(&m));
  MSGS_GFontBox2 b{r->rec, width, {}};
  r->font->Msg(MSG_GFontBox2, MpPtr(&b));
  // All four corners go in, not two opposite ones, so text that lies at an angle or is turned by
  // the stack is still covered.
  Add2(b.out, 4);
  return IM_RTN_NOTHING;
}

void* CGExtents::OnText3(const MSGS_GPText3* r) {
  if (!r || !r->font || !r->rec) return IM_RTN_NOTHING;
  double width = 0;
  MSGS_GFontMeasure m{this, r->rec, r->text, &width};
  r->font->Msg(MSG_GFontMeasure3, MpPtr(&m));
  // The same two steps as for flat text, with the font's 3D messages and corners that carry their
  // own z.
  MSGS_GFontBox3 b{r->rec, width, {}};
  r->font->Msg(MSG_GFontBox3, MpPtr(&b));
  Add3(b.out, 4);
  return IM_RTN_NOTHING;
}

void* CGExtents::OnBox3(const GPOINT3D* corner) {
  if (!corner) return IM_RTN_NOTHING;
  // The box spans from the local origin to the given corner. Negative coordinates are fine, since
  // the minimum and maximum sort them out.
  const GPOINT3D c[2] = {{0, 0, 0}, *corner};
  Add3(c, 2);
  return IM_RTN_NOTHING;
}

// The box's two corners stand for the points that gave it: the low and the
// high of every coordinate are those of the points, so the union comes out
// the same. Under a placing stack the corners would not.
void* CGExtents::OnWorldBox(const GEXT3* box) {
  // False means that nothing was added, so the sender still has to send the points themselves.
  // True means that the box already stands for them.
  if (!box || !box->valid || Placement()) return RtnBool(false);
  const GPOINT3D c[2] = {box->low, box->high};
  Add3(c, 2);
  return RtnBool(true);
}

void* CGExtents::OnImageRect2(const MSGS_GPImageRect2* r) {
  if (r) {
    // Any two opposite corners will do, in either order.
    const GPOINT2D c[2] = {r->p1, r->p2};
    Add2(c, 2);
  }
  return IM_RTN_NOTHING;
}

}  // namespace

// Returns null both when memory runs out and when the object has no transformation stack; in the
// second case the half-made object is released first. A caller that gets a pointer can count on
// the stack being there.
IGeoProc* MakeGExtents() {
  auto* p = new (std::nothrow) CGExtents;
  if (p && !p->GPGetTMStack()) {
    p->Release();
    return nullptr;
  }
  return p;
}
