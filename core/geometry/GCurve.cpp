#include "tarnc/GCurve.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "geometry/GeoSafeImpl.h"
#include "tarnc/Array.h"
#include "tarnc/GQuat.h"
#include "tarnc/GlobalPtrs.h"

namespace {

// Requests beyond this many points are refused rather than attempted.
constexpr double kMaxPoints = 1 << 24;

template <class P>
constexpr bool kIs3D = sizeof(P) == sizeof(GPOINT3D);

// Arrays up to this many points are kept for reuse (see CGCurve::NewPoints).
constexpr uint32_t kMaxKeptPoints = 4096;

// Segments of a closed shape: 64 for 0, at least 32.
bool ClosedSegs(int32_t given, uint32_t* n) {
  if (given <= 0) given = 64;  // a negative count would leave no room for the points
  if (given < 32) given = 32;
  if (given >= kMaxPoints) return false;
  *n = static_cast<uint32_t>(given);
  return true;
}

// Segments of an arc: one per 64th of a turn, at least 32.
bool ArcSegs(double sweep, uint32_t* n) {
  const double v = std::fabs(sweep) * 64.0 / GFULL_TURN;
  if (!(v < kMaxPoints)) return false;  // also refuses a sweep that is not a number
  *n = v < 32.0 ? 32u : static_cast<uint32_t>(v);
  return true;
}

// Walks n + 1 points of radius r from angle a0 by delta, turning each point
// from the last with one sine and cosine of the step.
template <class Emit>
void Ring(double r, double a0, double delta, uint32_t n, Emit emit) {
  double x = r * std::cos(a0), y = r * std::sin(a0);
  const double c = std::cos(delta), s = std::sin(delta);
  for (uint32_t i = 0; i <= n; ++i) {
    emit(i, x, y);
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }
}

// Places a local ellipse point: the minor axis squeezed by the ratio, turned
// by the rotation and moved to the centre.
struct EllipsePlacer {
  explicit EllipsePlacer(const GELIP2D& e)
      : c(std::cos(e.rotation)), s(std::sin(e.rotation)), k(e.ratio), o(e.centre) {}
  GPOINT2D operator()(double x, double y) const { return {x * c - k * y * s + o.x, x * s + k * y * c + o.y}; }
  double c, s, k;
  GPOINT2D o;
};

class CGCurve final : public IGCurve {
 public:
  ~CGCurve() override {
    for (auto& kept : m_kept)
      for (Kept& k : kept)
        if (k.ar) k.ar->Release();
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GCSetSegs:
        m_segs = MPARMINT;
        return IM_RTN_NOTHING;
      case MSG_GCSpline2:
        return OnSpline(MSG_GCSpline2Spans, MPARMPTR(const MSGS_GCSpline2*), this);
      case MSG_GCSpline2Spans:
        return OnSplineSpans<GPOINT2D>(MPARMPTR(const MSGS_GCSpline2Spans*));
      case MSG_GCSpline3:
        return OnSpline(MSG_GCSpline3Spans, MPARMPTR(const MSGS_GCSpline2*),
                        pgp[hGCurve] ? pgp[hGCurve] : this);
      case MSG_GCSpline3Spans:
        return OnSplineSpans<GPOINT3D>(MPARMPTR(const MSGS_GCSpline2Spans*));
      case MSG_GCCircle2:
        return OnCircle2(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCArc2:
        return OnArc2(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCEllipse2:
        return OnEllipse2(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCEllArc2:
        return OnEllArc2(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCCircle3:
        return OnCircle3(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCArc3:
        return OnArc3(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCEllipse3:
        return OnEllipse3(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCEllArc3:
        return OnEllArc3(MPARMPTR(const MSGS_GCCircle2*));
      case MSG_GCBezier2:
        return OnBezier<GPOINT2D>(MPARMPTR(const MSGS_GCBezier2*));
      case MSG_GCBezier3:
        return OnBezier<GPOINT3D>(MPARMPTR(const MSGS_GCBezier2*));
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  // ---- circles, arcs and ellipses

  void* OnCircle2(const MSGS_GCCircle2* r) {
    const auto* c = static_cast<const GCIR2D*>(r->shape);
    uint32_t n;
    if (!ClosedSegs(r->segs, &n)) return nullptr;
    return Flat(n, c->radius, 0.0, GFULL_TURN / n, [c](double x, double y) {
      return GPOINT2D{x + c->centre.x, y + c->centre.y};
    });
  }

  void* OnArc2(const MSGS_GCCircle2* r) {
    const auto* a = static_cast<const GARC2D*>(r->shape);
    uint32_t n;
    if (!ArcSegs(a->sweep, &n)) return nullptr;
    const GPOINT2D c = a->circle.centre;
    return Flat(n, a->circle.radius, a->start, a->sweep / n, [c](double x, double y) {
      return GPOINT2D{x + c.x, y + c.y};
    });
  }

  void* OnEllipse2(const MSGS_GCCircle2* r) {
    const auto* e = static_cast<const GELIP2D*>(r->shape);
    uint32_t n;
    if (!ClosedSegs(r->segs, &n)) return nullptr;
    return Flat(n, e->major, 0.0, GFULL_TURN / n, EllipsePlacer(*e));
  }

  void* OnEllArc2(const MSGS_GCCircle2* r) {
    const auto* a = static_cast<const GELA2D*>(r->shape);
    double a0, d;
    uint32_t n;
    if (!EllArcRange(a->start, a->sweep, a->ellipse.ratio, a->ellipse.rotation, &a0, &d, &n)) return nullptr;
    return Flat(n, a->ellipse.major, a0, d / n, EllipsePlacer(a->ellipse));
  }

  void* OnCircle3(const MSGS_GCCircle2* r) {
    const auto* c = static_cast<const GCIR3D*>(r->shape);
    uint32_t n;
    if (!ClosedSegs(r->segs, &n)) return nullptr;
    return Spatial(n, c->radius, 0.0, GFULL_TURN / n, 1.0, c->orient, c->centre);
  }

  void* OnArc3(const MSGS_GCCircle2* r) {
    const auto* a = static_cast<const GARC3D*>(r->shape);
    uint32_t n;
    if (!ArcSegs(a->sweep, &n)) return nullptr;
    return Spatial(n, a->radius, a->start, a->sweep / n, 1.0, a->orient, a->centre);
  }

  // The 3-D ellipse is placed by its orientation alone, not its rotation.
  void* OnEllipse3(const MSGS_GCCircle2* r) {
    const auto* e = static_cast<const GELIP3D*>(r->shape);
    uint32_t n;
    if (!ClosedSegs(r->segs, &n)) return nullptr;
    return Spatial(n, e->major, 0.0, GFULL_TURN / n, e->ratio, e->orient, e->centre);
  }

  // The rotation only enters the conversion of the start and end directions.
  void* OnEllArc3(const MSGS_GCCircle2* r) {
    const auto* a = static_cast<const GELA3D*>(r->shape);
    double a0, d;
    uint32_t n;
    if (!EllArcRange(a->start, a->sweep, a->ratio, a->rotation, &a0, &d, &n)) return nullptr;
    return Spatial(n, a->major, a0, d / n, a->ratio, a->orient, a->centre);
  }

  // The parametric start and counter-clockwise parametric sweep of an
  // elliptical arc given by true directions.
  static bool EllArcRange(double start, double sweep, double ratio, double rot, double* a0, double* d,
                          uint32_t* n) {
    *a0 = geo::EllipseParam(start - rot, ratio);
    *d = ANorm(geo::EllipseParam(start + sweep - rot, ratio) - *a0);
    return ArcSegs(*d, n);
  }

  template <class Place>
  void* Flat(uint32_t n, double r, double a0, double delta, Place place) {
    IArray* arr = NewPoints<GPOINT2D>(n + 1);
    if (!arr) return nullptr;
    GPOINT2D* out = static_cast<GPOINT2D*>(arr->ArData());
    if (const GPOINT2D* ring = FlatRing(n, r, a0, delta)) {
      for (uint32_t i = 0; i <= n; ++i) out[i] = place(ring[i].x, ring[i].y);
    } else {
      Ring(r, a0, delta, n, [&](uint32_t i, double x, double y) { out[i] = place(x, y); });
    }
    return arr;
  }

  // The points a ring walk gives depend on its radius, start, step and
  // count alone, and a drawing's circles and arcs repeat a few radii: the
  // last few walks are kept, found again by the exact bits of the four, and
  // placed as the walk would place them. Null: too many points to keep.
  const GPOINT2D* FlatRing(uint32_t n, double r, double a0, double delta) {
    if (n > kMaxKeptPoints) return nullptr;
    const RingKey key{r, a0, delta, n};
    for (KeptRing& k : m_rings)
      if (k.key == key && !k.points.empty()) return k.points.data();
    KeptRing& k = m_rings[m_nextRing];
    m_nextRing = (m_nextRing + 1) % kKeptRings;
    k.key = key;
    k.points.resize(n + 1);
    Ring(r, a0, delta, n, [&k](uint32_t i, double x, double y) { k.points[i] = {x, y}; });
    return k.points.data();
  }

  void* Spatial(uint32_t n, double r, double a0, double delta, double ratio, const QROT& q,
                const GPOINT3D& c) {
    IArray* arr = NewPoints<GPOINT3D>(n + 1);
    if (!arr) return nullptr;
    GPOINT3D* out = static_cast<GPOINT3D*>(arr->ArData());
    Ring(r, a0, delta, n, [&](uint32_t i, double x, double y) {
      GPOINT3D p{x, ratio * y, 0.0};
      QRot(&q, &p);
      out[i] = {p.x + c.x, p.y + c.y, p.z + c.z};
    });
    return arr;
  }

  // ---- splines through points

  void* OnSpline(MSGID spans, const MSGS_GCSpline2* r, IMObject* to) {
    MSGS_GCSpline2Spans s{r->kind,
                          r->closed,
                          r->segs,
                          r->count,
                          r->points,
                          0.0,
                          static_cast<double>(r->closed ? r->count : r->count - 1)};
    return to->Msg(spans, MpPtr(&s));
  }

  template <class P>
  void* OnSplineSpans(const MSGS_GCSpline2Spans* r) {
    // Fewer than two points, or a range that is not a number, has no curve.
    if (r->count < 2 || !r->points || !std::isfinite(r->t0) || !std::isfinite(r->t1)) return nullptr;
    const auto* pts = static_cast<const P*>(r->points);
    if (r->count == 2) {
      IArray* arr = MakeArray(sizeof(P), 2, sizeof(P));
      if (arr && !arr->ArAppend(pts, 2)) {
        arr->Release();
        return nullptr;
      }
      return arr;
    }
    const double g = r->segs ? r->segs : m_segs;
    const double iv = g * (r->t1 - r->t0);
    if (!(iv < kMaxPoints)) return nullptr;
    const uint32_t intervals = iv < 4.0 ? 4u : static_cast<uint32_t>(iv);
    IArray* arr = NewPoints<P>(intervals + 1);
    if (!arr) return nullptr;
    BeginSpline<P>(r, pts);
    P* out = static_cast<P*>(arr->ArData());
    const double step = (r->t1 - r->t0) / intervals;
    double t = r->t0;
    for (uint32_t i = 0; i <= intervals; ++i, t += step) {
      double p[3];
      SplinePoint(t, p);
      if constexpr (kIs3D<P>)
        out[i] = {p[0], p[1], p[2]};
      else
        out[i] = {p[0], p[1]};
    }
    m_points = nullptr;  // the caller's points are valid for this request only
    return arr;
  }

  template <class P>
  static void Load(const P& p, double* d) {
    d[0] = p.x;
    d[1] = p.y;
    if constexpr (kIs3D<P>)
      d[2] = p.z;
    else
      d[2] = 0.0;
  }

  template <class P>
  void BeginSpline(const MSGS_GCSpline2Spans* r, const P* pts) {
    m_mode = (kIs3D<P> ? 2 : 1) + (r->closed ? 2 : 0);
    m_kind = r->kind == 2 ? 2 : 1;
    m_span = kNoSpan;
    m_count = r->count;
    m_points = pts;
    m_loadPoint = [](const void* points, int32_t i, double* d) { Load(static_cast<const P*>(points)[i], d); };
    if (!r->closed) {
      double a[3], b[3];
      Load(pts[0], a);
      Load(pts[1], b);
      for (int k = 0; k < 3; ++k) m_phStart[k] = 2 * a[k] - b[k];
      Load(pts[m_count - 1], a);
      Load(pts[m_count - 2], b);
      for (int k = 0; k < 3; ++k) m_phEnd[k] = 2 * a[k] - b[k];
    }
  }

  bool Closed() const { return m_mode >= 3; }

  void ControlPoint(int32_t i, double* d) const {
    if (Closed()) {
      // One wrap covers the curve's own range; a range beyond it still stays
      // within the points.
      if (i < 0) i += m_count;
      if (i >= m_count) i -= m_count;
      if (i < 0 || i >= m_count) i = ((i % m_count) + m_count) % m_count;
    } else if (i < 0) {
      for (int k = 0; k < 3; ++k) d[k] = m_phStart[k];
      return;
    } else if (i >= m_count) {
      for (int k = 0; k < 3; ++k) d[k] = m_phEnd[k];
      return;
    }
    m_loadPoint(m_points, i, d);
  }

  void SplinePoint(double t, double* p) {
    const double fa = std::floor(t);
    // Keep the span index representable; the range was bounded by the caller.
    const int32_t a = fa < -1e9 ? -1000000000 : fa > 1e9 ? 1000000000 : static_cast<int32_t>(fa);
    const double x = t - fa, u = 1.0 - x;
    if (a + 1 != m_span) {
      for (int k = 0; k < 4; ++k) ControlPoint(a - 1 + k, m_ctrl[k]);
      m_span = a + 1;
    }
    if (m_kind == 1) {
      m_w[0] = u * u * u / 6.0;
      m_w[1] = (3 * x * x * x - 6 * x * x + 4) / 6.0;
      m_w[2] = (3 * u * u * u - 6 * u * u + 4) / 6.0;
      m_w[3] = x * x * x / 6.0;
    } else {
      m_w[0] = -0.5 * x * u * u;
      m_w[1] = 0.5 * (3 * x * x * x - 5 * x * x + 2);
      m_w[2] = 0.5 * (-3 * x * x * x + 4 * x * x + x);
      m_w[3] = -0.5 * x * x * u;
    }
    for (int k = 0; k < 3; ++k)
      p[k] = m_w[0] * m_ctrl[0][k] + m_w[1] * m_ctrl[1][k] + m_w[2] * m_ctrl[2][k] + m_w[3] * m_ctrl[3][k];
  }

  // ---- Bezier curves

  template <class P>
  void* OnBezier(const MSGS_GCBezier2* r) {
    if (!r->points) return nullptr;
    const uint32_t count = r->points->ArCount();
    if (count < 4) return nullptr;  // a cubic needs four control points
    const double g = r->segs ? r->segs : m_segs;
    const double mv = g * (r->t1 - r->t0);
    if (!std::isfinite(r->t0) || !(std::fabs(mv) < kMaxPoints)) return nullptr;
    const int32_t m = static_cast<int32_t>(mv);
    const uint32_t n = m < 4 ? 5u : static_cast<uint32_t>(m) + 1;
    IArray* arr = NewPoints<P>(n);
    if (!arr) return nullptr;
    const auto* c = static_cast<const P*>(r->points->ArData());
    P* out = static_cast<P*>(arr->ArData());
    const double spanCount = count - 1;
    const double du = (r->t1 - r->t0) / ((n - 1) * spanCount);
    double u = r->t0 / spanCount;
    for (uint32_t i = 0; i < n; ++i, u += du) {
      const double v = 1.0 - u;
      const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
      out[i].x = b0 * c[0].x + b1 * c[1].x + b2 * c[2].x + b3 * c[3].x;
      out[i].y = b0 * c[0].y + b1 * c[1].y + b2 * c[2].y + b3 * c[3].y;
      if constexpr (kIs3D<P>) out[i].z = b0 * c[0].z + b1 * c[1].z + b2 * c[2].z + b3 * c[3].z;
    }
    return arr;
  }

  // ---- the answers' arrays

  // One array of exactly n points, its count set, ready to be written; the
  // caller writes every point. A drawing asks for one curve after another
  // and lets each array go before it asks again: the last few arrays made
  // are kept with a reference of the service's own and, once only that
  // reference is left, handed out again for the same number of points. One
  // is handed out again only as it was made (its capacity, cursor and count
  // untouched), so what its taker sees is what a new array would show.
  template <class P>
  IArray* NewPoints(uint32_t n) {
    Kept* kept = m_kept[kIs3D<P> ? 1 : 0];
    for (int32_t i = 0; i < kKeptArrays; ++i) {
      Kept& k = kept[i];
      if (k.ar && k.n == n && k.ar->RefCount() == 1 && k.ar->ArCount() == n &&
          AsU32(k.ar->Msg(MSG_ArCapacity, 0)) == k.capacity && AsU32(k.ar->Msg(MSG_ArGetPos, 0)) == 0 &&
          !AsBool(k.ar->Msg(MSG_ArGetFailed, 0))) {
        k.ar->AddRef();
        return k.ar;
      }
    }
    IArray* a = MakeArray(sizeof(P), n, sizeof(P));
    if (a && !a->ArGrow(static_cast<int32_t>(n))) {
      a->Release();
      return nullptr;
    }
    if (!a || n > kMaxKeptPoints) return a;
    // In turn: the oldest kept array makes room.
    int32_t& next = m_nextKept[kIs3D<P> ? 1 : 0];
    Kept& k = kept[next];
    next = (next + 1) % kKeptArrays;
    if (k.ar) k.ar->Release();
    a->AddRef();
    k = {a, n, AsU32(a->Msg(MSG_ArCapacity, 0))};
    return a;
  }

  struct Kept {
    IArray* ar = nullptr;  // counted
    uint32_t n = 0;
    uint32_t capacity = 0;  // as made
  };
  // A few sizes at once: a drawing's circles and arcs come in turn.
  static constexpr int32_t kKeptArrays = 4;
  Kept m_kept[2][kKeptArrays];  // of 2-D and of 3-D points
  int32_t m_nextKept[2] = {};

  // The kept ring walks of Flat, by their inputs' bits (a walk that is not
  // a number is kept too: the same bits walk the same way).
  struct RingKey {
    double r, a0, delta;
    uint32_t n;
    bool operator==(const RingKey& o) const {
      return std::memcmp(&r, &o.r, sizeof r) == 0 && std::memcmp(&a0, &o.a0, sizeof a0) == 0 &&
             std::memcmp(&delta, &o.delta, sizeof delta) == 0 && n == o.n;
    }
  };
  struct KeptRing {
    RingKey key{};
    std::vector<GPOINT2D> points;
  };
  static constexpr int32_t kKeptRings = 8;
  KeptRing m_rings[kKeptRings];
  int32_t m_nextRing = 0;

  int32_t m_segs = 16;  // default density
  int32_t m_mode = 1;   // 1 open 2-D, 2 open 3-D, 3 closed 2-D, 4 closed 3-D
  // No span loaded: below every span index + 1 that SplinePoint forms (its
  // spans are kept within +-1e9), so that a range that starts before -1 does
  // not take the last request's control points for its own.
  static constexpr int32_t kNoSpan = INT32_MIN;
  int32_t m_span = kNoSpan;  // loaded span + 1
  double m_ctrl[4][3] = {};  // control points of the loaded span
  int32_t m_count = 0;
  const void* m_points = nullptr;  // the caller's points, during one request
  double m_phStart[3] = {};
  double m_phEnd[3] = {};
  int32_t m_kind = 1;  // 2 interpolating, 1 B-spline
  double m_w[4] = {};  // basis weights of the current parameter
  void (*m_loadPoint)(const void*, int32_t, double*) = nullptr;
};

}  // namespace

bool GCurvePointCount2(MSGID gcMsg, const MSGS_GCCircle2* r, uint32_t* n) {
  if (!r || !r->shape || !n) return false;
  uint32_t segs;
  if (gcMsg == MSG_GCCircle2) {
    if (!ClosedSegs(r->segs, &segs)) return false;
  } else if (gcMsg == MSG_GCArc2) {
    if (!ArcSegs(static_cast<const GARC2D*>(r->shape)->sweep, &segs)) return false;
  } else {
    return false;
  }
  *n = segs + 1;
  return true;
}

IGCurve* MakeGCurve() {
  IGCurve* c = new (std::nothrow) CGCurve();
  pgp[hGCurve] = c;
  return c;
}
