/*
 * Builds 4x4 matrices and applies them to points, directions, sizes and angles. Points are row
 * vectors, so translation sits in row 3 and perspective in column 3. The TMRot, TMScale and TMTran
 * helpers multiply on the right, which makes a new step act after those already in the matrix.
 * Sizes and angles are found by transforming sample points and measuring from the image of the
 * origin.
 */
#include "tarnc/GMatrix.h"

#include <cmath>
#include <initializer_list>

#include "geometry/GMatrixOpsImpl.h"
#include "tarnc/GPoint.h"

namespace {

// Divides the coordinates by w. A point on the eye plane (w = 0), or so near
// it that a quotient would overflow, has no finite place: it keeps its
// undivided coordinates rather than turning into infinities and NaNs that
// every later step would carry.
void PerspectiveDivide(double w, std::initializer_list<double*> coords) {
  // The coordinates are checked together before one is changed, so a point is not left half
  // divided.
  for (double* c : coords)
    if (!std::isfinite(*c / w)) return;
  for (double* c : coords) *c /= w;
}

}  // namespace

void TMIdentity(TMATD* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0 : 0.0;
}

void CopyTM(TMATD* dst, const TMATD* src) { *dst = *src; }

void MatMul3(const TMATD* a, const TMATD* b, TMATD* out) {
  // The product is built in a local because out may be one of the inputs, as it is in the helpers
  // that pass m twice.
  TMATD r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
}

namespace geo {

void TMMakeRotXY(TMATD* r, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  TMIdentity(r);
  r->m[0][0] = c;
  // A positive angle turns +X toward +Y, since row 0 is the image of the X axis.
  r->m[0][1] = s;
  r->m[1][0] = -s;
  r->m[1][1] = c;
}

void TMMakeRotYZ(TMATD* r, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  TMIdentity(r);
  r->m[1][1] = c;
  r->m[1][2] = s;
  r->m[2][1] = -s;
  r->m[2][2] = c;
}

void TMMakeRotZX(TMATD* r, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  TMIdentity(r);
  r->m[0][0] = c;
  // A positive angle turns +Z toward +X, hence the signs opposite to those in the XY matrix.
  r->m[0][2] = -s;
  r->m[2][0] = s;
  r->m[2][2] = c;
}

void TMMakeScale(TMATD* r, double sx, double sy, double sz) {
  TMIdentity(r);
  r->m[0][0] = sx;
  r->m[1][1] = sy;
  r->m[2][2] = sz;
}

void TMMakeTran(TMATD* r, double dx, double dy, double dz) {
  TMIdentity(r);
  r->m[3][0] = dx;
  r->m[3][1] = dy;
  r->m[3][2] = dz;
}

}  // namespace geo

using geo::TMMakeRotXY;
using geo::TMMakeRotYZ;
using geo::TMMakeRotZX;
using geo::TMMakeScale;
using geo::TMMakeTran;

void TMRotXY(TMATD* m, double angle) {
  TMATD r;
  TMMakeRotXY(&r, angle);
  MatMul3(m, &r, m);
}

void TMRotYZ(TMATD* m, double angle) {
  TMATD r;
  TMMakeRotYZ(&r, angle);
  MatMul3(m, &r, m);
}

void TMRotZX(TMATD* m, double angle) {
  TMATD r;
  TMMakeRotZX(&r, angle);
  MatMul3(m, &r, m);
}

void TMScale(TMATD* m, double sx, double sy, double sz) {
  TMATD r;
  TMMakeScale(&r, sx, sy, sz);
  MatMul3(m, &r, m);
}

void TMTran(TMATD* m, double dx, double dy, double dz) {
  TMATD r;
  TMMakeTran(&r, dx, dy, dz);
  // Moving by 1 and then scaling by 2 takes x = 1 to 4; the reverse order gives 3.
  MatMul3(m, &r, m);
}

void TMTranspose(TMATD* m) {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) SwapDbl(&m->m[r][c], &m->m[c][r]);
}

