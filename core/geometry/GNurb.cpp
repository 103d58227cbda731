/*
 * B-spline curves in two and three dimensions, optionally rational, served through messages. Init
 * copies the caller's points, knots and weights into arrays the curve owns, extending a closed
 * curve's points and making up knots if none are given. Evaluation runs from Span, which picks the
 * knot interval, through Basis, which fills m_basis, to Evaluate, which blends the affected
 * points. The MakeNurb functions return null if the input is refused or memory runs out.
 */
#include "tarnc/GNurb.h"

#include <cmath>
#include <new>

#include "tarnc/Array.h"
#include "tarnc/Str.h"
#include "tarnc/Svc.h"

namespace {

// Bounds the fixed arrays in Basis and m_basis, so raising the limit enlarges both; Init refuses
// higher degrees.
constexpr int32_t kMaxDegree = 32;
// Units of one line of a dump: five numbers of at most 16 characters and the words.
constexpr size_t kDumpLine = 256;

template <class P>
constexpr bool kNurbIs3D = sizeof(P) == sizeof(GPOINT3D);

bool SamePoint(const GPOINT2D& a, const GPOINT2D& b) { return DNSame2(&a, &b); }
bool SamePoint(const GPOINT3D& a, const GPOINT3D& b) { return DNSame3(&a, &b); }

void ReleaseArray(IArray* a) {
  // Accepts null because a curve whose Init stopped halfway is destroyed with some arrays missing.
  if (a) a->Release();
}

// The two curve classes differ only in their point type and message ids.
template <class P>
class CGNurb : public IMObject {
 public:
  static constexpr MSGID kTessellate = kNurbIs3D<P> ? MSG_NurbTessellate3 : MSG_NurbTessellate2;
  static constexpr MSGID kEval = kNurbIs3D<P> ? MSG_NurbEval3 : MSG_NurbEval2;

  ~CGNurb() override {
    ReleaseArray(m_points);
    ReleaseArray(m_knots);
    ReleaseArray(m_weights);
  }

  // Builds the curve; false when the input cannot make one or memory ran out.
  bool Init(int32_t degree, bool closed, int32_t count, const P* points, const double* knots,
            const double* weights) {
    // A curve needs at least degree + 1 points, since a single evaluation blends that many. Init
    // is meant for a fresh object: a second call would overwrite the array pointers without
    // releasing them.
    if (degree < 0 || degree > kMaxDegree || !points || count < degree + 1) return false;
    m_degree = degree;
    m_closed = closed;
    m_rational = weights != nullptr;
    m_points = MakeArray(sizeof(P), 1, 8);
    m_knots = MakeArray(sizeof(double), 1, 8);
    if (m_rational) m_weights = MakeArray(sizeof(double), 1, 8);
    if (!m_points || !m_knots || (m_rational && !m_weights)) return false;

    // A closed curve repeats its first points, skipping a first point that
    // already closes it.
    const int32_t dup = closed && SamePoint(points[0], points[count - 1]) ? 1 : 0;
    // For degree 3 and 5 points, an unclosed list gains its first 3 points, making 8 stored points
    // and 12 knots. If the last point already equals the first, points 1 and 2 are added, giving 7
    // and 11.
    const int32_t extra = closed && degree > dup ? degree - dup : 0;
    if (!m_points->ArAppend(points, static_cast<uint32_t>(count))) return false;
    if (extra && !m_points->ArAppend(points + dup, static_cast<uint32_t>(extra))) return false;
    m_count = count + extra;
    m_knotCount = degree + m_count + 1;

    if (knots) {
      // Caller knots must cover the extended point list: m_knotCount values are read, not degree +
      // count + 1. Weights are different; the caller gives count of them and they are extended
      // like the points.
      if (!m_knots->ArAppend(knots, static_cast<uint32_t>(m_knotCount))) return false;
    } else if (!MakeKnots()) {
      return false;
    }
    if (m_rational) {
      if (!m_weights->ArAppend(weights, static_cast<uint32_t>(count))) return false;
      if (extra && !m_weights->ArAppend(weights + dup, static_cast<uint32_t>(extra))) return false;
    }
    return true;
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_NurbCopy:
        return OnCopy();
      case MSG_NurbDump:
        OnDump(MPARMPTR(IStr*));
        return IM_RTN_NOTHING;
      case MSG_NurbGetInfo:
        OnGetInfo(MPARMPTR(MSGS_NurbGetInfo*));
        return IM_RTN_NOTHING;
      // This id depends on the point type, so a curve ignores the tessellate and evaluate messages
      // of the other dimension.
      case kTessellate:
        return OnTessellate(MPARMPTR(const MSGS_NurbTessellate*)->segs);
      case kEval:
        OnEval(MPARMPTR(const MSGS_NurbEval2*));
        return IM_RTN_NOTHING;
      default:
        return IM_RTN_IGNORED;
    }
  }

