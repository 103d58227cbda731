// Where two drawing entities cross in the XY plane: lines, paths, polygons,
// circles and arcs; any other class gives no intersections.
#pragma once

#include "tarnc.h"
#include "tarne/Export.h"

class IEntity;

// Every intersection point, as a new array of GPOINT2D (possibly empty, null
// only when memory ran out); the caller releases it.
TARNE_API IArray* CalcAllInts(IEntity* a, IEntity* b);
// The parameters on a of the intersection points, sorted ascending and
// appended to out (a new array when out is null); null when the two do not
// meet, out then left as it was.
TARNE_API IArray* CalcAllIntsT(IEntity* a, IEntity* b, IArray* out);
// The intersection nearest to near (x and y), z = 0; false when the pair is
// not supported or does not meet.
TARNE_API bool CalcInt2Enties(IEntity* a, IEntity* b, const GPOINT3D* near, GPOINT3D* out);
// Tangent points are not computed: always false.
TARNE_API bool CalcTangentPt(IEntity* e, GPOINT3D* a, GPOINT3D* b, GPOINT3D* out);