void TFormP3(const TMATD* m, GPOINT3D* p) {
  const auto& a = m->m;
  double x = p->x * a[0][0] + p->y * a[1][0] + p->z * a[2][0] + a[3][0];
  double y = p->x * a[0][1] + p->y * a[1][1] + p->z * a[2][1] + a[3][1];
  double z = p->x * a[0][2] + p->y * a[1][2] + p->z * a[2][2] + a[3][2];
  // This entry alone switches perspective on; with it at 0 the rest of column 3 is ignored. If it
  // is -0.1, a[3][3] is 1 and the matrix is otherwise the identity, (1, 2, 5) has w = 0.5 and
  // becomes (2, 4, 10).
  if (a[2][3] != 0.0) {
    // w comes from the already transformed coordinates.
    const double w = x * a[0][3] + y * a[1][3] + z * a[2][3] + a[3][3];
    PerspectiveDivide(w, {&x, &y, &z});
  }
  *p = {x, y, z};
}

void TFormP2(const TMATD* m, GPOINT2D* p) {
  // A null matrix leaves the point as it is.
  if (!m) return;
  const auto& a = m->m;
  double x = p->x * a[0][0] + p->y * a[1][0] + a[3][0];
  double y = p->x * a[0][1] + p->y * a[1][1] + a[3][1];
  if (a[2][3] != 0.0) {
    const double w = x * a[0][3] + y * a[1][3] + a[3][3];
    PerspectiveDivide(w, {&x, &y});
  }
  *p = {x, y};
}

void TFormDV3(const TMATD* m, GPOINT3D* v) {
  // Directions use the upper 3x3 part alone, so neither translation nor perspective affects them.
  const auto& a = m->m;
  *v = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0], v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1],
        v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2]};
}

void TFormDV2(const TMATD* m, GPOINT2D* v) {
  const auto& a = m->m;
  *v = {v->x * a[0][0] + v->y * a[1][0], v->x * a[0][1] + v->y * a[1][1]};
}

void TFormSZ2(const TMATD* m, GSIZE2* size) {
  GPOINT3D o{0, 0, 0}, x{size->width, 0, 0}, y{0, size->height, 0};
  TFormP3(m, &o);
  TFormP3(m, &x);
  TFormP3(m, &y);
  // Subtracting the origin's image cancels translation. The result is a distance, so a mirroring
  // scale of -2 turns a width of 3 into 6.
  size->width = Dist2Pts3(&x, &o);
  size->height = Dist2Pts3(&y, &o);
}

void TFormSZ3(const TMATD* m, GSIZE3* size) {
  GPOINT3D o{0, 0, 0}, x{size->x, 0, 0}, y{0, size->y, 0}, z{0, 0, size->z};
  TFormP3(m, &o);
  TFormP3(m, &x);
  TFormP3(m, &y);
  TFormP3(m, &z);
  size->x = Dist2Pts3(&x, &o);
  size->y = Dist2Pts3(&y, &o);
  size->z = Dist2Pts3(&z, &o);
}

void TFormD(const TMATD* m, double dx, double dy, double dz, double* length) {
  // The direction should have length 1, or its own length is multiplied into the result.
  GPOINT3D o{0, 0, 0}, p{*length * dx, *length * dy, *length * dz};
  TFormP3(m, &o);
  TFormP3(m, &p);
  *length = Dist2Pts3(&p, &o);
}

void TFormBA2(const TMATD* m, double* angle) {
  // Uneven scaling bends the angle: doubling x alone turns 45 degrees into about 26.6.
  GPOINT3D o{0, 0, 0}, p{std::cos(*angle), std::sin(*angle), 0};
  TFormP3(m, &o);
  TFormP3(m, &p);
  *angle = ANorm(std::atan2(p.y - o.y, p.x - o.x));
}

// Compares signs on the diagonal alone; a half turn makes both negative and so does not count as a
// mirror.
bool AskMirrorTForm(const TMATD* m) { return (m->m[0][0] < 0.0) != (m->m[1][1] < 0.0); }

bool AskNUTForm(const TMATD* m) { return std::fabs(m->m[0][0]) - std::fabs(m->m[1][1]) >= 1e-5; }
