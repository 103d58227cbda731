// Ellipses: conversions between true directions from the centre and the
// parametric angle, the point in a direction, and constructions from points.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"

// True direction to parametric angle (rotation plus an atan2 value, not normalised).
TARNC_API double E2CAngle(double angle, double ratio, double rotation);
// Parametric angle to true direction.
TARNC_API double C2EAngle(double angle, double ratio, double rotation);
TARNC_API void PtOnElip2(const GELIP2D* e, double angle, GPOINT2D* out);
// From the centre, the end of the major axis and a point fixing the minor
// radius. False (out untouched) when the axis end is the centre.
TARNC_API bool Calc3PtElip2(const GPOINT2D* centre, const GPOINT2D* axisEnd, const GPOINT2D* third,
                            GELIP2D* out);
// The same ellipse, from startPt's direction counter-clockwise to endPt's.
TARNC_API bool Calc5PtElA2(const GPOINT2D* centre, const GPOINT2D* axisEnd, const GPOINT2D* third,
                           const GPOINT2D* startPt, const GPOINT2D* endPt, GELA2D* out);
