// The renderer's straight primitives: points, lines, polylines, polygons,
// rectangles, frames, images and triangles.
#include <cmath>

#include "graphics/render/GDrawImpl.h"

// The caller learns from *handled, not from the returned pointer, whether the message belonged
// here: the known cases return nullptr just as the default does. A known message with a null
// record counts as handled and draws nothing.
void* CGDraw::MsgPrims(MSGID idMsg, MPPTR mp, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_GPGLine2:
    case MSG_GPLine2:
      if (auto* l = MPARMPTR(const GLINE2D*)) GLine2(l);
      return nullptr;
    case MSG_GPPoly2:
      if (auto* r = MPARMPTR(const MSGS_GPPoints2*)) Poly2(r);
      return nullptr;
    case MSG_GPPgon2:
      if (auto* r = MPARMPTR(const MSGS_GPPoints2*)) Pgon2(r);
      return nullptr;
    case MSG_GPFillPgon2:
      if (auto* r = MPARMPTR(const MSGS_GPPoints2*)) FillPgon2(r);
      return nullptr;
    case MSG_GPCir2:
      if (auto* c = MPARMPTR(const GCIR2D*)) Cir2(c);
      return nullptr;
    case MSG_GPFillCir2:
      if (auto* c = MPARMPTR(const GCIR2D*)) FillCir2(c);
      return nullptr;
    case MSG_GPArc2:
      if (auto* a = MPARMPTR(const GARC2D*)) Arc2(a);
      return nullptr;
    case MSG_GPElip2:
      if (auto* e = MPARMPTR(const GELIP2D*)) Elip2(e);
      return nullptr;
    case MSG_GPFillElip2:
      if (auto* e = MPARMPTR(const GELIP2D*)) FillElip2(e);
      return nullptr;
    case MSG_GPElA2:
      if (auto* e = MPARMPTR(const GELA2D*)) ElA2(e);
      return nullptr;
    case MSG_GPPoint2:
      if (auto* p = MPARMPTR(const GPOINT2D*)) Point2(p);
      return nullptr;
    case MSG_GPPoint3:
      if (auto* p = MPARMPTR(const GPOINT3D*)) Point3(p);
      return nullptr;
    case MSG_GPGLine3:
    case MSG_GPLine3:
      if (auto* l = MPARMPTR(const GLINE3D*)) GLine3(l);
      return nullptr;
    // Polylines and polygons in space share one path with closed false, so the sender of a polygon
    // must repeat its first point to get the last edge, as Box3 does.
    case MSG_GPPoly3:
    case MSG_GPPgon3:
      if (auto* r = MPARMPTR(const MSGS_GPPoints3*)) Poly3(r, false);
      return nullptr;
    case MSG_GPFillPgon3:
      if (auto* r = MPARMPTR(const MSGS_GPPoints3*)) FillPgon3(r);
      return nullptr;
    // The last argument of Curve3 is true for the circle and the ellipse, which close on
    // themselves, and false for the two arcs.
    case MSG_GPCir3:
      if (mp) Curve3(MSG_GCCircle3, MPARMPTR(const void*), true);
      return nullptr;
    case MSG_GPElip3:
      if (mp) Curve3(MSG_GCEllipse3, MPARMPTR(const void*), true);
      return nullptr;
    case MSG_GPArc3:
      if (mp) Curve3(MSG_GCArc3, MPARMPTR(const void*), false);
      return nullptr;
    case MSG_GPElA3:
      if (mp) Curve3(MSG_GCEllArc3, MPARMPTR(const void*), false);
      return nullptr;
    case MSG_GPFillCir3:
      if (mp) FillCurve3(MSG_GCCircle3, MPARMPTR(const void*));
      return nullptr;
    case MSG_GPFillElip3:
      if (mp) FillCurve3(MSG_GCEllipse3, MPARMPTR(const void*));
      return nullptr;
    case MSG_GPBox3:
      if (auto* c = MPARMPTR(const GPOINT3D*)) Box3(c);
      return nullptr;
    case MSG_GPRect2:
      if (auto* r = MPARMPTR(const GPRECT2*)) Rect2(r);
      return nullptr;
    case MSG_GPFillRect2:
      if (auto* r = MPARMPTR(const GPRECT2*)) FillRect2(r);
      return nullptr;
    case MSG_GPRRect2:
      if (auto* r = MPARMPTR(const GPRRECT2*)) RRect2(r);
      return nullptr;
    case MSG_GPFillRRect2:
      if (auto* r = MPARMPTR(const GPRRECT2*)) FillRRect2(r);
      return nullptr;
    case MSG_GPFrame3D2:
      if (auto* r = MPARMPTR(const MSGS_GPFrame3D2*)) Frame3D2(r);
      return nullptr;
    case MSG_GPRect4Color2:
      if (auto* r = MPARMPTR(const MSGS_GPRect4Color2*)) Rect4Color2(r);
      return nullptr;
    case MSG_GPImageRect2:
      if (auto* r = MPARMPTR(const MSGS_GPImageRect2*)) ImageRect2(r);
      return nullptr;
    case MSG_GPImageAt2:
      if (auto* r = MPARMPTR(const MSGS_GPImageAt2*)) ImageAt2(r);
      return nullptr;
    case MSG_GPImageRot2:
      if (auto* r = MPARMPTR(const MSGS_GPImageRot2*)) ImageRot2(r);
      return nullptr;
    case MSG_GPImageScaled2:
      if (auto* r = MPARMPTR(const MSGS_GPImageScaled2*)) ImageScaled2(r);
      return nullptr;
    case MSG_GPTriangles2:
      if (auto* r = MPARMPTR(const MSGS_GPTriangles2*)) Triangles2(r);
      return nullptr;
    default:
      *handled = false;
      return nullptr;
  }
}

