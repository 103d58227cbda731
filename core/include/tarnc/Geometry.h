// The geometry library: value types and free functions for points, lines,
// circles, arcs, ellipses, vectors, planes, matrices, quaternions and device
// geometry; the transform stack, the curve tessellation service and NURBS
// curves.
#pragma once

#include "tarnc/GCircle.h"
#include "tarnc/GCurve.h"
#include "tarnc/GDevice.h"
#include "tarnc/GEllipse.h"
#include "tarnc/GLine.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GNurb.h"
#include "tarnc/GPoint.h"
#include "tarnc/GQuat.h"
#include "tarnc/GTypes.h"
#include "tarnc/GVector.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/TMStack.h"
