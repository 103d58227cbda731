// Rotation quaternions (QROT, w first) and orientation plane angles (OANG).
// A point p turns by q as the vector part of conj(q) * (0, p) * q; QRotDV
// builds q so that this turns points counter-clockwise about the axis.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

TARNC_API void QIdentity(QROT* q);
// out = a * b (Hamilton product); out may be a or b.
TARNC_API void QMult(const QROT* a, const QROT* b, QROT* out);
TARNC_API void QRot(const QROT* q, GPOINT3D* p);
// The inverse turn.
TARNC_API void QRotI(const QROT* q, GPOINT3D* p);
// The rotation matrix of q (no translation); TFormP3 with it turns as QRot.
TARNC_API void QRot2TM(const QROT* q, TMATD* m);
// The quaternion of m's upper-left 3x3 rotation (not normalised).
TARNC_API void TM2QRot(const TMATD* m, QROT* q);
// Rotation by angle about a unit axis.
TARNC_API void QRotDV(double angle, const GPOINT3D* axis, QROT* out);
// Rotation that turns the unit vector from onto the unit vector to; opposite
// directions give a half turn about an axis perpendicular to from.
TARNC_API void QRotDV2(const GPOINT3D* from, const GPOINT3D* to, QROT* out);
// q followed by m's rotation.
TARNC_API void QTForm(const TMATD* m, QROT* q);
TARNC_API void OAng2QRot(const OANG* a, QROT* out);
TARNC_API void QRot2OAng(const QROT* q, OANG* out);
// Plane angles of the orientation carrying +Z onto dirZ and +X onto dirX.
TARNC_API void DV2OAng(const GPOINT3D* dirZ, const GPOINT3D* dirX, OANG* out);
