// The drawing fonts' messages (block MSGC_GFONT) that geometry processors
// send: measuring and drawing text through a processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ObjectModel.h"
#include "tarne/GeoProc.h"

enum : MSGID {
  MSG_GFontGet = 27137,        // to the font manager: char16_t* file name or null; the font, counted
  MSG_GFontGetDflt = 27138,    // to the font manager: the default font object, counted
  MSG_GFontJustPt2 = 27188,    // MSGS_GFontJustPt2*
  MSG_GFontJustPt3 = 27189,    // MSGS_GFontJustPt3*
  MSG_GFontBaseLine2 = 27190,  // MSGS_GFontBaseLine2*
  MSG_GFontBaseLine3 = 27191,  // MSGS_GFontBaseLine3*
  MSG_GFontBox2 = 27192,       // MSGS_GFontBox2*
  MSG_GFontBox3 = 27193,       //
  MSG_GFontFarBox2 = 27194,    // MSGS_GFontBox2*
  MSG_GFontFarBox3 = 27195,    //
  MSG_GFontJustName = 27196,   // code by value; its name (const char16_t*)
  MSG_GFontGetName = 27197,    // the font's file name (const char16_t*)
  MSG_GFontGetTTF = 27207,     // the layout font of a TrueType font, else 0
  MSG_GFontMeasure2 = 27216,   // MSGS_GFontMeasure*
  MSG_GFontMeasure3 = 27217,   // MSGS_GFontMeasure*
  MSG_GFontDraw2 = 27218,      // MSGS_GFontDraw*
  MSG_GFontDraw3 = 27219,      // MSGS_GFontDraw*
  MSG_GFontDrawCB = 27220,     // MSGS_GFontDrawCB*
  MSG_GFontInkBox2 = 27221,    // MSGS_GFontInkBox2*; 1 when the font bounds its strokes, else 0
};
static_assert((MSG_GFontGetDflt & MSGC_MASK) == MSGC_GFONT && (MSG_GFontInkBox2 & MSGC_MASK) == MSGC_GFONT);

struct MSGS_GFontMeasure {
  IGeoProc* gp;
  const GTEXT2D* rec;
  const char16_t* text;
  double* width;  // out, world units
};
struct MSGS_GFontDraw {
  IGeoProc* gp;
  const GTEXT2D* rec;
  const char16_t* text;
};
struct MSGS_GFontDrawCB {
  IGeoProc* gp;
  const GTEXT2D* rec;
  void* values[2];
  const char16_t* text;
};
// Box and baseline queries: the measured width W, then the points out.
struct MSGS_GFontBaseLine2 {
  const GTEXT2D* rec;
  double width;
  GPOINT2D out[2];
};
struct MSGS_GFontBaseLine3 {
  const GTEXT2D* rec;
  double width;
  GPOINT3D out[2];
};
struct MSGS_GFontBox2 {  // also the far box
  const GTEXT2D* rec;
  double width;
  GPOINT2D out[5];
};
struct MSGS_GFontBox3 {
  const GTEXT2D* rec;
  double width;
  GPOINT3D out[5];
};
// A world box that holds every stroke the font draws for the text in the
// plane, and the text's box: wider than the box where glyphs reach past
// their cells (descenders, overhangs, accents). Only the pen's width is left
// out. A TrueType font's box holds the text's pixels at every scale it is
// drawn at in full; drawn too small to read, its baseline may reach `reach`
// device pixels past the box. Fonts that cannot bound a text answer 0.
struct MSGS_GFontInkBox2 {
  const GTEXT2D* rec;
  const char16_t* text;
  GEXT3* out;
  uint32_t* reach;  // out, may be null; 0 for stroke and shape fonts
};
// The point of a justification code, from the record's justification point.
struct MSGS_GFontJustPt2 {
  const GTEXT2D* rec;
  double width;
  int32_t code;
  int32_t pad;
  GPOINT2D* out;
};
struct MSGS_GFontJustPt3 {
  const GTEXT2D* rec;
  double width;
  int32_t code;
  int32_t pad;
  GPOINT3D* out;
};
static_assert(sizeof(MSGS_GFontJustPt2) == 32 && offsetof(MSGS_GFontJustPt2, code) == 16 &&
              offsetof(MSGS_GFontJustPt2, out) == 24 && sizeof(MSGS_GFontJustPt3) == 32);
static_assert(sizeof(MSGS_GFontInkBox2) == 32 && offsetof(MSGS_GFontInkBox2, out) == 16 &&
              offsetof(MSGS_GFontInkBox2, reach) == 24);
static_assert(sizeof(MSGS_GFontMeasure) == 32 && sizeof(MSGS_GFontDraw) == 24);
static_assert(sizeof(MSGS_GFontDrawCB) == 40 && offsetof(MSGS_GFontDrawCB, text) == 32);
static_assert(sizeof(MSGS_GFontBaseLine2) == 48 && sizeof(MSGS_GFontBaseLine3) == 64);
static_assert(sizeof(MSGS_GFontBox2) == 96 && sizeof(MSGS_GFontBox3) == 136 &&
              offsetof(MSGS_GFontBox2, out) == 16);

// The 21 justification codes of GTEXT2D::just.
enum : int32_t {
  GJUST_BOTTOM_LEFT = 0,
  GJUST_BOTTOM_CENTER,
  GJUST_BOTTOM_RIGHT,
  GJUST_MIDDLE_LEFT,
  GJUST_MIDDLE_CENTER,
  GJUST_MIDDLE_RIGHT,
  GJUST_TOP_LEFT,
  GJUST_TOP_CENTER,
  GJUST_TOP_RIGHT,
  GJUST_MIDDLE_FAR_CENTER,
  GJUST_MIDDLE_FAR_RIGHT,
  GJUST_BELOW_FAR_LEFT,
  GJUST_BELOW_LEFT,
  GJUST_BELOW_CENTER,
  GJUST_BELOW_RIGHT,
  GJUST_BELOW_FAR_RIGHT,
  GJUST_ABOVE_FAR_LEFT,
  GJUST_ABOVE_LEFT,
  GJUST_ABOVE_CENTER,
  GJUST_ABOVE_RIGHT,
  GJUST_ABOVE_FAR_RIGHT,
  GJUST_COUNT,
};

// The drawing font manager (slot hFontMgr): makes and shares the stroke,
// shape and TrueType fonts of drawings by file name. Answers a new manager
// with count 1 holding the default font "arial.ttf", or null. It does not
// register itself; the command manager puts it into its slot.
TARNE_API IMObject* MakeFontMgr();
