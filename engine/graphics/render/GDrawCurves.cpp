// The renderer's curves: circles, arcs and ellipses drawn by the device where
// it is exact, tessellated by the curve service otherwise; rounded rectangles.
#include <cmath>
#include <cstring>

#include "graphics/render/CurvePtsImpl.h"
#include "graphics/render/GDrawImpl.h"

namespace {

// Device-drawn sizes, in pixels.
constexpr int32_t kMaxDevRadius = 600;
constexpr int32_t kMaxDevArcRadius = 2000;

}  // namespace

// Sends the curve's points to the renderer itself (or to the builder).
void CGDraw::CurveAsPoly2(MSGID gc, const void* shape, MSGID as) {
  CCurvePts pts;
  if (!pts.Make(gc, shape, false)) return;
  const uint32_t n = pts.Count();
  const GPOINT2D* p = pts.Pts2();
  if (as == MSG_GFCAddPgon2 || as == MSG_GFCAddPath2) {
    ToBuilder(as, p, n);
    return;
  }
  MSGS_GPPoints2 r{n, 0, p};
  // What the dispatch would do with the message, without going through it.
  if (as == MSG_GPPoly2)
    Poly2(&r);
  else if (as == MSG_GPFillPgon2)
    FillPgon2(&r);
  else
    Msg(as, MpPtr(&r));
}

void CGDraw::Cir2(const GCIR2D* c) {
  if (InFill()) {
    CurveAsPoly2(MSG_GCCircle2, c, MSG_GFCAddPgon2);
    return;
  }
  if (m_is2D && !m_pDash) {
    const int32_t r = DistToDev(c->radius);
    if (r < kMaxDevRadius) {
      const POINT d = WorldToDev2(c->centre);
      if (m_lWidth != 0) {
        MSGS_DrawCircleAA a{d.x, d.y, r, static_cast<int32_t>(m_lWidth)};
        Device(MSG_DrawCircleAA, &a);
      } else if (Antialiasing()) {
        MSGS_DrawCircleAA a{d.x, d.y, r, 0};
        Device(MSG_DrawCircleAA, &a);
      } else {
        MSGS_DrawCircle a{d.x, d.y, r};
        Device(MSG_DrawCircle, &a);
      }
      return;
    }
  }
  CurveAsPoly2(MSG_GCCircle2, c, MSG_GPPoly2);
}

void CGDraw::FillCir2(const GCIR2D* c) {
  if (m_fColor == 0 || InFill()) return;
  if (m_is2D && PainterPlain()) {
    const int32_t r = DistToDev(c->radius);
    if (r < kMaxDevRadius) {
      const POINT d = WorldToDev2(c->centre);
      MSGS_DrawCircle a{d.x, d.y, r};
      Device(MSG_DrawFillCircleAA, &a);
      return;
    }
  }
  CurveAsPoly2(MSG_GCCircle2, c, MSG_GPFillPgon2);
}

void CGDraw::Arc2(const GARC2D* a) {
  if (InFill()) {
    CurveAsPoly2(MSG_GCArc2, a, MSG_GFCAddPath2);
    return;
  }
  if (m_is2D && !m_pDash && Antialiasing()) {
    const int32_t r = DistToDev(a->circle.radius);
    if (r < kMaxDevArcRadius) {
      const POINT d = WorldToDev2(a->circle.centre);
      MSGS_DrawArcAA rec{d.x,
                         d.y,
                         static_cast<uint32_t>(r < 0 ? 0 : r),
                         ANorm(a->start),
                         ANorm(a->start + a->sweep),
                         static_cast<int32_t>(m_lWidth)};
      Device(MSG_DrawArcAA, &rec);
      return;
    }
  }
  CurveAsPoly2(MSG_GCArc2, a, MSG_GPPoly2);
}

void CGDraw::Elip2(const GELIP2D* e) {
  if (InFill()) {
    CurveAsPoly2(MSG_GCEllipse2, e, MSG_GFCAddPgon2);
    return;
  }
  // Only an unrotated ellipse is exact on the device; the dash source is not asked here.
  if (m_is2D && e->rotation == 0.0) {
    const int32_t a = DistToDev(e->major), b = DistToDev(e->ratio * e->major);
    if (a < kMaxDevRadius && b < kMaxDevRadius) {
      const POINT d = WorldToDev2(e->centre);
      MSGS_DrawEllipse rec{d.x, d.y, a, b};
      Device(MSG_DrawEllipse, &rec);
      return;
    }
  }
  CurveAsPoly2(MSG_GCEllipse2, e, MSG_GPPoly2);
}

