// Lines and segments in 2-D and 3-D. A GLINE2D/GLINE3D is both the segment
// and the infinite line through its points; each function says which.
// A line whose ends coincide has no direction: intersections answer no
// result for it and parameters along it are 0.
#pragma once

#include "tarnc/GTypes.h"

// 2-D
// Intersection of the infinite lines; 0 when parallel (out untouched).
int32_t IntL2(const GLINE2D* a, const GLINE2D* b, GPOINT2D* out);
// The same test; stores the parameter along a.
int32_t IntL2(const GLINE2D* a, const GLINE2D* b, double* t);
// 1 only when the intersection lies on both segments (ends included).
int32_t IntL2OnBoth(const GLINE2D* a, const GLINE2D* b, GPOINT2D* out);
void T2PL2(const GLINE2D* l, double t, GPOINT2D* out);
// Parameter of p from the coordinate of larger extent.
double P2TL2(const GLINE2D* l, const GPOINT2D* p);
bool AskPtOnLine2(const GLINE2D* l, const GPOINT2D* p);
// Foot of the perpendicular on the infinite line.
void NPOnL2(const GLINE2D* l, const GPOINT2D* p, GPOINT2D* out);
// Distance to the infinite line; side (may be null) gets -1 left, +1 otherwise.
double DistPt2Ln2(const GLINE2D* l, const GPOINT2D* p, double* side);
bool IsPtRightSideOfLine2(const GLINE2D* l, const GPOINT2D* p);
// Nearest foot of p on the polyline's segments; out untouched when no foot
// falls within a segment. The flag is accepted and not consulted.
void NPOnNL2(const GPOINT2D* points, uint32_t count, bool closed, const GPOINT2D* p, GPOINT2D* out);
// Moves one end along the line by length (toward the other end when positive).
void TrimLineByLength(GLINE2D* l, double length, bool atEnd);

// 3-D
void T2PL3(const GLINE3D* l, double t, GPOINT3D* out);
double P2TL3(const GLINE3D* l, const GPOINT3D* p);
void NPOnL3(const GLINE3D* l, const GPOINT3D* p, GPOINT3D* out);
double DistPt3Ln3(const GLINE3D* l, const GPOINT3D* p);
// Parameter along a of the point of a nearest to the infinite line b.
double NearP2L3(const GLINE3D* a, const GLINE3D* b);
// 1 with the point when the lines meet within 1e-8.
int32_t IntL3(const GLINE3D* a, const GLINE3D* b, GPOINT3D* out);
void NPOnNL3(const GPOINT3D* points, uint32_t count, bool closed, const GPOINT3D* p, GPOINT3D* out);