// Sizes the shared device-point buffer to n and hands it out. The points are good only until the
// next call, so a method must be done with them before it starts anything that may draw through
// the renderer again. Null means that n is 0 or above kMaxPoints, or that the array could not take
// the count.
POINT* CGDraw::WorkPoints(uint32_t n) {
  if (n == 0 || n > kMaxPoints) return nullptr;
  // Every caller writes all n points: the buffer is not cleared first.
  if (!m_pWork->ArSetCount(n)) return nullptr;
  return static_cast<POINT*>(m_pWork->ArData());
}

POINT* CGDraw::WorkPoints2(uint32_t n, const GPOINT2D* p, const TMATD* m) {
  POINT* d = WorkPoints(n);
  if (d) DevMap(m).To2(n, p, d);
  return d;
}

POINT* CGDraw::WorkPoints3(uint32_t n, const GPOINT3D* p, const TMATD* m) {
  POINT* d = WorkPoints(n);
  if (d) DevMap(m).To3(n, p, d);
  return d;
}

// The ends are already device pixels. The RECT merely carries them, the first in left and top, the
// second in right and bottom, so it must not be sorted: a line from (0,5) to (5,0) would turn into
// one from (0,0) to (5,5).
void CGDraw::DrawPiece(POINT a, POINT b, bool inDash) {
  RECT l{a.x, a.y, b.x, b.y};
  if (m_lWidth != 0) {
    const POINT pts[2] = {a, b};
    MSGS_DrawPolylinePen r{pts, 2, static_cast<int32_t>(m_lWidth)};
    Device(MSG_DrawPolylinePen, &r);
    // A wide piece that belongs to a dash gets the plain device line as well, after the pen
    // stroke.
    if (inDash) Device(MSG_DrawLine, &l);
  } else {
    Device(MSG_DrawLine, &l);
  }
}

// The order of the tests matters: while a fill is being built the line becomes part of its
// outline, whatever the dash, and only otherwise does the dash source get its turn before the
// solid line.
void CGDraw::GLine2(const GLINE2D* l) {
  if (InFill()) {
    // The record is passed as an array of two points, which relies on start and end lying next to
    // each other in GLINE2D.
    ToBuilder(MSG_GFCAddPath2, l, 2);
    return;
  }
  if (m_pDash) {
    DashLine2(l);
    return;
  }
  const GPOINT2D w[2] = {l->start, l->end};
  POINT d[2];
  DevMap(StackM()).To2(2, w, d);
  DrawPiece(d[0], d[1], false);
}

