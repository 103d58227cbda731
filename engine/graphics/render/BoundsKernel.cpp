#include "graphics/render/BoundsKernelImpl.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Both forms take a bound only from a point that compares below or above it,
// so a coordinate that is not a number never becomes a bound.
void BoundsPts2Portable(const GPOINT2D* p, uint32_t n, double lo[2], double hi[2]) {
  for (uint32_t k = 0; k < n; ++k) {
    if (p[k].x < lo[0]) lo[0] = p[k].x;
    if (p[k].x > hi[0]) hi[0] = p[k].x;
    if (p[k].y < lo[1]) lo[1] = p[k].y;
    if (p[k].y > hi[1]) hi[1] = p[k].y;
  }
}

void BoundsPts3Portable(const GPOINT3D* p, uint32_t n, double lo[3], double hi[3]) {
  for (uint32_t k = 0; k < n; ++k) {
    if (p[k].x < lo[0]) lo[0] = p[k].x;
    if (p[k].x > hi[0]) hi[0] = p[k].x;
    if (p[k].y < lo[1]) lo[1] = p[k].y;
    if (p[k].y > hi[1]) hi[1] = p[k].y;
    if (p[k].z < lo[2]) lo[2] = p[k].z;
    if (p[k].z > hi[2]) hi[2] = p[k].z;
  }
}

#if defined(__SSE2__)

// minpd(a, b) answers b unless a < b: with the point first, a point that is
// not a number leaves the bound as it was, as the portable form does.
void BoundsPts2(const GPOINT2D* p, uint32_t n, double lo[2], double hi[2]) {
  if (n == 0) return;
  __m128d l0 = _mm_loadu_pd(lo), h0 = _mm_loadu_pd(hi), l1 = l0, h1 = h0;
  const double* d = &p->x;
  uint32_t k = 0;
  for (; k + 4 <= n; k += 4, d += 8) {
    const __m128d a = _mm_loadu_pd(d), b = _mm_loadu_pd(d + 2), c = _mm_loadu_pd(d + 4),
                  e = _mm_loadu_pd(d + 6);
    l0 = _mm_min_pd(a, l0);
    h0 = _mm_max_pd(a, h0);
    l1 = _mm_min_pd(b, l1);
    h1 = _mm_max_pd(b, h1);
    l0 = _mm_min_pd(c, l0);
    h0 = _mm_max_pd(c, h0);
    l1 = _mm_min_pd(e, l1);
    h1 = _mm_max_pd(e, h1);
  }
  for (; k < n; ++k, d += 2) {
    const __m128d a = _mm_loadu_pd(d);
    l0 = _mm_min_pd(a, l0);
    h0 = _mm_max_pd(a, h0);
  }
  _mm_storeu_pd(lo, _mm_min_pd(l1, l0));
  _mm_storeu_pd(hi, _mm_max_pd(h1, h0));
}

void BoundsPts3(const GPOINT3D* p, uint32_t n, double lo[3], double hi[3]) {
  if (n == 0) return;
  __m128d lxy = _mm_loadu_pd(lo), hxy = _mm_loadu_pd(hi);
  __m128d lz = _mm_load_sd(lo + 2), hz = _mm_load_sd(hi + 2);
  for (uint32_t k = 0; k < n; ++k) {
    const __m128d xy = _mm_loadu_pd(&p[k].x), z = _mm_load_sd(&p[k].z);
    lxy = _mm_min_pd(xy, lxy);
    hxy = _mm_max_pd(xy, hxy);
    lz = _mm_min_sd(z, lz);
    hz = _mm_max_sd(z, hz);
  }
  _mm_storeu_pd(lo, lxy);
  _mm_storeu_pd(hi, hxy);
  _mm_store_sd(lo + 2, lz);
  _mm_store_sd(hi + 2, hz);
}

#else

void BoundsPts2(const GPOINT2D* p, uint32_t n, double lo[2], double hi[2]) {
  BoundsPts2Portable(p, n, lo, hi);
}
void BoundsPts3(const GPOINT3D* p, uint32_t n, double lo[3], double hi[3]) {
  BoundsPts3Portable(p, n, lo, hi);
}

#endif
