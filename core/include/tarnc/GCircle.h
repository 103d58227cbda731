// Circles, arcs and polyline intersections. Intersection functions write
// their points one after the other into the caller's array and answer how
// many they wrote. Zero-length segments, coincident circles and arcs with a
// zero sweep give no points.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"

// out needs room for 2. With onSegment only points within the segment count.
TARNC_API uint32_t IntCir2Line(const GCIR2D* c, const GLINE2D* l, GPOINT2D* out, bool onSegment);
// out needs room for 2.
TARNC_API uint32_t IntCir2Cir(const GCIR2D* a, const GCIR2D* b, GPOINT2D* out);
TARNC_API uint32_t IntCir2Arc(const GCIR2D* c, const GARC2D* a, GPOINT2D* out);
TARNC_API uint32_t IntArc2Line(const GARC2D* a, const GLINE2D* l, GPOINT2D* out);
// Stores the arc parameter of the first point found.
TARNC_API uint32_t IntArc2Line(const GARC2D* a, const GLINE2D* l, double* t);
TARNC_API uint32_t IntArc2Arc(const GARC2D* a, const GARC2D* b, GPOINT2D* out);

// A polyline is an IArray of GPOINT2D. Each segment that meets the other
// operand adds its first point, so out needs room for one point per
// segment plus one.
TARNC_API uint32_t IntPath2Line(IArray* path, const GLINE2D* l, GPOINT2D* out);
TARNC_API uint32_t IntPath2Path(IArray* a, IArray* b, GPOINT2D* out);
TARNC_API uint32_t IntPath2Cir(IArray* path, const GCIR2D* c, GPOINT2D* out, bool onSegment);
TARNC_API uint32_t IntPath2Arc(IArray* path, const GARC2D* a, GPOINT2D* out);

// False when the points are collinear (out untouched).
TARNC_API bool Calc3PtCir2(const GPOINT2D* p1, const GPOINT2D* p2, const GPOINT2D* p3, GCIR2D* out);
// The arc from start through mid to end, stored counter-clockwise.
TARNC_API bool Calc3PtArc2(const GPOINT2D* start, const GPOINT2D* mid, const GPOINT2D* end, GARC2D* out);
TARNC_API bool CalcBulgeArc2(const GPOINT2D* p1, const GPOINT2D* p2, double bulge, GARC2D* out);
// The point at angle start + t * sweep.
TARNC_API void T2PArc2(const GARC2D* a, double t, GPOINT2D* out);
// Stores p's arc parameter; true when it lies in [0, 1]. A zero sweep
// stores 0 and answers false.
TARNC_API bool NTOnArc2(const GARC2D* a, const GPOINT2D* p, double* t);
TARNC_API bool AskPtOnArc2(const GARC2D* a, const GPOINT2D* p);
TARNC_API bool ArcEndClosestToPtOnArc(const GPOINT2D* p, const GARC2D* a);
// mode 0 keeps the part after t, 1 the part before; 2 the part after t when
// t < 0.5 (start not normalised), else the part before.
TARNC_API void TrimArc2(GARC2D* a, const double* t, uint32_t mode);
// Segments for drawing a circle within the tolerance: 0, or 8 to 256.
TARNC_API int32_t OptSegs(double radius, double tolerance);
