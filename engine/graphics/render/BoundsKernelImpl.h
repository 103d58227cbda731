// Bounds of point runs: the extents processor's inner loop. The SSE2 form
// takes a 2-D point as one register; the portable form is the reference the
// tests hold it to.
#pragma once

#include <cstdint>

#include "tarnc/GTypes.h"

// Widens lo and hi (x, y) by n points; n may be 0.
void BoundsPts2(const GPOINT2D* p, uint32_t n, double lo[2], double hi[2]);
void BoundsPts2Portable(const GPOINT2D* p, uint32_t n, double lo[2], double hi[2]);
// The same in space (x, y, z).
void BoundsPts3(const GPOINT3D* p, uint32_t n, double lo[3], double hi[3]);
void BoundsPts3Portable(const GPOINT3D* p, uint32_t n, double lo[3], double hi[3]);
