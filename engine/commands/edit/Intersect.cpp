// Entity intersections in the XY plane. The pair is ordered by class code
// and handed to the geometry library's function for the two kinds; the
// points are collected into a buffer sized for the most that function can
// write (a small one on the stack, the heap past it).
#include "tarne/Intersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tarne/ClassCodes.h"
#include "tarne/DbEntity.h"
#include "tarne/GetInfo.h"

namespace {

enum Kind : int32_t { kNone = 0, kGeoLine = 1, kGeoCir = 2, kGeoArc = 3, kGeoNodes = 4 };

struct Geo {
  uint32_t code = 0;
  Kind kind = kNone;
  const void* data = nullptr;  // GLINE2D, GCIR2D, GARC2D or the node IArray
};

Kind KindOf(uint32_t code) {
  switch (code) {
    case classcodes::kClassLine2:
      return kGeoLine;
    case classcodes::kClassPath2:
    case classcodes::kClassPoly2:
      return kGeoNodes;
    case classcodes::kClassCir2:
      return kGeoCir;
    case classcodes::kClassArc2:
      return kGeoArc;
    default:
      return kNone;
  }
}

Geo GeoOf(IEntity* e) {
  Geo g;
  if (!e) return g;
  g.code = AsU32(e->Msg(MSG_DbOType, 0));
  g.kind = KindOf(g.code);
  if (g.kind != kNone) g.data = e->Msg(MSG_EntGetGeo2, MpU32(static_cast<uint32_t>(g.kind)));
  if (!g.data) g.kind = kNone;
  return g;
}

const GLINE2D* L(const Geo& g) { return static_cast<const GLINE2D*>(g.data); }
const GCIR2D* C(const Geo& g) { return static_cast<const GCIR2D*>(g.data); }
const GARC2D* A(const Geo& g) { return static_cast<const GARC2D*>(g.data); }
IArray* N(const Geo& g) { return static_cast<IArray*>(const_cast<void*>(g.data)); }

// The most points the pair's function can write: a path's functions write
// one point per segment and may touch the slot after the last.
uint32_t Capacity(const Geo& a, const Geo& b) {
  if (a.kind == kGeoNodes) return N(a)->ArCount() + 2;
  if (b.kind == kGeoNodes) return N(b)->ArCount() + 2;
  return 2;
}

// The pair's points into out, which holds Capacity(a, b); a comes first by
// class code.
uint32_t Collect(const Geo& a, const Geo& b, GPOINT2D* out) {
  switch (a.kind) {
    case kGeoLine:
      switch (b.kind) {
        case kGeoLine:
          return IntL2OnBoth(L(a), L(b), out) ? 1 : 0;
        case kGeoNodes:
          return IntPath2Line(N(b), L(a), out);
        case kGeoCir:
          return IntCir2Line(C(b), L(a), out, true);
        case kGeoArc:
          return IntArc2Line(A(b), L(a), out);
        default:
          return 0;
      }
    case kGeoNodes:
      switch (b.kind) {
        case kGeoNodes:
          return IntPath2Path(N(a), N(b), out);
        case kGeoCir:
          return IntPath2Cir(N(a), C(b), out, true);
        case kGeoArc:
          return IntPath2Arc(N(a), A(b), out);
        default:
          return 0;
      }
    case kGeoCir:
      if (b.kind == kGeoCir) return IntCir2Cir(C(a), C(b), out);
      if (b.kind == kGeoArc) return IntCir2Arc(C(a), A(b), out);
      return 0;
    case kGeoArc:
      return b.kind == kGeoArc ? IntArc2Arc(A(a), A(b), out) : 0;
    default:
      return 0;
  }
}

// A buffer of points on the stack, moved to the heap when a pair needs more.
class PointBuffer {
 public:
  explicit PointBuffer(uint32_t capacity) {
    if (capacity > kInline) m_heap.resize(capacity);
  }
  GPOINT2D* data() { return m_heap.empty() ? m_inline : m_heap.data(); }

 private:
  static constexpr uint32_t kInline = 32;
  GPOINT2D m_inline[kInline]{};
  std::vector<GPOINT2D> m_heap;
};

// The points of the pair, or 0 when it is not supported.
template <class Fn>
uint32_t ForPair(IEntity* a, IEntity* b, Fn&& use) {
  Geo ga = GeoOf(a), gb = GeoOf(b);
  if (ga.kind == kNone || gb.kind == kNone) return 0;
  if (gb.code < ga.code) std::swap(ga, gb);
  PointBuffer buf(Capacity(ga, gb));
  GPOINT2D* pts = buf.data();
  const uint32_t found = Collect(ga, gb, pts);
  // A point that is not a finite number (an entity measured out of range)
  // is no intersection: it would snap the cursor nowhere.
  uint32_t n = 0;
  for (uint32_t i = 0; i < found; ++i)
    if (std::isfinite(pts[i].x) && std::isfinite(pts[i].y)) pts[n++] = pts[i];
  if (n) use(pts, n);
  return n;
}

}  // namespace

IArray* CalcAllInts(IEntity* a, IEntity* b) {
  IArray* out = MakeArray(sizeof(GPOINT2D), 64, 16);
  if (!out) return nullptr;
  ForPair(a, b, [out](const GPOINT2D* pts, uint32_t n) { out->ArAppend(pts, n); });
  return out;
}

IArray* CalcAllIntsT(IEntity* a, IEntity* b, IArray* out) {
  std::vector<double> ts;
  const uint32_t n = ForPair(a, b, [a, &ts](const GPOINT2D* pts, uint32_t k) {
    for (uint32_t i = 0; i < k; ++i) {
      GPOINT3D p{pts[i].x, pts[i].y, 0};
      double t = 0;
      MSGS_EntGetInfo q{EGI_T_OF_PT, &p, &t};
      if (AsBool(a->Msg(MSG_EntGetInfo, MpPtr(&q)))) ts.push_back(t);
    }
  });
  if (n == 0) return nullptr;
  std::sort(ts.begin(), ts.end());
  IArray* arr = out ? out : MakeArray(sizeof(double), 64, 8);
  if (!arr) return nullptr;
  if (!ts.empty()) arr->ArAppend(ts.data(), static_cast<uint32_t>(ts.size()));
  return arr;
}

bool CalcInt2Enties(IEntity* a, IEntity* b, const GPOINT3D* near, GPOINT3D* out) {
  if (!near || !out) return false;
  bool found = false;
  ForPair(a, b, [&](const GPOINT2D* pts, uint32_t n) {
    double best = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const double d = Dist2Pts(near->x, near->y, pts[i].x, pts[i].y);
      if (found && d >= best) continue;  // on equal distances the earlier point stays
      best = d;
      *out = GPOINT3D{pts[i].x, pts[i].y, 0};
      found = true;
    }
  });
  return found;
}

bool CalcTangentPt(IEntity*, GPOINT3D*, GPOINT3D*, GPOINT3D*) { return false; }