void CGDraw::Poly2(const MSGS_GPPoints2* r) {
  if (r->n < 2 || !r->points || r->n > kMaxPoints) return;
  if (InFill()) {
    ToBuilder(MSG_GFCAddPath2, r->points, r->n);
    return;
  }
  if (m_pDash) {
    DashPoly2(r->n, r->points);
    return;
  }
  SolidPoly2(r->n, r->points);
}

// Expects at least one point, since the fallback reads p[0] without a test. Poly2 and Pgon2 have
// already checked the count against 2 and kMaxPoints, so for them a null buffer can only mean that
// it could not be sized.
void CGDraw::SolidPoly2(uint32_t n, const GPOINT2D* p) {
  const TMATD* m = StackM();
  if (POINT* d = WorkPoints2(n, p, m)) {
    SolidDev(n, d);
    return;
  }
  // The fallback knows only plain device lines, while a wide anti-aliased polyline goes to the pen
  // as one array of points; without that array it is left out.
  if (m_lWidth != 0 && Antialiasing()) return;
  // No room for the device points: one segment at a time.
  POINT a = ToDev2(m, p[0]);
  for (uint32_t i = 1; i < n; ++i) {
    const POINT b = ToDev2(m, p[i]);
    RECT l{a.x, a.y, b.x, b.y};
    Device(MSG_DrawLine, &l);
    a = b;
  }
}

// A width above 0 with anti-aliasing on takes the pen, which gets the whole run of points in one
// call together with the width. In the other cases the device uses the line weight that SetLWidth
// last sent it.
void CGDraw::SolidDev(uint32_t n, const POINT* d) {
  if (m_lWidth != 0 && Antialiasing()) {
    MSGS_DrawPolylinePen pen{d, static_cast<int32_t>(n), static_cast<int32_t>(m_lWidth)};
    Device(MSG_DrawPolylinePen, &pen);
    return;
  }
  // The device draws a polyline as its segments one after the other.
  MSGS_DrawPoints poly{d, static_cast<int32_t>(n)};
  Device(MSG_DrawPolyline, &poly);
}

// Outside a fill this draws just what Poly2 draws: no closing edge is added, so the points must
// end where they began. Inside a fill the builder is told that it is a polygon rather than a path.
void CGDraw::Pgon2(const MSGS_GPPoints2* r) {
  if (r->n < 2 || !r->points || r->n > kMaxPoints) return;
  if (InFill()) {
    ToBuilder(MSG_GFCAddPgon2, r->points, r->n);
    return;
  }
  if (m_pDash) {
    DashPoly2(r->n, r->points);
    return;
  }
  SolidPoly2(r->n, r->points);
}

// A fill colour of 0 stands for no fill. With a plain painter the device fills the polygon itself;
// with another one the polygon becomes the clip and the painter covers its bounds, so that only
// the inside shows.
void CGDraw::FillPgon2(const MSGS_GPPoints2* r) {
  if (m_fColor == 0 || InFill() || !r->points) return;
  const TMATD* m = StackM();
  POINT* d = WorkPoints(r->n);
  if (!d) return;
  const uint32_t n = r->n;
  const bool paint = !PainterPlain();
  const CDevMap map = DevMap(m);
  double b[4] = {0, 0, 0, 0};  // left, top, right, bottom
  for (uint32_t i = 0; i < n; ++i) {
    d[i] = map.To2(r->points[i]);
    if (!paint) continue;
    // The painter gets its bounds in world units, so the point goes through the stack here without
    // the device mapping that To2 applied for d.
    GPOINT2D p = r->points[i];
    if (m) TFormP2(m, &p);
    if (i == 0) {
      b[0] = b[2] = p.x;
      b[1] = b[3] = p.y;
    } else {
      b[0] = std::fmin(b[0], p.x);
      b[2] = std::fmax(b[2], p.x);
      // World y grows upwards, so top takes the larger y and bottom the smaller. The points (0,0),
      // (4,0) and (4,3) give b = {0, 3, 4, 0}.
      b[1] = std::fmax(b[1], p.y);
      b[3] = std::fmin(b[3], p.y);
    }
  }
  MSGS_DrawPoints poly{d, static_cast<int32_t>(n)};
  if (!paint) {
    Device(MSG_DrawFillPolygon, &poly);
    return;
  }
  // The push and the pop must stay paired around the painter, or its clip would cut off later
  // drawing. The device gets the polygon before the painter runs, because the painter may draw
  // through this renderer and reuse the point buffer.
  Device(MSG_DrawClipPush, nullptr);
  Device(MSG_DrawClipPolygon, &poly);
  const bool raw = m_raw;
  m_raw = true;  // the bounds are already through the stack
  MSGS_FSPaintArea pa{this, b};
  m_pPainter->Msg(MSG_FSPaintArea, MpPtr(&pa));
  m_raw = raw;
  Device(MSG_DrawClipPop, nullptr);
}

