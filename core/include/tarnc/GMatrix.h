// TMATD transforms: points are row vectors multiplied on the left, the
// translation sits in the fourth row, and A then B is A x B. The helpers that
// add an operation post-multiply (M becomes M x R), so it applies after what M
// already does. Points are divided by w only when m[2][3] is not 0.
#pragma once

#include "tarnc/GTypes.h"

void TMIdentity(TMATD* m);
void CopyTM(TMATD* dst, const TMATD* src);
// out = a x b; out may be a or b.
void MatMul3(const TMATD* a, const TMATD* b, TMATD* out);
void TMRotXY(TMATD* m, double angle);  // turns +X toward +Y
void TMRotYZ(TMATD* m, double angle);  // turns +Y toward +Z
void TMRotZX(TMATD* m, double angle);  // turns +Z toward +X
void TMScale(TMATD* m, double sx, double sy, double sz);
void TMTran(TMATD* m, double dx, double dy, double dz);
void TMTranspose(TMATD* m);

void TFormP3(const TMATD* m, GPOINT3D* p);
// A null matrix leaves the point as it is.
void TFormP2(const TMATD* m, GPOINT2D* p);
void TFormDV3(const TMATD* m, GPOINT3D* v);
void TFormDV2(const TMATD* m, GPOINT2D* v);
void TFormSZ2(const TMATD* m, GSIZE2* size);
void TFormSZ3(const TMATD* m, GSIZE3* size);
void TFormD(const TMATD* m, double dx, double dy, double dz, double* length);
void TFormBA2(const TMATD* m, double* angle);
// Exactly one of m00 and m11 negative.
bool AskMirrorTForm(const TMATD* m);
// |m00| - |m11| >= 1e-5.
bool AskNUTForm(const TMATD* m);
