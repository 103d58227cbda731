// TMATD transforms: points are row vectors multiplied on the left, the
// translation sits in the fourth row, and A then B is A x B. The helpers that
// add an operation post-multiply (M becomes M x R), so it applies after what M
// already does. Points are divided by w only when m[2][3] is not 0.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

TARNC_API void TMIdentity(TMATD* m);
TARNC_API void CopyTM(TMATD* dst, const TMATD* src);
// out = a x b; out may be a or b.
TARNC_API void MatMul3(const TMATD* a, const TMATD* b, TMATD* out);
TARNC_API void TMRotXY(TMATD* m, double angle);  // turns +X toward +Y
TARNC_API void TMRotYZ(TMATD* m, double angle);  // turns +Y toward +Z
TARNC_API void TMRotZX(TMATD* m, double angle);  // turns +Z toward +X
TARNC_API void TMScale(TMATD* m, double sx, double sy, double sz);
TARNC_API void TMTran(TMATD* m, double dx, double dy, double dz);
TARNC_API void TMTranspose(TMATD* m);

TARNC_API void TFormP3(const TMATD* m, GPOINT3D* p);
// A null matrix leaves the point as it is.
TARNC_API void TFormP2(const TMATD* m, GPOINT2D* p);
TARNC_API void TFormDV3(const TMATD* m, GPOINT3D* v);
TARNC_API void TFormDV2(const TMATD* m, GPOINT2D* v);
TARNC_API void TFormSZ2(const TMATD* m, GSIZE2* size);
TARNC_API void TFormSZ3(const TMATD* m, GSIZE3* size);
TARNC_API void TFormD(const TMATD* m, double dx, double dy, double dz, double* length);
TARNC_API void TFormBA2(const TMATD* m, double* angle);
// Exactly one of m00 and m11 negative.
TARNC_API bool AskMirrorTForm(const TMATD* m);
// |m00| - |m11| >= 1e-5.
TARNC_API bool AskNUTForm(const TMATD* m);
