// The renderer's conversion of world points to device pixels, for one point
// or a run of them: through the stack's matrix (when there is one), the
// world-to-view matrix, then the device mapping, truncated toward zero.
//
// Invariants:
// - Every point takes core's TFormP2/TFormP3 and the device mapping with the
//   very operations of the one-point formula, in the same order, so a run
//   lands on exactly the pixels the points would one by one. Only what does
//   not depend on the point is read once: the matrices' entries, the sizes,
//   and the products of a z of 0 with the third row (0 times an infinite or
//   NaN entry is not 0, so they are kept, not dropped). No division becomes
//   a multiplication and no sum is regrouped.
// - The transforms are written out only for matrices without perspective
//   (m[2][3] == 0); a matrix with perspective goes through core's functions.
// - The build contracts no multiply-add into a fused one on this target
//   (x86-64 without FMA); the render tests compare the written-out path with
//   core's functions pixel for pixel.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tarnc/GMatrix.h"
#include "tarnc/GTypes.h"
#include "tarnw/Draw.h"

// Clamps a device coordinate into the int32 range the drawing interface takes.
inline int32_t TruncDev(double v) {
  // Far-off points must not turn into undefined integer conversions.
  constexpr double kLimit = 1073741823.0;
  if (!(v > -kLimit)) return std::isnan(v) ? 0 : -1073741823;
  if (v > kLimit) return 1073741823;
  return static_cast<int32_t>(v);
}

class CDevMap {
 public:
  // stack: the stack's matrix, null for none; view: the world-to-view
  // matrix; win: the window's width and height in world units; dev: the
  // device's in pixels; x0, y0: the device's top left pixel.
  CDevMap(const TMATD* stack, const TMATD* view, double winW, double winH, double devW, double devH,
          int32_t x0, int32_t y0)
      : m_stack(stack),
        m_view(view),
        m_stackFlat(stack && stack->m[2][3] == 0.0),
        m_viewFlat(view->m[2][3] == 0.0),
        m_winW(winW),
        m_winH(winH),
        m_devW(devW),
        m_devH(devH),
        m_x0(x0),
        m_y0(y0) {
    if (m_stackFlat) Load(*stack, &m_s);
    if (m_viewFlat) Load(*view, &m_v);
  }

  POINT To2(GPOINT2D p) const {
    if (m_stack) {
      if (m_stackFlat)
        p = {p.x * m_s.a00 + p.y * m_s.a10 + m_s.a30, p.x * m_s.a01 + p.y * m_s.a11 + m_s.a31};
      else
        TFormP2(m_stack, &p);
    }
    if (!m_viewFlat) {
      GPOINT3D q{p.x, p.y, 0.0};
      TFormP3(m_view, &q);
      return Dev(q.x, q.y);
    }
    // The third row's products with the zero z, as TFormP3 adds them.
    return Dev(p.x * m_v.a00 + p.y * m_v.a10 + m_v.z0 + m_v.a30,
               p.x * m_v.a01 + p.y * m_v.a11 + m_v.z1 + m_v.a31);
  }

  POINT To3(GPOINT3D p) const {
    if (m_stack) {
      if (m_stackFlat)
        p = Flat3(m_s, p);
      else
        TFormP3(m_stack, &p);
    }
    if (!m_viewFlat) {
      TFormP3(m_view, &p);
      return Dev(p.x, p.y);
    }
    return Dev(p.x * m_v.a00 + p.y * m_v.a10 + p.z * m_v.a20 + m_v.a30,
               p.x * m_v.a01 + p.y * m_v.a11 + p.z * m_v.a21 + m_v.a31);
  }

  void To2(uint32_t n, const GPOINT2D* p, POINT* out) const {
    if (!m_stack && m_viewFlat) {
      // The usual run, with no stack and a flat view: To2's last formula
      // alone, the loop free of its tests.
      const Rows v = m_v;
      for (uint32_t i = 0; i < n; ++i)
        out[i] = Dev(p[i].x * v.a00 + p[i].y * v.a10 + v.z0 + v.a30,
                     p[i].x * v.a01 + p[i].y * v.a11 + v.z1 + v.a31);
      return;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = To2(p[i]);
  }
  void To3(uint32_t n, const GPOINT3D* p, POINT* out) const {
    if (!m_stack && m_viewFlat) {
      const Rows v = m_v;
      for (uint32_t i = 0; i < n; ++i)
        out[i] = Dev(p[i].x * v.a00 + p[i].y * v.a10 + p[i].z * v.a20 + v.a30,
                     p[i].x * v.a01 + p[i].y * v.a11 + p[i].z * v.a21 + v.a31);
      return;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] = To3(p[i]);
  }

 private:
  // The entries a transform of x and y reads, and the products of a zero z.
  struct Rows {
    double a00, a01, a02, a10, a11, a12, a20, a21, a22, a30, a31, a32;
    double z0, z1;  // 0 x a20, 0 x a21
  };
  static void Load(const TMATD& m, Rows* r) {
    const auto& a = m.m;
    *r = {a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2],       a[2][0],
          a[2][1], a[2][2], a[3][0], a[3][1], a[3][2], 0.0 * a[2][0], 0.0 * a[2][1]};
  }
  static GPOINT3D Flat3(const Rows& r, GPOINT3D p) {
    return {p.x * r.a00 + p.y * r.a10 + p.z * r.a20 + r.a30, p.x * r.a01 + p.y * r.a11 + p.z * r.a21 + r.a31,
            p.x * r.a02 + p.y * r.a12 + p.z * r.a22 + r.a32};
  }
  POINT Dev(double x, double y) const {
#if defined(__SSE2__)
    // x in the low lane, y in the high one: each lane takes the scalar
    // formula's operations in its order, so its result is the same double.
    const __m128d half = _mm_set1_pd(0.5);
    __m128d v = _mm_add_pd(_mm_div_pd(_mm_set_pd(y, x), _mm_set_pd(m_winH, m_winW)), half);
    v = _mm_move_sd(_mm_sub_pd(_mm_set1_pd(1.0), v), v);  // x's as it is, 1 - y's
    v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(v, _mm_set_pd(m_devH, m_devW)), _mm_set_pd(m_y0, m_x0)), half);
    // TruncDev's clamp: NaN to 0, at most -limit to -limit, above limit to limit.
    const __m128d limit = _mm_set1_pd(1073741823.0);
    __m128d c = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-1073741823.0)), limit);
    c = _mm_and_pd(c, _mm_cmpord_pd(v, v));
    POINT d;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&d), _mm_cvttpd_epi32(c));
    return d;
#else
    return {TruncDev((x / m_winW + 0.5) * m_devW + m_x0 + 0.5),
            TruncDev((1.0 - (y / m_winH + 0.5)) * m_devH + m_y0 + 0.5)};
#endif
  }

  const TMATD* m_stack;
  const TMATD* m_view;
  bool m_stackFlat;
  bool m_viewFlat;
  Rows m_s{};
  Rows m_v{};
  double m_winW, m_winH, m_devW, m_devH;
  double m_x0, m_y0;  // exact: every int32 is a double
};
