// Geometry values and the conventions every geometry function shares.
//
// The records are plain layouts that entities store and that deliverables
// pass around in memory, so their field order and sizes are fixed. Angles are
// radians counter-clockwise from +X with y up; equality is per coordinate
// within 1e-9. Points transform as row vectors (translation in the fourth
// row of a TMATD).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Export.h"

// The circle constants are stored with ten significant digits: these exact
// values decide where angle loops stop and what an angle normalises to.
constexpr double GFULL_TURN = 6.283185307;
constexpr double GHALF_TURN = 3.141592654;
constexpr double GQUARTER_TURN = 1.570796327;
constexpr double GTOLERANCE = 1e-9;

struct GPOINT2D {
  double x;
  double y;
};

struct GPOINT3D {
  double x;
  double y;
  double z;
};

// A segment; also the infinite line through both points. t is 0 at start, 1 at end.
struct GLINE2D {
  GPOINT2D start;
  GPOINT2D end;
};

struct GLINE3D {
  GPOINT3D start;
  GPOINT3D end;
};

struct GCIR2D {
  GPOINT2D centre;
  double radius;
};

// A positive sweep turns counter-clockwise from the start angle.
struct GARC2D {
  GCIR2D circle;
  double start;
  double sweep;
};

struct GELIP2D {
  GPOINT2D centre;
  double major;     // major radius
  double ratio;     // minor radius / major radius
  double rotation;  // direction of the major axis
};

// Start and sweep are true directions seen from the centre.
struct GELA2D {
  GELIP2D ellipse;
  double start;
  double sweep;
};

// a·x + b·y + c·z + d = 0
struct GPLANE3 {
  double a;
  double b;
  double c;
  double d;
};

struct GSIZE2 {
  double width;
  double height;
};

struct GSIZE3 {
  double x;
  double y;
  double z;
};

struct GWIN2 {
  double x1;
  double y1;
  double x2;
  double y2;
};

// Drawing orientation: y up, so top >= bottom.
struct FRECT {
  float left;
  float top;
  float right;
  float bottom;
};

struct FDRECT {
  double x1;
  double y1;
  double x2;
  double y2;
};

// m[row][column]; row vectors, translation in m[3][0..2], m[2][3] != 0 turns
// on the perspective divide.
struct TMATD {
  double m[4][4];
};

struct QROT {
  double w;
  double x;
  double y;
  double z;
};

// Rotations applied in this order: XY plane, then YZ, then ZX.
struct OANG {
  double xy;
  double yz;
  double zx;
};

// Integer half-plane of device geometry.
struct HALFPLANE {
  int32_t x;
  int32_t y;
  int32_t dx;
  int32_t dy;
  uint32_t dxNegative;
  uint32_t dyPositive;
  uint32_t steep;
};

// Integer (device) segment.
struct LINE {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
};

// Device point and rectangle, y growing downwards.
struct POINT {
  int32_t x;
  int32_t y;
};

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

static_assert(sizeof(GPOINT2D) == 16 && sizeof(GPOINT3D) == 24);
static_assert(sizeof(GLINE2D) == 32 && offsetof(GLINE2D, end) == 16);
static_assert(sizeof(GLINE3D) == 48 && offsetof(GLINE3D, end) == 24);
static_assert(sizeof(GCIR2D) == 24 && offsetof(GCIR2D, radius) == 16);
static_assert(sizeof(GARC2D) == 40 && offsetof(GARC2D, start) == 24 && offsetof(GARC2D, sweep) == 32);
static_assert(sizeof(GELIP2D) == 40 && offsetof(GELIP2D, ratio) == 24 && offsetof(GELIP2D, rotation) == 32);
static_assert(sizeof(GELA2D) == 56 && offsetof(GELA2D, start) == 40 && offsetof(GELA2D, sweep) == 48);
static_assert(sizeof(GPLANE3) == 32 && sizeof(GSIZE2) == 16 && sizeof(GSIZE3) == 24);
static_assert(sizeof(GWIN2) == 32 && sizeof(FRECT) == 16 && sizeof(FDRECT) == 32);
static_assert(sizeof(TMATD) == 128 && sizeof(QROT) == 32 && sizeof(OANG) == 24);
static_assert(sizeof(HALFPLANE) == 28 && offsetof(HALFPLANE, dxNegative) == 16 &&
              offsetof(HALFPLANE, steep) == 24);
static_assert(sizeof(LINE) == 16 && sizeof(POINT) == 8 && sizeof(RECT) == 16);

// Brings an angle into [0, full turn]; the full turn itself stays.
TARNC_API double ANorm(double angle);
TARNC_API bool DNZero(double v);
TARNC_API bool DNSame(double a, double b);
TARNC_API bool DNSame2(const GPOINT2D* a, const GPOINT2D* b);
TARNC_API bool DNSame3(const GPOINT3D* a, const GPOINT3D* b);
// True for not-a-number and both infinities (all exponent bits set).
TARNC_API bool IsNAN(const double* v);
// Writes the library's marker for a missing value (all 64 bits set).
TARNC_API void SetNAN(double* v);
