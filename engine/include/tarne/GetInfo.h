// Geometric questions to entities (MSG_EntGetInfo with an EGETINFO code)
// and the query functions that the geometric classes and the commands
// answer them with, plus the nearest-point accumulator of the snap modes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"

class IGeoProc;

enum EGETINFO : int32_t {
  EGI_PT_AT_T = 0,
  EGI_T_OF_PT = 1,
  EGI_DIR_NEAR = 2,
  EGI_NORMAL_NEAR = 3,
  EGI_ORG_PT = 12,
  EGI_MID_PT = 13,
  EGI_NEAR_END = 14,
  EGI_CEN_PT = 15,
  EGI_LENGTH = 16,
  EGI_NEAR_PT = 17,
  EGI_LINK_PT = 18,
  EGI_NEAR_LINK = 19,
  EGI_PT_AT_DIST = 20,
  EGI_PT_AT_DIST_END = 21,
  EGI_SEG_COUNT = 25,
  EGI_PT_AT_U = 26,
  EGI_U_OF_PT = 27,
  EGI_NEAR_SEG = 28,
  EGI_SEG_NEAR_END = 29,
  EGI_SEG_MID = 30,
  EGI_SEG_PT_AT_T = 31,
  EGI_SEG_T_OF_PT = 32,
};

// A link point of an entity: the query that gives it and its last answer.
struct LINKID {
  uint32_t objId;
  uint32_t code;  // EGETINFO
  GPOINT3D arg;   // the query's input in its first double
  GPOINT3D pt;    // the answer
};
static_assert(sizeof(LINKID) == 56 && offsetof(LINKID, code) == 4 && offsetof(LINKID, arg) == 8 &&
              offsetof(LINKID, pt) == 32);

// Each answers 1 when it wrote an answer, 0 for a code it does not serve.
TARNE_API int32_t GetInfoGLine2(const GLINE2D* line, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoGLine3(const GLINE3D* line, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoNList2(IArray* points, bool closed, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoNList3(IArray* points, bool closed, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoGCir2(const GCIR2D* cir, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoGArc2(const GARC2D* arc, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoGElip2(const GELIP2D* elip, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoGElA2(const GELA2D* ela, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoGText2(const void* text, const char16_t* chars, int32_t code, const void* in,
                                void* out);
TARNE_API int32_t GetInfoSpline2(const void* spline, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoSpline3(const void* spline, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoSPoly2(const void* spoly, int32_t code, const void* in, void* out);
TARNE_API int32_t GetInfoSPoly3(const void* spoly, int32_t code, const void* in, void* out);

// The nearest-point accumulator (user-interface thread only).
TARNE_API void StartGroupNearestTest3();
TARNE_API void EndGroupNearestTest3();
TARNE_API void ResetNearestTest3();
TARNE_API GPOINT3D* NearestTest3(const GPOINT3D* ref, const GPOINT3D* candidate);
TARNE_API GPOINT3D* NearestTest2(const GPOINT2D* ref, const GPOINT2D* candidate);
// True when the best point lies within eight pixels of the processor's view.
TARNE_API bool DoesNearestPick(IGeoProc* gp);