 private:
  const P* Points() const { return static_cast<P*>(m_points->ArData()); }
  const double* Knots() const { return static_cast<double*>(m_knots->ArData()); }
  const double* Weights() const { return m_weights ? static_cast<double*>(m_weights->ArData()) : nullptr; }

  bool MakeKnots() {
    if (!m_knots->ArGrow(m_knotCount)) return false;
    double* k = static_cast<double*>(m_knots->ArData());
    if (m_closed) {
      // Uniform spacing over the grown point list; knot[degree] is 0.
      const int32_t spans = m_knotCount - m_degree - 4;
      if (spans <= 0) return false;  // too few points to space
      const double s = 1.0 / spans;
      // With degree 3 and 8 stored points there are 12 knots and 5 spans, so s is 0.2. The knots
      // run from -0.6 to 1.6, and knots 3 and 8 are 0 and 1.
      for (int32_t i = 0; i < m_knotCount; ++i) k[i] = (i - m_degree) * s;
      return true;
    }
    const int32_t ends = m_degree + 1;
    // Repeating the end knots degree + 1 times makes the curve start at its first point and stop
    // at its last. Degree 3 with 5 points gives one interior knot: 0 0 0 0 0.5 1 1 1 1.
    const int32_t interior = m_knotCount - 2 * ends;
    int32_t i = 0;
    for (int32_t j = 0; j < ends; ++j) k[i++] = 0.0;
    for (int32_t j = 1; j <= interior; ++j) k[i++] = static_cast<double>(j) / (interior + 1);
    for (int32_t j = 0; j < ends; ++j) k[i++] = 1.0;
    return true;
  }

  int32_t Span(double t) const {
    const double* k = Knots();
    // Equals m_count - 1, the last span with a full set of points behind it.
    const int32_t last = m_knotCount - m_degree - 2;
    if (m_degree >= last) return m_degree;
    for (int32_t i = m_degree; i < last; ++i)
      if (k[i] <= t && t < k[i + 1]) return i;
    // Intervals are half open, so the end of the curve, t = 1 with generated knots, matches none
    // and lands here, as does a t below the range. The span stays between degree and last, which
    // keeps the indexes in Basis and Evaluate inside their arrays.
    return last;
  }

  // The triangular Cox-de Boor scheme. A zero denominator (a knot span of
  // no length) keeps the value instead of dividing; the 3-D curves also
  // treat spans shorter than the tolerance so, the 2-D curves divide by any
  // span that has a length.
  static bool NoSpan(double den) { return kNurbIs3D<P> ? std::fabs(den) < GTOLERANCE : den == 0.0; }

  void Basis(int32_t span, double t) {
    const double* k = Knots();
    double left[kMaxDegree + 1], right[kMaxDegree + 1];
    m_basis[0] = 1.0;
    for (int32_t j = 1; j <= m_degree; ++j) {
      left[j] = t - k[span + 1 - j];
      right[j] = k[span + j] - t;
      double saved = 0.0;
      for (int32_t r = 0; r < j; ++r) {
        // The length of the knot interval this term spans. For degree 1 between knots 0 and 1 at t
        // = 0.25, left is 0.25 and right is 0.75, so the two values become 0.75 and 0.25.
        const double den = right[r + 1] + left[j - r];
        const double temp = NoSpan(den) ? m_basis[r] : m_basis[r] / den;
        m_basis[r] = saved + right[r + 1] * temp;
        saved = left[j - r] * temp;
      }
      m_basis[j] = saved;
    }
  }