// Works like FillPgon2 but takes the painter's bounds from the untransformed x and y, dropping z.
// That is why m_raw is left as it is here: these bounds have not been through the stack.
void CGDraw::FillPgon3(const MSGS_GPPoints3* r) {
  if (m_fColor == 0 || InFill() || !r->points) return;
  const TMATD* m = StackM();
  POINT* d = WorkPoints(r->n);
  if (!d) return;
  const uint32_t n = r->n;
  // WorkPoints has already turned away a count of 0, so points[0] can be read.
  double b[4] = {r->points[0].x, r->points[0].y, r->points[0].x, r->points[0].y};
  const CDevMap map = DevMap(m);
  for (uint32_t i = 0; i < n; ++i) {
    const GPOINT3D& p = r->points[i];
    d[i] = map.To3(p);
    b[0] = std::fmin(b[0], p.x);
    b[2] = std::fmax(b[2], p.x);
    b[1] = std::fmax(b[1], p.y);
    b[3] = std::fmin(b[3], p.y);
  }
  MSGS_DrawPoints poly{d, static_cast<int32_t>(n)};
  if (PainterPlain()) {
    Device(MSG_DrawFillPolygon, &poly);
    return;
  }
  Device(MSG_DrawClipPush, nullptr);
  Device(MSG_DrawClipPolygon, &poly);
  MSGS_FSPaintArea pa{this, b};
  m_pPainter->Msg(MSG_FSPaintArea, MpPtr(&pa));
  Device(MSG_DrawClipPop, nullptr);
}

// A single point adds nothing to an outline, so it is ignored while a fill is being built.
void CGDraw::Point2(const GPOINT2D* p) {
  if (InFill()) return;
  const POINT d = WorldToDev2(*p);
  MSGS_DrawXY r{d.x, d.y};
  Device(MSG_DrawSetPixel, &r);
}

void CGDraw::Point3(const GPOINT3D* p) {
  if (InFill()) return;
  const POINT d = WorldToDev3(*p);
  MSGS_DrawXY r{d.x, d.y};
  Device(MSG_DrawSetPixel, &r);
}

// Neither the dash source nor m_lWidth is looked at for lines in space: they reach the device as
// plain lines between the two mapped ends.
void CGDraw::GLine3(const GLINE3D* l) {
  if (InFill()) {
    ToBuilder(MSG_GFCAddPath3, l, 2);
    return;
  }
  const TMATD* m = StackM();
  const POINT a = ToDev3(m, l->start), b = ToDev3(m, l->end);
  RECT r{a.x, a.y, b.x, b.y};
  Device(MSG_DrawLine, &r);
}