void CGDraw::FillElip2(const GELIP2D* e) {
  if (m_fColor == 0 || InFill()) return;
  CurveAsPoly2(MSG_GCEllipse2, e, MSG_GPFillPgon2);
}

void CGDraw::ElA2(const GELA2D* e) {
  CurveAsPoly2(MSG_GCEllArc2, e, InFill() ? MSGID{MSG_GFCAddPath2} : MSGID{MSG_GPPoly2});
}

void CGDraw::Curve3(MSGID gc, const void* shape, bool closed) {
  CCurvePts pts;
  if (!pts.Make(gc, shape, true)) return;
  const uint32_t n = pts.Count();
  const GPOINT3D* p = pts.Pts3();
  if (InFill()) {
    ToBuilder(closed ? MSG_GFCAddPgon3 : MSG_GFCAddPath3, p, n);
    return;
  }
  MSGS_GPPoints3 r{n, 0, p};
  Msg(MSG_GPPoly3, MpPtr(&r));
}

void CGDraw::FillCurve3(MSGID gc, const void* shape) {
  if (m_fColor == 0 || InFill()) return;
  CCurvePts pts;
  if (!pts.Make(gc, shape, true)) return;
  MSGS_GPPoints3 r{pts.Count(), 0, pts.Pts3()};
  Msg(MSG_GPFillPgon3, MpPtr(&r));
}

namespace {

// The four quarter arcs of a rounded rectangle, counter-clockwise from the top right.
void QuarterArcs(const GPRRECT2* r, GARC2D out[4]) {
  const double x = r->x, y = r->y, w = r->w, h = r->h, rad = r->radius;
  out[0] = {{{x + w - rad, y - rad}, rad}, 0.0, 1.570796327};
  out[1] = {{{x + rad, y - rad}, rad}, 1.570796327, 1.570796327};
  out[2] = {{{x + rad, y - h + rad}, rad}, 3.141592654, 1.570796327};
  out[3] = {{{x + w - rad, y - h + rad}, rad}, 4.712388981, 1.570796327};
}

}  // namespace

void CGDraw::RRect2(const GPRRECT2* r) {
  if (m_lColor == 0) return;
  if (Antialiasing()) {
    const RECT rc = DevRect(r->x, r->y, r->w, r->h);
    MSGS_DrawRoundRectAA a{
        rc.left, rc.top, rc.right, rc.bottom, DistToDev(r->radius), static_cast<int32_t>(m_lWidth)};
    Device(MSG_DrawRoundRectAA, &a);
    return;
  }
  GARC2D arcs[4];
  QuarterArcs(r, arcs);
  for (const GARC2D& a : arcs) Msg(MSG_GPArc2, MpPtr(&a));
  const double x = r->x, y = r->y, w = r->w, h = r->h, rad = r->radius, p = PixelSize();
  const GLINE2D edges[4] = {{{x + rad, y}, {x + w - rad + p, y}},
                            {{x + rad, y - h}, {x + w - rad + p, y - h}},
                            {{x, y - rad}, {x, y - h + rad - p}},
                            {{x + w, y - rad}, {x + w, y - h + rad - p}}};
  for (const GLINE2D& e : edges) Msg(MSG_GPGLine2, MpPtr(&e));
}

void CGDraw::FillRRect2(const GPRRECT2* r) {
  if (m_fColor == 0) return;
  if (m_is2D && PainterPlain()) {
    const RECT rc = DevRect(r->x, r->y, r->w, r->h);
    MSGS_DrawFillRoundRectEx f{rc.left, rc.top, rc.right, rc.bottom, TruncDev(r->radius / PixelSize()), 0, 1};
    Device(MSG_DrawFillRoundRectEx, &f);
    return;
  }
  // Through a fill group: the four arcs joined into one closed contour.
  IMObject* svc = pgp ? pgp[hGCurve] : nullptr;
  if (!svc) return;
  Msg(MSG_GPBeginFill, 0);
  GARC2D arcs[4];
  QuarterArcs(r, arcs);
  IArray* all = MakeArray(sizeof(GPOINT2D), 256, 8);
  if (all) {
    for (const GARC2D& a : arcs) {
      CCurvePts pts;
      if (pts.Make(MSG_GCArc2, &a, false)) all->ArAppend(pts.Pts2(), pts.Count());
    }
    if (all->ArCount() > 0) {
      const GPOINT2D first = *static_cast<const GPOINT2D*>(all->ArData());
      all->ArAppend(&first, 1);
      ToBuilder(MSG_GFCAddPgon2, all->ArData(), all->ArCount());
    }
    all->Release();
  }
  const uint32_t lc = m_lColor;
  SetLColor(0);
  Msg(MSG_GPEndFill, 0);
  SetLColor(lc);
}
