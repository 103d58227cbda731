// The geometric queries of lines, node lists, circles, arcs and ellipses,
// the link-point answers of the entity base, and the nearest-point
// accumulator.
#include "tarne/GetInfo.h"

#include <cmath>

#include "graphics/entity/EntityImpl.h"
#include "tarnc/GPoint.h"

namespace {

// The system's own values for a full and a half turn, kept as they are.
constexpr double kInfoTurn = 6.283185307;
constexpr double kHalfTurn = 3.141592654;
constexpr double kMid = 0.5;

// Points are written as a full GPOINT3D even for 2D queries, with z set to 0, so out must have
// room for three doubles.
void Put(void* out, double x, double y, double z = 0) { *static_cast<GPOINT3D*>(out) = GPOINT3D{x, y, z}; }
void Put(void* out, const GPOINT2D& p) { Put(out, p.x, p.y); }
void PutD(void* out, double v) { *static_cast<double*>(out) = v; }
double InD(const void* in) { return *static_cast<const double*>(in); }
// Input points are read as GPOINT3D too; a caller with a 2D point must widen it first.
GPOINT2D In2(const void* in) {
  const auto* p = static_cast<const GPOINT3D*>(in);
  return GPOINT2D{p->x, p->y};
}
const GPOINT3D& In3(const void* in) { return *static_cast<const GPOINT3D*>(in); }

// The angle of a point seen from a centre, in 0..kTurn.
double AngleOf(const GPOINT2D& c, const GPOINT2D& p) { return Angle(c.x, c.y, p.x, p.y); }

// Brings an angle into 0..kTurn with the system's turn.
double Norm(double a) {
  while (a < 0) a += kInfoTurn;
  while (a >= kInfoTurn) a -= kInfoTurn;
  // The result is at least 0 and below kInfoTurn: -1 becomes 5.283185307 and 7 becomes
  // 0.716814693. The second loop must follow the first, because a tiny negative such as -1e-20
  // rounds to the whole turn when lifted and has to be brought down to 0.
  return a;
}

GPOINT2D OnCircle(const GCIR2D* c, double a) {
  return GPOINT2D{c->centre.x + c->radius * std::cos(a), c->centre.y + c->radius * std::sin(a)};
}

// Segment i of a node list and the points' count.
template <class P>
struct NList {
  // Borrowed from the array and valid only while the array keeps its storage.
  const P* pts;
  uint32_t n;
};

template <class P>
NList<P> ListOf(IArray* a) {
  // A null array becomes an empty list, which the queries refuse by their own checks.
  if (!a) return {nullptr, 0};
  return {static_cast<const P*>(a->ArData()), a->ArCount()};
}

double Dist(const GPOINT2D& a, const GPOINT2D& b) { return Dist2Pts(&a, &b); }
double Dist(const GPOINT3D& a, const GPOINT3D& b) { return Dist2Pts3(&a, &b); }
double DistSq(const GPOINT2D& a, const GPOINT2D& b) { return Dist2PtsSq(&a, &b); }
double DistSq(const GPOINT3D& a, const GPOINT3D& b) { return Dist2Pts3(&a, &b); }
GLINE2D Seg(const GPOINT2D& a, const GPOINT2D& b) { return GLINE2D{a, b}; }
GLINE3D Seg(const GPOINT3D& a, const GPOINT3D& b) { return GLINE3D{a, b}; }
double TOf(const GLINE2D& l, const GPOINT2D& p) { return P2TL2(&l, &p); }
double TOf(const GLINE3D& l, const GPOINT3D& p) { return P2TL3(&l, &p); }
// The parameter is not clamped, so values outside 0..1 give points on the line beyond the segment.
GPOINT2D Lerp(const GPOINT2D& a, const GPOINT2D& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}
GPOINT3D Lerp(const GPOINT3D& a, const GPOINT3D& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}
void PutP(void* out, const GPOINT2D& p) { Put(out, p.x, p.y); }
void PutP(void* out, const GPOINT3D& p) { Put(out, p.x, p.y, p.z); }
// Lets the node-list code read its input point in the list's own dimension, as PutP does for the
// answer.
template <class P>
P InP(const void* in);
template <>
GPOINT2D InP<GPOINT2D>(const void* in) {
  return In2(in);
}
template <>
GPOINT3D InP<GPOINT3D>(const void* in) {
  return In3(in);
}

double Length(const NList<GPOINT2D>& l) {
  double s = 0;
  // Testing i + 1 < n instead of i < n - 1 keeps an empty list from wrapping the unsigned count.
  for (uint32_t i = 0; i + 1 < l.n; ++i) s += Dist(l.pts[i], l.pts[i + 1]);
  return s;
}
double Length(const NList<GPOINT3D>& l) {
  double s = 0;
  for (uint32_t i = 0; i + 1 < l.n; ++i) s += Dist(l.pts[i], l.pts[i + 1]);
  return s;
}

// The foot of the nearest perpendicular within a segment: its segment
// index and parameter, and the length before it. False when no foot lies
// within a segment.
template <class P>
bool NearestFoot(const NList<P>& l, const P& p, uint32_t* seg, double* t, double* before) {
  bool found = false;
  double best = 0, run = 0;
  for (uint32_t i = 0; i + 1 < l.n; ++i) {
    const auto line = Seg(l.pts[i], l.pts[i + 1]);
    const double u = TOf(line, p);
    const double len = Dist(l.pts[i], l.pts[i + 1]);
    // Only feet inside the segment count. A point lying past a corner may have none on either
    // neighbouring segment, and then the list as a whole may give no foot.
    if (u >= 0 && u <= 1) {
      // The distance is used only for comparison, so a squared and a plain distance pick the same
      // foot.
      const double d = DistSq(Lerp(l.pts[i], l.pts[i + 1], u), p);
      if (!found || d < best) {
        found = true;
        best = d;
        *seg = i;
        *t = u;
        *before = run;
      }
    }
    // The length is added for every segment, with or without a foot, because before must hold the
    // whole length ahead of the chosen one.
    run += len;
  }
  return found;
}

// Shared by the 2D and 3D lists. Queries that concern one segment are handed to lineFn, the line
// query of the same dimension. The answer is 1 when out was written and 0 when the code or the
// input is not answered.
template <class P, class LineFn>
int32_t NListInfo(const NList<P>& l, bool closed, int32_t code, const void* in, void* out, LineFn lineFn) {
  if (!l.pts || l.n == 0) return 0;
  switch (code) {
    case EGI_PT_AT_T: {
      const double t = InD(in);
      if (t < 0 || t > 1) return 0;
      // T runs by length over the whole list. With segments of length 3 and 4, t = 0.5 gives
      // target 3.5, which passes the first segment and lands at (3.5 - 3) / 4 = 0.125 of the
      // second.
      const double target = t * Length(l);
      double run = 0;
      for (uint32_t i = 0; i + 1 < l.n; ++i) {
        const double len = Dist(l.pts[i], l.pts[i + 1]);
        // The strict comparison steps over segments without length and puts a target on a shared
        // node at the start of the next segment; t = 1 passes them all and gets the last point
        // below.
        if (run + len > target) {
          PutP(out, Lerp(l.pts[i], l.pts[i + 1], len > 0 ? (target - run) / len : 0));
          return 1;
        }
        run += len;
      }
      PutP(out, l.pts[l.n - 1]);
      return 1;
    }
    case EGI_T_OF_PT:
    case EGI_U_OF_PT:
    case EGI_NEAR_SEG: {
      uint32_t seg = 0;
      double t = 0, before = 0;
      if (l.n < 2 || !NearestFoot(l, InP<P>(in), &seg, &t, &before)) return 0;
      if (code == EGI_T_OF_PT) {
        const double len = Length(l);
        // The inverse of EGI_PT_AT_T: for segments of length 3 and 4 and a foot halfway along the
        // second, (3 + 0.5 * 4) / 7 gives about 0.714. A list whose points all coincide answers 0
        // instead of dividing by zero.
        PutD(out, len > 0 ? (before + t * Dist(l.pts[seg], l.pts[seg + 1])) / len : 0);
      } else if (code == EGI_U_OF_PT) {
        // U counts segments, not length: a foot halfway along the second segment is 1 + 0.5 = 1.5.
        PutD(out, seg + t);
      } else {
        *static_cast<int32_t*>(out) = static_cast<int32_t>(seg);
      }
      return 1;
    }
    case EGI_DIR_NEAR:
    case EGI_NORMAL_NEAR:
    case EGI_SEG_NEAR_END:
    case EGI_SEG_MID: {
      // The segment query below reads two points, so a single-point list must be refused here.
      if (l.n < 2) return 0;
      uint32_t seg = 0;
      double t = 0, before = 0;
      NearestFoot(l, InP<P>(in), &seg, &t, &before);
      const auto line = Seg(l.pts[seg], l.pts[seg + 1]);
      return lineFn(&line, code, in, out);
    }
    case EGI_ORG_PT:
      PutP(out, l.pts[0]);
      return 1;
    case EGI_NEAR_END: {
      double t = 0;
      NListInfo(l, closed, EGI_T_OF_PT, in, &t, lineFn);
      PutP(out, t < kMid ? l.pts[0] : l.pts[l.n - 1]);
      return 1;
    }
    case EGI_LENGTH:
      PutD(out, Length(l));
      return 1;
    case EGI_SEG_COUNT:
      // The empty list was refused at the top, so n - 1 cannot wrap; a single point counts 0
      // segments.
      PutD(out, static_cast<double>(l.n - 1));
      return 1;
    case EGI_PT_AT_U: {
      const double u = InD(in);
      if (u < 0 || u > static_cast<double>(l.n - 1)) return 0;
      // The whole part of u selects the segment and the rest is the parameter within it, so 1.5 is
      // the middle of the second segment.
      const auto i = static_cast<uint32_t>(u);
      const double f = u - i;
      // At u = n - 1 the index is already the last point and there is no next one to interpolate
      // towards; the test keeps the read inside the list.
      if (std::fabs(f) < 1e-9 || i + 1 >= l.n)
        PutP(out, l.pts[i]);
      else
        PutP(out, Lerp(l.pts[i], l.pts[i + 1], f));
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Answers 1 when out was written and 0 for a code a line does not know. T and U coincide here
// because a line is a single segment, and neither is limited to 0..1.
int32_t GetInfoGLine2(const GLINE2D* line, int32_t code, const void* in, void* out) {
  const GPOINT2D& p0 = line->start;
  const GPOINT2D& p1 = line->end;
  switch (code) {
    case EGI_PT_AT_T:
    case EGI_PT_AT_U:
    case EGI_SEG_PT_AT_T:
      Put(out, Lerp(p0, p1, InD(in)));
      return 1;
    case EGI_T_OF_PT:
    case EGI_U_OF_PT:
    case EGI_SEG_T_OF_PT: {
      const GPOINT2D p = In2(in);
      PutD(out, P2TL2(line, &p));
      return 1;
    }
    case EGI_DIR_NEAR:
      Put(out, p1.x - p0.x, p1.y - p0.y);
      return 1;
    case EGI_NORMAL_NEAR:
      // The direction turned a quarter turn counter-clockwise, at the line's own length: (3, 4)
      // gives (-4, 3). Callers that need a unit vector must scale it.
      Put(out, -(p1.y - p0.y), p1.x - p0.x);
      return 1;
    case EGI_ORG_PT:
      Put(out, p0);
      return 1;
    case EGI_MID_PT:
    case EGI_CEN_PT:
    case EGI_SEG_MID:
      Put(out, Lerp(p0, p1, kMid));
      return 1;
    case EGI_NEAR_END:
    case EGI_SEG_NEAR_END: {
      const GPOINT2D p = In2(in);
      // A point level with the exact middle goes to the end point, because the comparison is
      // strict.
      Put(out, P2TL2(line, &p) < kMid ? p0 : p1);
      return 1;
    }
    case EGI_LENGTH:
      PutD(out, Dist(p0, p1));
      return 1;
    case EGI_NEAR_PT: {
      const GPOINT2D p = In2(in);
      GPOINT2D f{};
      NPOnL2(line, &p, &f);
      Put(out, f);
      return 1;
    }
    case EGI_PT_AT_DIST:
    case EGI_PT_AT_DIST_END: {
      // Measuring from the end only swaps the two points, so a positive distance leads into the
      // line from either side. The distance is not limited to the line's length.
      const bool fromEnd = code == EGI_PT_AT_DIST_END;
      const GPOINT2D& a = fromEnd ? p1 : p0;
      const GPOINT2D& b = fromEnd ? p0 : p1;
      GPOINT2D r{};
      PConv2(a.x, a.y, Angle(a.x, a.y, b.x, b.y), InD(in), &r);
      Put(out, r);
      return 1;
    }
    case EGI_SEG_COUNT:
      PutD(out, 1);
      return 1;
  }
  return 0;
}

// The 3D counterpart of GetInfoGLine2 with fewer codes; the distance queries, for one, fall
// through to 0.
int32_t GetInfoGLine3(const GLINE3D* line, int32_t code, const void* in, void* out) {
  const GPOINT3D& p0 = line->start;
  const GPOINT3D& p1 = line->end;
  switch (code) {
    case EGI_PT_AT_T:
    case EGI_PT_AT_U:
      PutP(out, Lerp(p0, p1, InD(in)));
      return 1;
    case EGI_T_OF_PT:
    case EGI_U_OF_PT:
      PutD(out, P2TL3(line, &In3(in)));
      return 1;
    case EGI_DIR_NEAR:
      Put(out, p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
      return 1;
    case EGI_NORMAL_NEAR:
      Put(out, -(p1.y - p0.y), p1.x - p0.x, p1.z - p0.z);
      return 1;
    case EGI_ORG_PT:
      PutP(out, p0);
      return 1;
    case EGI_MID_PT:
    case EGI_CEN_PT:
      PutP(out, Lerp(p0, p1, kMid));
      return 1;
    case EGI_NEAR_END:
      PutP(out, P2TL3(line, &In3(in)) < kMid ? p0 : p1);
      return 1;
    case EGI_LENGTH:
      PutD(out, Dist(p0, p1));
      return 1;
    case EGI_NEAR_PT: {
      GPOINT3D f{};
      NPOnL3(line, &In3(in), &f);
      PutP(out, f);
      return 1;
    }
    case EGI_SEG_COUNT:
      PutD(out, 1);
      return 1;
  }
  return 0;
}

int32_t GetInfoNList2(IArray* points, bool closed, int32_t code, const void* in, void* out) {
  const auto l = ListOf<GPOINT2D>(points);
  // Handled ahead of NListInfo because the nearest point may lie on a node or, in a closed list,
  // on the closing segment, whereas NearestFoot looks only at perpendicular feet between
  // consecutive points.
  if (code == EGI_NEAR_PT) {
    if (!l.pts || l.n == 0) return 0;
    const GPOINT2D p = In2(in);
    GPOINT2D f = l.pts[0];
    NPOnNL2(l.pts, l.n, closed, &p, &f);
    Put(out, f);
    return 1;
  }
  return NListInfo(l, closed, code, in, out, [](const GLINE2D* s, int32_t c, const void* i, void* o) {
    return GetInfoGLine2(s, c, i, o);
  });
}

int32_t GetInfoNList3(IArray* points, bool closed, int32_t code, const void* in, void* out) {
  const auto l = ListOf<GPOINT3D>(points);
  if (code == EGI_NEAR_PT) {
    if (!l.pts || l.n == 0) return 0;
    // Starting from the first node gives f a defined value before NPOnNL3 is asked.
    GPOINT3D f = l.pts[0];
    NPOnNL3(l.pts, l.n, closed, &In3(in), &f);
    PutP(out, f);
    return 1;
  }
  return NListInfo(l, closed, code, in, out, [](const GLINE3D* s, int32_t c, const void* i, void* o) {
    return GetInfoGLine3(s, c, i, o);
  });
}

int32_t GetInfoGCir2(const GCIR2D* cir, int32_t code, const void* in, void* out) {
  switch (code) {
    case EGI_PT_AT_T:
    case EGI_PT_AT_U:
      // The parameter is the share of a whole turn counted from angle 0, so 0.25 is the point at a
      // quarter turn. T and U are the same here.
      Put(out, OnCircle(cir, InD(in) * kInfoTurn));
      return 1;
    case EGI_T_OF_PT:
    case EGI_U_OF_PT:
      PutD(out, AngleOf(cir->centre, In2(in)) / kInfoTurn);
      return 1;
    case EGI_DIR_NEAR: {
      const double a = AngleOf(cir->centre, In2(in));
      Put(out, -std::cos(a), std::sin(a));
      return 1;
    }
    case EGI_NORMAL_NEAR: {
      const double a = AngleOf(cir->centre, In2(in));
      Put(out, std::sin(a), std::cos(a));
      return 1;
    }
    // A whole circle has no ends, so both codes answer the point at angle 0, where its parameter
    // starts.
    case EGI_ORG_PT:
    case EGI_NEAR_END:
      Put(out, cir->centre.x + cir->radius, cir->centre.y);
      return 1;
    case EGI_MID_PT:
      Put(out, OnCircle(cir, kMid * kInfoTurn));
      return 1;
    case EGI_CEN_PT:
      Put(out, cir->centre);
      return 1;
    case EGI_NEAR_PT:
      // The nearest point lies on the ray from the centre through the input point, so its angle
      // alone is enough.
      Put(out, OnCircle(cir, AngleOf(cir->centre, In2(in))));
      return 1;
    case EGI_SEG_COUNT:
      PutD(out, 1);
      return 1;
  }
  return 0;
}

int32_t GetInfoGArc2(const GARC2D* arc, int32_t code, const void* in, void* out) {
  const GCIR2D* c = &arc->circle;
  const double s = arc->start, w = arc->sweep;
  // The parameter of a point; points just before the start give small
  // negative parameters.
  auto paramOf = [&](const void* p) {
    double off = Norm(AngleOf(c->centre, In2(p)) - s);
    // The cut lies opposite the middle of the arc, so a point in the gap is counted from whichever
    // end is nearer. With start 0 and sweep 1 the cut is about 3.64; an offset of 6.2 lies beyond
    // it and becomes about -0.083, just before the start.
    if (off > w / 2 + kHalfTurn) off -= kInfoTurn;
    return w != 0 ? off / w : 0;
  };
  switch (code) {
    case EGI_PT_AT_T:
    case EGI_PT_AT_U:
      Put(out, OnCircle(c, s + InD(in) * w));
      return 1;
    case EGI_T_OF_PT:
    case EGI_U_OF_PT:
      PutD(out, paramOf(in));
      return 1;
    case EGI_DIR_NEAR:
    case EGI_NORMAL_NEAR: {
      const double off = Norm(AngleOf(c->centre, In2(in)) - s);
      const double t = w != 0 ? off / w : 0;
      // Direction and normal are answered only strictly between the ends. A zero sweep gives t = 0
      // and is refused as well.
      if (!(t > 0 && t < 1)) return 0;
      return GetInfoGCir2(c, code, in, out);
    }
    case EGI_ORG_PT:
      Put(out, OnCircle(c, s));
      return 1;
    case EGI_MID_PT:
      Put(out, OnCircle(c, s + w / 2));
      return 1;
    case EGI_NEAR_END:
      // Relies on paramOf going negative before the start: a point there falls below one half and
      // gets the start, while one just past the end gets the end.
      Put(out, OnCircle(c, paramOf(in) < kMid ? s : s + w));
      return 1;
    case EGI_CEN_PT:
      Put(out, c->centre);
      return 1;
    case EGI_NEAR_PT: {
      const double off = Norm(AngleOf(c->centre, In2(in)) - s);
      // The offset is not held within the sweep, so the answer may lie on the part of the circle
      // the arc leaves out.
      Put(out, OnCircle(c, s + off));
      return 1;
    }
    case EGI_SEG_COUNT:
      PutD(out, 1);
      return 1;
  }
  return 0;
}

namespace {

GPOINT2D OnElip(const GELIP2D* e, double a) {
  GPOINT2D p{};
  PtOnElip2(e, a, &p);
  return p;
}

double ElipAngleOf(const GELIP2D* e, const void* in) {
  const GPOINT2D p = In2(in);
  // The polar angle seen from the centre is not the ellipse's own angle unless the ratio is 1, so
  // C2EAngle converts it with ratio and rotation before it is brought into one turn.
  return Norm(C2EAngle(AngleOf(e->centre, p), e->ratio, e->rotation));
}

// The point of the ellipse nearest to p. In the ellipse's own frame the
// point at parameter u is (a cos u, b sin u); half the squared distance has
// the slope (b^2 - a^2) sin u cos u + x a sin u - y b cos u, which rises
// through 0 at a nearest point. The best of a ring of samples brackets it,
// and halving the bracket finds it to the last bit.
GPOINT2D NearOnElip(const GELIP2D* e, const GPOINT2D& p) {
  // A negative axis describes the same set of points, only run through differently, so the lengths
  // are enough for a nearest-point search.
  const double a = std::fabs(e->major), b = std::fabs(e->major * e->ratio);
  double x = p.x - e->centre.x, y = p.y - e->centre.y;
  // Undoing the rotation lines the axes up with x and y, which the slope formula needs; the found
  // point is turned and moved back at the end.
  Rotate2(-e->rotation, &x, &y);
  const auto dist2 = [&](double u) {
    const double dx = a * std::cos(u) - x, dy = b * std::sin(u) - y;
    return dx * dx + dy * dy;
  };
  const auto slope = [&](double u) {
    const double su = std::sin(u), cu = std::cos(u);
    return (b * b - a * a) * su * cu + x * a * su - y * b * cu;
  };
  // The slope can vanish at farthest points and at a second, worse minimum, so halving needs a
  // start near the right one. The ring supplies it at steps of about 0.0245 radians.
  constexpr int kRing = 256;
  const double step = kInfoTurn / kRing;
  double best = 0;
  for (int k = 1; k < kRing; ++k)
    if (dist2(k * step) < dist2(best)) best = k * step;
  // When the best sample is 0 the lower bound is negative, which does no harm since only sines and
  // cosines are taken of it.
  double lo = best - step, hi = best + step;
  // Halving needs the slope to rise through 0 inside the bracket. If it does not, the best sample
  // itself is the answer.
  if (slope(lo) <= 0 && slope(hi) >= 0) {
    for (int i = 0; i < 200 && hi - lo > 0; ++i) {
      const double mid = 0.5 * (lo + hi);
      // Once lo and hi are neighbouring doubles the middle rounds onto one of them and no progress
      // is possible. Near 0 doubles lie far closer together, and there the limit of 200 rounds
      // ends the loop.
      if (mid <= lo || mid >= hi) break;
      (slope(mid) < 0 ? lo : hi) = mid;
    }
    best = dist2(lo) <= dist2(hi) ? lo : hi;
  }
  double fx = a * std::cos(best), fy = b * std::sin(best);
  Rotate2(e->rotation, &fx, &fy);
  return {fx + e->centre.x, fy + e->centre.y};
}

}  // namespace

// Code 14 answers the point at parameter 0: a whole ellipse has no ends,
// and that is where it starts, as the circle does.
int32_t GetInfoGElip2(const GELIP2D* e, int32_t code, const void* in, void* out) {
  switch (code) {
    case EGI_PT_AT_T:
      Put(out, OnElip(e, InD(in) * kInfoTurn));
      return 1;
    case EGI_T_OF_PT:
      PutD(out, ElipAngleOf(e, in) / kInfoTurn);
      return 1;
    case EGI_ORG_PT:
    case EGI_NEAR_END:
      // Parameter 0 is on the major axis after rotation, so this need not be the rightmost point
      // of a turned ellipse.
      Put(out, OnElip(e, 0));
      return 1;
    case EGI_MID_PT:
      Put(out, OnElip(e, kMid * kInfoTurn));
      return 1;
    case EGI_CEN_PT:
      Put(out, e->centre);
      return 1;
    case EGI_NEAR_PT:
      Put(out, NearOnElip(e, In2(in)));
      return 1;
  }
  return 0;
}

// Code 14 answers the end nearer to the point, as the circular arc does.
int32_t GetInfoGElA2(const GELA2D* a, int32_t code, const void* in, void* out) {
  const GELIP2D* e = &a->ellipse;
  const double s = a->start, w = a->sweep;
  // Unlike the circular arc's, this offset is never moved below 0: for a positive sweep short of a
  // whole turn, a point just before the start gives a value above 1.
  auto paramOf = [&](const void* p) { return w != 0 ? Norm(ElipAngleOf(e, p) - s) / w : 0; };
  switch (code) {
    case EGI_PT_AT_T:
      Put(out, OnElip(e, s + InD(in) * w));
      return 1;
    case EGI_T_OF_PT:
      PutD(out, paramOf(in));
      return 1;
    case EGI_ORG_PT:
      Put(out, OnElip(e, s));
      return 1;
    case EGI_MID_PT:
      Put(out, OnElip(e, s + w / 2));
      return 1;
    case EGI_NEAR_END: {
      const GPOINT2D p = In2(in);
      const GPOINT2D p0 = OnElip(e, s), p1 = OnElip(e, s + w);
      // Real distances are compared here, not the parameter, and a tie goes to the start.
      Put(out, Dist(p, p0) <= Dist(p, p1) ? p0 : p1);
      return 1;
    }
    case EGI_CEN_PT:
      Put(out, e->centre);
      return 1;
    case EGI_NEAR_PT:
      // On the whole ellipse, as the circular arc answers on its circle.
      Put(out, NearOnElip(e, In2(in)));
      return 1;
  }
  return 0;
}

int32_t GetInfoGText2(const void*, const char16_t*, int32_t, const void*, void*) { return 0; }
int32_t GetInfoSpline2(const void*, int32_t, const void*, void*) { return 0; }
int32_t GetInfoSpline3(const void*, int32_t, const void*, void*) { return 0; }
int32_t GetInfoSPoly2(const void*, int32_t, const void*, void*) { return 0; }
int32_t GetInfoSPoly3(const void*, int32_t, const void*, void*) { return 0; }

// Link points: 18 asks for one by number, 19 finds the nearest.
void* CDbEntity::OnEntGetInfo(const MSGS_EntGetInfo* r) {
  if (!r) return RtnBool(false);
  if (r->code == EGI_LINK_PT) {
    // The link number arrives as a double and loses its fraction; the entity writes the point
    // straight into the caller's output.
    MSGS_EntGetPt q{static_cast<int32_t>(InD(r->input)), static_cast<GPOINT3D*>(r->output)};
    return RtnBool(AsBool(Msg(MSG_EntGetLinkPt, MpPtr(&q))));
  }
  if (r->code != EGI_NEAR_LINK) return RtnBool(false);
  const GPOINT3D& ref = In3(r->input);
  double best = 1e199;
  int32_t bestN = -1;
  GPOINT3D bestPt{};
  // Numbers are tried upwards from 0 until the entity refuses one. An entity must therefore number
  // its link points without gaps and refuse past the last, or the search misses points or does not
  // end.
  for (int32_t n = 0;; ++n) {
    GPOINT3D pt{};
    MSGS_EntGetPt q{n, &pt};
    if (!Msg(MSG_EntGetLinkPt, MpPtr(&q))) break;
    const double d = Dist2Pts3(&ref, &pt);
    // The strict comparison keeps the lower number when two link points are equally near.
    if (d < best) {
      best = d;
      bestN = n;
      bestPt = pt;
    }
  }
  if (bestN < 0) return RtnBool(false);
  // The number is stored as the x of a point, that is as its first double, which is just where
  // EGI_LINK_PT reads its input. The link can therefore be asked for again later, and bestPt
  // records where it was.
  auto* link = static_cast<LINKID*>(r->output);
  *link =
      LINKID{m_nId, static_cast<uint32_t>(EGI_LINK_PT), GPOINT3D{static_cast<double>(bestN), 0, 0}, bestPt};
  return RtnBool(true);
}

// ---------------------------------------------------------------------------
// The nearest-point accumulator: module-wide, user-interface thread only.

namespace {
// best starts at a value larger than any real distance in a drawing, so the first candidate wins.
// While group is set, resets are ignored.
struct Nearest {
  double best = 1e127;
  GPOINT3D pt{};
  bool group = false;
};
Nearest g_nearest;
}  // namespace

void ResetNearestTest3() {
  // Within a group several queries compete for one nearest point, so a reset made by any one of
  // them must not discard what the others found.
  if (g_nearest.group) return;
  g_nearest.best = 1e127;
  g_nearest.pt = GPOINT3D{};
}

void StartGroupNearestTest3() {
  // The reset has to come before the flag is set, since ResetNearestTest3 does nothing once it is.
  // The flag is not a count: one EndGroupNearestTest3 ends the group however many starts came
  // before.
  if (!g_nearest.group) ResetNearestTest3();
  g_nearest.group = true;
}

void EndGroupNearestTest3() { g_nearest.group = false; }

// The pointer leads to the accumulator's own point whether or not this candidate won, and later
// tests or resets change what it shows; copy the point to keep it.
GPOINT3D* NearestTest3(const GPOINT3D* ref, const GPOINT3D* candidate) {
  const double d = Dist2Pts3(ref, candidate);
  if (d < g_nearest.best) {
    g_nearest.best = d;
    g_nearest.pt = *candidate;
  }
  return &g_nearest.pt;
}

GPOINT3D* NearestTest2(const GPOINT2D* ref, const GPOINT2D* candidate) {
  // Both points are placed at z = 0 so that 2D and 3D candidates share the same accumulator.
  const GPOINT3D r{ref->x, ref->y, 0}, c{candidate->x, candidate->y, 0};
  return NearestTest3(&r, &c);
}

// Stays at 1e127 until a candidate has been tested since the last effective reset.
double entimpl::NearestBestDistance() { return g_nearest.best; }
