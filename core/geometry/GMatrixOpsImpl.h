// The elementary matrices that the matrix helpers and the transform stack
// multiply in, on either side.
#pragma once

#include "tarnc/GTypes.h"

namespace geo {

void TMMakeRotXY(TMATD* r, double angle);
void TMMakeRotYZ(TMATD* r, double angle);
void TMMakeRotZX(TMATD* r, double angle);
void TMMakeScale(TMATD* r, double sx, double sy, double sz);
void TMMakeTran(TMATD* r, double dx, double dy, double dz);

}  // namespace geo