  // False when a rational point has no finite place (its weights sum to 0).
  bool Evaluate(double t, P* out) {
    const int32_t span = Span(t);
    // Leaves its result in m_basis, which belongs to the object, so two threads must not evaluate
    // the same curve at once.
    Basis(span, t);
    const P* pts = Points();
    const double* w = m_rational ? Weights() : nullptr;
    double acc[3] = {0, 0, 0}, sum = 0.0;
    for (int32_t r = 0; r <= m_degree; ++r) {
      // The points that matter are those from span - degree to span; the others have no influence
      // at this t.
      const int32_t i = span - m_degree + r;
      const double f = w ? m_basis[r] * w[i] : m_basis[r];
      acc[0] += f * pts[i].x;
      acc[1] += f * pts[i].y;
      if constexpr (kNurbIs3D<P>) acc[2] += f * pts[i].z;
      sum += f;
    }
    if (w) {
      // Returns before out is written, so the caller's old value remains.
      if (sum == 0.0) return false;
      for (double& a : acc) a /= sum;
    }
    out->x = acc[0];
    out->y = acc[1];
    if constexpr (kNurbIs3D<P>) out->z = acc[2];
    return true;
  }

  // Both dimensions use this record, and out must point to the curve's own point type. When
  // Evaluate fails, the result is dropped and out is left alone.
  void OnEval(const MSGS_NurbEval2* r) { Evaluate(r->t, static_cast<P*>(r->out)); }

  void* OnTessellate(int32_t n) {
    // n counts segments, so n + 1 points are made. Zero is allowed and gives the single point at t
    // = 0.
    if (n < 0 || n >= (1 << 24)) return nullptr;
    IArray* a = MakeArray(sizeof(P), static_cast<uint32_t>(n) + 1, sizeof(P));
    if (!a) return nullptr;
    if (!a->ArGrow(n + 1)) {
      ReleaseArray(a);
      return nullptr;
    }
    P* out = static_cast<P*>(a->ArData());
    const double step = n ? 1.0 / n : 0.0;
    double t = 0.0;
    // Adding step repeatedly can end slightly off 1; Span still answers with the last span there.
    // The walk covers 0 to 1, so a caller's own knots should cover that range too.
    for (int32_t i = 0; i <= n; ++i, t += step) {
      if (!Evaluate(t, &out[i])) out[i] = i ? out[i - 1] : P{};  // no place: repeat the last point
    }
    // The curve keeps no reference to this array; releasing it is up to the receiver.
    return a;
  }

  void* OnCopy() {
    auto* c = new (std::nothrow) CGNurb<P>();
    if (!c) return nullptr;
    c->m_degree = m_degree;
    c->m_closed = m_closed;
    c->m_rational = m_rational;
    c->m_count = m_count;
    c->m_knotCount = m_knotCount;
    c->m_points = MakeArray(sizeof(P), 1, 8);
    c->m_knots = MakeArray(sizeof(double), 1, 8);
    if (m_rational) c->m_weights = MakeArray(sizeof(double), 1, 8);
    // A deep copy, so the two curves share no arrays. The points and knots are already extended,
    // which is why they are copied as stored instead of going through Init again. m_basis is
    // scratch space and is not copied.
    const bool ok = c->m_points && c->m_knots && (!m_rational || c->m_weights) &&
                    c->m_points->ArAppend(Points(), static_cast<uint32_t>(m_count)) &&
                    c->m_knots->ArAppend(Knots(), static_cast<uint32_t>(m_knotCount)) &&
                    (!m_rational || c->m_weights->ArAppend(Weights(), m_weights->ArCount()));
    if (!ok) {
      c->Release();
      return nullptr;
    }
    return c;
  }

  void OnGetInfo(MSGS_NurbGetInfo* r) {
    r->degree = m_degree;
    r->closed = m_closed;
    r->count = m_count;
    r->knotCount = m_knotCount;
    r->rational = m_rational;
    // These point into the curve's own arrays, so they are valid only while the curve lives, and
    // writing through them changes it. The counts include points added to close the curve, and
    // weights is null for a curve that is not rational.
    r->points = const_cast<P*>(Points());
    r->weights = const_cast<double*>(Weights());
    r->knots = const_cast<double*>(Knots());
  }

