/*
 * Rotates points by quaternions and converts these to and from matrices, axis and angle, and
 * orientation angles. For a unit q, QRot computes conj(q) * p * q, which equals the row vector p
 * times the matrix of QRot2TM. The minus signs in QRotDV and QRotDV2 follow from that order, so
 * changing one side means changing the others.
 */
#include "tarnc/GQuat.h"

#include <algorithm>
#include <cmath>

#include "tarnc/GMatrix.h"
#include "tarnc/GVector.h"

void QIdentity(QROT* q) { *q = {1.0, 0.0, 0.0, 0.0}; }

// The order of the factors matters. The product is complete in r before out is written, so out may
// be a or b, as Sandwich needs.
void QMult(const QROT* a, const QROT* b, QROT* out) {
  const QROT r{a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z,
               a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
               a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
               a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w};
  *out = r;
}

namespace {

void Sandwich(const QROT& left, const QROT& right, GPOINT3D* p) {
  const QROT v{0.0, p->x, p->y, p->z};
  QROT t;
  QMult(&left, &v, &t);
  QMult(&t, &right, &t);
  *p = {t.x, t.y, t.z};
}

QROT Conj(const QROT* q) { return {q->w, -q->x, -q->y, -q->z}; }

}  // namespace

// With a unit q this is undone by QRotI; any other length also scales the point by the squared
// length of q.
void QRot(const QROT* q, GPOINT3D* p) { Sandwich(Conj(q), *q, p); }

void QRotI(const QROT* q, GPOINT3D* p) { Sandwich(*q, Conj(q), p); }

void QRot2TM(const QROT* q, TMATD* m) {
  const double w = q->w, x = q->x, y = q->y, z = q->z;
  TMIdentity(m);
  m->m[0][0] = 1.0 - 2.0 * y * y - 2.0 * z * z;
  m->m[0][1] = 2.0 * x * y - 2.0 * w * z;
  m->m[0][2] = 2.0 * x * z + 2.0 * w * y;
  m->m[1][0] = 2.0 * x * y + 2.0 * w * z;
  m->m[1][1] = 1.0 - 2.0 * x * x - 2.0 * z * z;
  m->m[1][2] = 2.0 * y * z - 2.0 * w * x;
  m->m[2][0] = 2.0 * x * z - 2.0 * w * y;
  m->m[2][1] = 2.0 * y * z + 2.0 * w * x;
  m->m[2][2] = 1.0 - 2.0 * x * x - 2.0 * y * y;
}

void TM2QRot(const TMATD* tm, QROT* q) {
  const auto& m = tm->m;
  // For a rotation matrix these are 4w^2 - 1, 4x^2 - 1, 4y^2 - 1 and 4z^2 - 1. The squares sum to
  // 1, so the largest is at least 1/4 and g at least 0.5, which keeps the division below well away
  // from zero. The identity gives 3, -1, -1, -1, hence g = 1 and q = (1, 0, 0, 0).
  const double cand[4] = {m[0][0] + m[1][1] + m[2][2], m[0][0] - m[1][1] - m[2][2],
                          m[1][1] - m[0][0] - m[2][2], m[2][2] - m[0][0] - m[1][1]};
  int win = 0;
  for (int i = 1; i < 4; ++i)
    if (cand[i] > cand[win]) win = i;  // ties keep the earlier candidate
  const double g = std::sqrt(cand[win] + 1.0) * 0.5;
  const double l = 0.25 / g;
  switch (win) {
    case 0:
      *q = {g, (m[2][1] - m[1][2]) * l, (m[0][2] - m[2][0]) * l, (m[1][0] - m[0][1]) * l};
      break;
    case 1:
      *q = {(m[2][1] - m[1][2]) * l, g, (m[1][0] + m[0][1]) * l, (m[2][0] + m[0][2]) * l};
      break;
    case 2:
      *q = {(m[0][2] - m[2][0]) * l, (m[1][0] + m[0][1]) * l, g, (m[2][1] + m[1][2]) * l};
      break;
    default:
      *q = {(m[1][0] - m[0][1]) * l, (m[2][0] + m[0][2]) * l, (m[2][1] + m[1][2]) * l, g};
      break;
  }
}

void QRotDV(double angle, const GPOINT3D* axis, QROT* out) {
  const double s = std::sin(angle / 2.0);
  *out = {std::cos(angle / 2.0), -s * axis->x, -s * axis->y, -s * axis->z};
}

// Both directions must have unit length, since their dot product is used as the cosine of the
// angle.
void QRotDV2(const GPOINT3D* from, const GPOINT3D* to, QROT* out) {
  // Rounding can push the dot product of unit vectors just past +-1.
  const double dot = std::clamp(DotP3(from, to), -1.0, 1.0);
  GPOINT3D axis;
  CrossP3(from, to, &axis);
  if (dot < 0.0 && LenV3(&axis) < GTOLERANCE) {
    // Opposite directions have no cross product: turn half way round an
    // axis perpendicular to from, across the coordinate axis it is least
    // aligned with.
    const double ax = std::fabs(from->x), ay = std::fabs(from->y), az = std::fabs(from->z);
    const GPOINT3D e = ax <= ay && ax <= az ? GPOINT3D{1, 0, 0}
                       : ay <= az           ? GPOINT3D{0, 1, 0}
                                            : GPOINT3D{0, 0, 1};
    CrossP3(from, &e, &axis);
    NormV3(&axis);
    *out = {0.0, -axis.x, -axis.y, -axis.z};
    return;
  }
  // Equal directions leave the axis too short to normalise, but the angle is then near 0 and its
  // sine in QRotDV makes the result the identity.
  NormV3(&axis);
  QRotDV(std::acos(dot), &axis, out);
}

void QTForm(const TMATD* m, QROT* q) {
  TMATD r;
  QRot2TM(q, &r);
  MatMul3(&r, m, &r);
  TM2QRot(&r, q);
}

void OAng2QRot(const OANG* a, QROT* out) {
  TMATD m;
  TMIdentity(&m);
  TMRotXY(&m, a->xy);
  TMRotYZ(&m, a->yz);
  TMRotZX(&m, a->zx);
  TM2QRot(&m, out);
}

void QRot2OAng(const QROT* q, OANG* out) {
  GPOINT3D dirZ{0.0, 0.0, 1.0}, dirX{1.0, 0.0, 0.0};
  QRot(q, &dirZ);
  QRot(q, &dirX);
  DV2OAng(&dirZ, &dirX, out);
}

// Takes the turns of OAng2QRot off in reverse: zx from dirZ, then yz from dirZ with zx undone,
// then xy from what is left of dirX. For dirZ (0, 1, 0), zx is 0 and yz three quarters of a turn.
void DV2OAng(const GPOINT3D* dirZ, const GPOINT3D* dirX, OANG* out) {
  const double zx = ANorm(std::atan2(dirZ->x, dirZ->z));
  TMATD m;
  TMIdentity(&m);
  TMRotZX(&m, -zx);
  GPOINT3D z = *dirZ, x = *dirX;
  TFormP3(&m, &z);
  TFormP3(&m, &x);
  const double yz = ANorm(std::atan2(-z.y, z.z));
  // x already has the ZX turn undone, so this matrix must hold the YZ turn alone.
  TMIdentity(&m);
  TMRotYZ(&m, -yz);
  TFormP3(&m, &x);
  out->xy = ANorm(std::atan2(x.y, x.x));
  out->yz = yz;
  out->zx = zx;
}