void CGDraw::Poly3(const MSGS_GPPoints3* r, bool closed) {
  if (!r->points || r->n > kMaxPoints) return;
  if (InFill()) {
    // The builder takes even a single point, unlike Poly2, which refuses fewer than two. Drawing
    // needs two, hence the separate test after this block.
    if (r->n > 0) ToBuilder(closed ? MSG_GFCAddPgon3 : MSG_GFCAddPath3, r->points, r->n);
    return;
  }
  if (r->n < 2) return;
  const TMATD* m = StackM();
  if (POINT* d = WorkPoints3(r->n, r->points, m)) {
    MSGS_DrawPoints poly{d, static_cast<int32_t>(r->n)};
    Device(MSG_DrawPolyline, &poly);
    return;
  }
  // The buffer could not be had: the same line is drawn segment by segment, keeping only the last
  // mapped point.
  POINT a = ToDev3(m, r->points[0]);
  for (uint32_t i = 1; i < r->n; ++i) {
    const POINT b = ToDev3(m, r->points[i]);
    RECT l{a.x, a.y, b.x, b.y};
    Device(MSG_DrawLine, &l);
    a = b;
  }
}

// Draws the six faces of a box with one corner at the origin and the opposite one at c. Each face
// lists its first corner again as the fifth point, because the polygon path does not close it.
// Edges shared by two faces are drawn twice.
void CGDraw::Box3(const GPOINT3D* c) {
  const double X = c->x, Y = c->y, Z = c->z;
  const GPOINT3D faces[6][5] = {{{0, 0, 0}, {X, 0, 0}, {X, Y, 0}, {0, Y, 0}, {0, 0, 0}},
                                {{0, 0, Z}, {X, 0, Z}, {X, Y, Z}, {0, Y, Z}, {0, 0, Z}},
                                {{0, 0, 0}, {X, 0, 0}, {X, 0, Z}, {0, 0, Z}, {0, 0, 0}},
                                {{0, Y, 0}, {X, Y, 0}, {X, Y, Z}, {0, Y, Z}, {0, Y, 0}},
                                {{0, 0, 0}, {0, Y, 0}, {0, Y, Z}, {0, 0, Z}, {0, 0, 0}},
                                {{X, 0, 0}, {X, Y, 0}, {X, Y, Z}, {X, 0, Z}, {X, 0, 0}}};
  for (const auto& f : faces) {
    MSGS_GPPoints3 r{5, 0, f};
    Msg(MSG_GPPgon3, MpPtr(&r));
  }
}

// The rectangle hangs down from its upper left corner: x 1, y 10, w 4, h 3 has the corners (1,10),
// (5,10), (5,7) and (1,7). Going through Msg as a polyline gives it the same fill, dash and width
// handling as other lines.
void CGDraw::Rect2(const GPRECT2* r) {
  const GPOINT2D p[5] = {
      {r->x, r->y}, {r->x + r->w, r->y}, {r->x + r->w, r->y - r->h}, {r->x, r->y - r->h}, {r->x, r->y}};
  MSGS_GPPoints2 poly{5, 0, p};
  Msg(MSG_GPPoly2, MpPtr(&poly));
}

void CGDraw::FillRect2(const GPRECT2* r) {
  if (m_fColor == 0 || InFill()) return;
  const GPOINT2D p[5] = {
      {r->x, r->y}, {r->x + r->w, r->y}, {r->x + r->w, r->y - r->h}, {r->x, r->y - r->h}, {r->x, r->y}};
  MSGS_GPPoints2 poly{5, 0, p};
  Msg(MSG_GPFillPgon2, MpPtr(&poly));
}

// Maps only the upper left and lower right corners, so under a rotated stack the result is the
// upright rectangle between those two points, not the turned shape. The edges are not sorted: a
// mirroring stack can put left beyond right.
RECT CGDraw::DevRect(double x, double y, double w, double h) {
  const TMATD* m = StackM();
  const POINT a = ToDev2(m, {x, y}), b = ToDev2(m, {x + w, y - h});
  return {a.x, a.y, b.x, b.y};
}

void CGDraw::Frame3D2(const MSGS_GPFrame3D2* r) {
  const RECT rc = DevRect(r->rect.x, r->rect.y, r->rect.w, r->rect.h);
  MSGS_DrawFrame3D f{r->style, &rc};
  Device(MSG_DrawFrame3D, &f);
}