  // One formatted line; every line here is short and bounded by its numbers.
  template <class... A>
  static void Append(IStr* str, const char16_t* types, const char16_t* format, A... args) {
    char16_t line[kDumpLine];
    // types needs a letter for each argument in order, i for an int32_t and d for a double, as in
    // the calls below.
    SvcStFormat(line, types, format, args...);
    str->StrAppend(line);
  }

  void OnDump(IStr* str) {
    if (!str) return;
    Append(str, u"i",
           kNurbIs3D<P> ? u"\nCGNurb3 object: Rational = %1\n" : u"\nCGNurb2 object: Rational = %1\n",
           static_cast<int32_t>(m_rational));
    Append(str, u"iiii", u" degree: %1\n closed: %2\n nPts: %3\n nKnots: %4\n", m_degree,
           static_cast<int32_t>(m_closed), m_count, m_knotCount);
    const P* p = Points();
    if (m_rational) {
      const auto nw = static_cast<int32_t>(m_weights->ArCount());
      const auto np = static_cast<int32_t>(m_points->ArCount());
      if (np != nw) Append(str, u"ii", u"  ** # ctrlpts (%1) != # weights (%2)", np, nw);
      const double* w = Weights();
      for (int32_t i = 0; i < m_count; ++i) {
        // Prints 0 for a missing weight instead of reading past the end of the list.
        const double wi = i < nw ? w[i] : 0.0;
        if constexpr (kNurbIs3D<P>)
          Append(str, u"idddd", u"point %1: x=%2, y=%3, z=%4, w=%5", i, p[i].x, p[i].y, p[i].z, wi);
        else
          Append(str, u"iddd", u"point %1: x=%2, y=%3, w=%4", i, p[i].x, p[i].y, wi);
      }
    } else {
      for (int32_t i = 0; i < m_count; ++i) {
        if constexpr (kNurbIs3D<P>)
          Append(str, u"iddd", u"point %1: x=%2, y=%3. z=%4", i, p[i].x, p[i].y, p[i].z);
        else
          Append(str, u"idd", u"point %1: x=%2, y=%3", i, p[i].x, p[i].y);
      }
    }
    str->StrAppend(u"\r\n");
    const double* k = Knots();
    for (int32_t i = 0; i < m_knotCount; ++i) Append(str, u"id", u"  knot %1: %2", i, k[i]);
    str->StrAppend(u"\r\n");
  }

  int32_t m_degree = 0;
  bool m_closed = false;
  bool m_rational = false;
  int32_t m_count = 0;
  int32_t m_knotCount = 0;
  IArray* m_points = nullptr;   // GPOINT2D or GPOINT3D
  IArray* m_knots = nullptr;    // doubles
  IArray* m_weights = nullptr;  // doubles; null when not rational
  double m_basis[kMaxDegree + 1] = {};
};

class CGNurb2 final : public CGNurb<GPOINT2D> {};
class CGNurb3 final : public CGNurb<GPOINT3D> {};

template <class C, class P>
IMObject* Make(int32_t degree, bool closed, int32_t count, const P* points, const double* knots,
               const double* weights) {
  auto* c = new (std::nothrow) C();
  if (!c) return nullptr;
  if (!c->Init(degree, closed, count, points, knots, weights)) {
    // Init may have created some of the arrays by now; the destructor releases those that exist.
    c->Release();
    return nullptr;
  }
  return c;
}

}  // namespace

IMObject* MakeNurb2(int32_t degree, bool closed, int32_t count, const GPOINT2D* points, const double* knots,
                    const double* weights) {
  return Make<CGNurb2>(degree, closed, count, points, knots, weights);
}

IMObject* MakeNurb3(int32_t degree, bool closed, int32_t count, const GPOINT3D* points, const double* knots,
                    const double* weights) {
  return Make<CGNurb3>(degree, closed, count, points, knots, weights);
}