void CGDraw::Rect4Color2(const MSGS_GPRect4Color2* r) {
  const RECT rc = DevRect(r->rect.x, r->rect.y, r->rect.w, r->rect.h);
  MSGS_DrawRect4Color c{&rc, r->colors[0], r->colors[1], r->colors[2], r->colors[3]};
  Device(MSG_DrawRect4Color, &c);
}

void CGDraw::ImageRect2(const MSGS_GPImageRect2* r) {
  if (!r->image) return;
  const TMATD* m = StackM();
  const POINT a = ToDev2(m, r->p1), b = ToDev2(m, r->p2);
  const RECT dst{a.x, a.y, b.x, b.y};
  MSGS_DrawImageRect d{r->image, &dst, nullptr};
  Device(MSG_DrawImageRect, &d);
}

void CGDraw::ImageAt2(const MSGS_GPImageAt2* r) {
  if (!r->image || !r->pos) return;
  const POINT p = WorldToDev2(*r->pos);
  MSGS_DrawImage d{r->image, p.x, p.y};
  Device(MSG_DrawImage, &d);
}

// The origin must be mapped first, while the stack still holds its transforms; only the size is
// measured after the reset. The push and pop around it give the sender its stack back.
void CGDraw::ImageRot2(const MSGS_GPImageRot2* r) {
  if (!r->image) return;
  const POINT o = WorldToDev2(r->origin);
  // The size in pixels is measured without the stack.
  m_pTMS->Msg(MSG_TMSPush, 0);
  m_pTMS->Msg(MSG_TMSReset, 0);
  const TMATD* m = StackM();
  // Device y grows downwards, so the height is p1.y - p2.y: (100,200) and (150,170) make 50 by 30
  // pixels. The later subtractions are done in doubles so that ints far apart cannot overflow.
  const POINT p1 = ToDev2(m, r->origin), p2 = ToDev2(m, {r->origin.x + r->w, r->origin.y + r->h});
  m_pTMS->Msg(MSG_TMSPop, 0);
  MSGS_DrawImageRotated d{
      r->image, o.x, o.y, TruncDev(double(p2.x) - p1.x), TruncDev(double(p1.y) - p2.y), nullptr, r->angle};
  Device(MSG_DrawImageRotated, &d);
}

// A positive n enlarges and a negative one reduces: a raster 200 pixels wide becomes 600 at n = 3
// and 50 at n = -4. The size depends on the raster alone, not on the stack, which only places the
// centre. An n of 0 gives an empty size and draws nothing.
void CGDraw::ImageScaled2(const MSGS_GPImageScaled2* r) {
  if (!r->image) return;
  const IMGRASTER* ras = r->image->ImgGetRaster();
  if (!ras || ras->width <= 0 || ras->height <= 0) return;
  // In doubles: the negative of the smallest int has no int.
  const double s = r->n < 0 ? 1.0 / -double(r->n) : double(r->n);
  const int32_t d = TruncDev(ras->width * s), e = TruncDev(ras->height * s);
  if (d <= 0 || e <= 0) return;
  const POINT c = WorldToDev2(r->centre);
  // The edges are computed in 64 bits, since a centre near the limits of int would overflow. Right
  // and bottom name the last pixel, hence the - 1: a centre x of 100 and a width of 50 give 75 to
  // 124.
  const int64_t left = int64_t{c.x} - d / 2, top = int64_t{c.y} - e / 2;
  const RECT dst{TruncDev(double(left)), TruncDev(double(top)), TruncDev(double(left + d - 1)),
                 TruncDev(double(top + e - 1))};
  MSGS_DrawImageRect dr{r->image, &dst, nullptr};
  Device(MSG_DrawImageRect, &dr);
}

void CGDraw::Triangles2(const MSGS_GPTriangles2* r) {
  // Dividing the limit by 3 instead of multiplying n keeps the test itself from wrapping, and
  // makes n * 3 fit both the count and kMaxPoints.
  if (!r->points || r->n == 0 || r->n > kMaxPoints / 3) return;
  POINT* d = WorkPoints2(r->n * 3, r->points, StackM());
  if (!d) return;
  MSGS_DrawTriangles t{static_cast<int32_t>(r->n), d};
  Device(MSG_DrawFillTriangles, &t);
}
