// The geometry-processor protocol: the message block through which entities
// hand their geometry to whatever draws, measures, picks or collects it.
//
// Entities never draw on a device. They receive an IGeoProc and send it their
// geometry as the messages below (block MSGC_GP, ids 0xC00 to 0xCFF), each
// with one pointer-sized argument, usually the address of a record on the
// sender's stack. A processor answers 0 for an id it does not handle.
//
// Five processors answer the block: the renderer (CGDraw), the extents
// processor (CGExtents), the pick processor (CGPick), the fill-area builder
// (CGFClip3) and the line clipper (CGLClip3). A few ids mean one thing to the
// renderer and another to the builder or the clipper; each meaning has its own
// name below, and each processor dispatches only the names that are its own.
//
// World coordinates are doubles, y up; device coordinates are 32-bit pixels,
// y down, rectangles with their edges included. World rectangles travel as
// {x, y, w, h} with (x, y) the top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"
#include "tarnc/TMStack.h"
#include "tarne/Export.h"

class IControl;
class IDraw;
class IImage;
class IStr;
class IGeoProc;

// ---------------------------------------------------------------------------
// Value records shared by the processors, the entities and the fonts

// An axis-aligned box in world units; valid is 0 until the box was computed.
struct GEXT3 {
  GPOINT3D low;
  GPOINT3D high;
  uint8_t valid;
  uint8_t spare[7];
};
static_assert(sizeof(GEXT3) == 56 && offsetof(GEXT3, high) == 24 && offsetof(GEXT3, valid) == 48);

// The view record of a document view, applied by the renderer. It is also the
// metadata type of the same name, so its layout is fixed.
struct GVIEW {
  GPOINT3D centre;     // world point at the middle of the window
  double width;        // requested window width in world units
  double height;       // requested window height
  double depth;        // depth of the viewed box; kept, not used for drawing
  GPOINT3D direction;  // direction of sight, from the eye into the drawing
  GPOINT3D up;         // world direction shown upwards
  double angle;        // 0.785398163 after every standard view; carried
  double extra;        // 0, or the centre's z for standard view 10; carried
  uint8_t flag;        // the flag byte of the last standard view; carried
  uint8_t spare[2];    // 0; carried
  uint8_t valid;       // 1 once the renderer applied the record
  uint8_t pad[4];
};
static_assert(sizeof(GVIEW) == 120 && offsetof(GVIEW, width) == 24 && offsetof(GVIEW, depth) == 40 &&
              offsetof(GVIEW, direction) == 48 && offsetof(GVIEW, up) == 72 && offsetof(GVIEW, angle) == 96 &&
              offsetof(GVIEW, extra) == 104 && offsetof(GVIEW, flag) == 112 && offsetof(GVIEW, valid) == 115);

// The text placement record of text entities, processors and drawing fonts.
struct GTEXT2D {
  double height;    // world units: the height of a capital line
  double unused1;   // not read by fonts or processors
  double spacing;   // line-spacing factor, 1.0 single
  double angle;     // radians, counter-clockwise, text in the plane
  double unused2;   // not read by fonts or processors
  int32_t just;     // justification code 0 to 20
  int32_t pad;      //
  GEXT3 box;        // extents, kept by the renderer
  GPOINT3D origin;  // the justification point
  QROT orient;      // text in space: used instead of the angle
};
static_assert(sizeof(GTEXT2D) == 160 && offsetof(GTEXT2D, angle) == 24 && offsetof(GTEXT2D, just) == 40 &&
              offsetof(GTEXT2D, box) == 48 && offsetof(GTEXT2D, origin) == 104 &&
              offsetof(GTEXT2D, orient) == 128);

// The fill record of filled entities and the fill-style table.
struct GFILLREC {
  uint32_t styleId;  // object id of the fill style
  uint32_t color;    // fill colour; 0 fills nothing
  uint32_t third;    // carried; no fill style reads it
};
static_assert(sizeof(GFILLREC) == 12 && offsetof(GFILLREC, color) == 4);

// The drop-shadow settings a document answers (MSG_DocFileGetShadow).
struct GSHADOW {
  uint32_t depth;      // pixels: the offset, or the number of soft copies
  float fade;          // alpha factor from one soft copy to the next
  uint8_t offsetMode;  // 1: one offset copy; 0: soft copies on the device
  uint8_t startAlpha;  // alpha of the first copy
  uint8_t pad[2];
};
static_assert(sizeof(GSHADOW) == 12 && offsetof(GSHADOW, fade) == 4 && offsetof(GSHADOW, offsetMode) == 8 &&
              offsetof(GSHADOW, startAlpha) == 9);

// ---------------------------------------------------------------------------
// Message ids

enum : MSGID {
  // View, device and coordinate conversion (renderer).
  MSG_GPSetDevice = 3072,       // MSGS_GPSetDevice*
  MSG_GPSetView = 3073,         // GVIEW* or null: recompute the current view
  MSG_GPPanDev = 3074,          // MSGS_GPPanDev*
  MSG_GPPan3 = 3075,            // MSGS_GPPan3*
  MSG_GPZoomAt = 3076,          // MSGS_GPZoomAt*
  MSG_GPSetCenter = 3077,       // GPOINT3D*
  MSG_GPZoomExt = 3078,         // GEXT3*
  MSG_GPStdView = 3079,         // MSGS_GPStdView*
  MSG_GPGetExt = 3080,          // extents: the accumulated GEXT3*
  MSG_GPResetExt = 3081,        // extents: the box becomes invalid
  MSG_GPRefresh = 3083,         // the owner copies its back buffer to the screen
  MSG_GPGetWindow = 3084,       // MSGS_GPGetWindow*
  MSG_GPGetViewInfo = 3085,     // GPVIEWINFO* out
  MSG_GPIsHit = 3086,           // pick: the hit flag
  MSG_GPResetHit = 3087,        // pick
  MSG_GPGetView = 3088,         // the current GVIEW*
  MSG_GPIsExtents = 3089,       // 1 from the extents processor
  MSG_GPIsPick = 3090,          // 1 from the pick processor
  MSG_GPIsDraw = 3091,          // 1 from the renderer
  MSG_GPDevToWorld2 = 3092,     // MSGS_GPDevToWorld2*; 1
  MSG_GPWorldToDev2 = 3093,     // MSGS_GPWorldToDev2*; 1
  MSG_GPDevToWorld3 = 3094,     // MSGS_GPDevToWorld3*; 1
  MSG_GPWorldToDev3 = 3095,     // MSGS_GPWorldToDev3*; 1
  MSG_GPToXYPlane = 3096,       // GPOINT3D* in place
  MSG_GPDistToDev = 3097,       // double* world distance; the pixels (int)
  MSG_GPPixelSize = 3098,       // double* out: world units per pixel; 1
  MSG_GPIsOutside = 3099,       // GEXT3*: 1 when the box misses the device (pick: the aperture)
  MSG_GPGetDpi = 3100,          // horizontal dots per inch
  MSG_GPGetViewSize = 3101,     // GVIEW* out: width and height
  MSG_GPPickTol = 3102,         // double* out: 3 pixels in world units; 1
  MSG_GPSetObj = 3103,          // IDbObject* whose geometry follows
  MSG_GPSetDoc = 3104,          // the document (IDocFile*)
  MSG_GPGetObj = 3105,          //
  MSG_GPSetHitObj = 3106,       // pick
  MSG_GPGetHitObj = 3107,       // pick
  MSG_GPSetHitObjIfHit = 3108,  // pick
  MSG_GPGetCtl = 3109,          // the owner control
  MSG_GPInFillGroup = 3110,     // 1 while a fill group is open
  MSG_GPSetFillProps = 3111,    // MSGS_GPSetFillProps*
  MSG_GPSetLColor = 3112,       // colour; the device's previous pen colour, or 0
  MSG_GPSetFColor = 3113,       // colour; the device's previous fill colour, or 0
  MSG_GPSetTColor = 3114,       // colour; the device's previous text colour, or 0
  MSG_GPGetLColor = 3115,       //
  MSG_GPGetFColor = 3116,       //
  MSG_GPGetTColor = 3117,       //
  MSG_GPLockColors = 3118,      //
  MSG_GPUnlockColors = 3119,    //
  MSG_GPWorldPerInch = 3120,    // double* out
  MSG_GPSetFStyle = 3121,       // fill-style data record or null
  MSG_GPGetTMStack = 3122,      // ITMStack*
  MSG_GPTMChanged = 3123,       // the sender changed the stack's current matrix
  MSG_GPGetViewTM = 3124,       // TMATD* world to view
  MSG_GPGetInvViewTM = 3125,    // TMATD* view to world
  MSG_GPGetWinRect = 3126,      // double[4] out: left, top, right, bottom
  MSG_GPGetBkColor = 3127,      //
  MSG_GPSetBkColor = 3128,      // colour
  MSG_GPGetDevice = 3129,       // the bound IDraw*
  MSG_GPGetPickMode = 3130,     // pick
  MSG_GPSetPickMode = 3131,     // pick: int mode
  MSG_GPXHCsr2 = 3132,          // GPOINT3D*
  MSG_GPXHCsr3 = 3133,          // GPOINT3D*
  MSG_GPPickCsr = 3134,         // GPOINT3D*
  MSG_GPLineCsr = 3135,         // MSGS_GPLineCsr*
  MSG_GPWinCsr = 3136,          // MSGS_GPWinCsr*
  MSG_GPWinCorners = 3137,      // MSGS_GPWinCorners* or null; GPOINT3D[5]*
  MSG_GPViewOnPlane = 3138,     // GPLANE3* or null; GPOINT3D[5]*
  MSG_GPBoxOffDevice = 3139,    // GEXT3*: 1 when all of the box maps past one edge of the device, so
                                //   that every box inside it misses the device too (0 when unknown)
  MSG_GPBoxOffDeviceBy = 3141,  // const MSGS_GPBoxOffDeviceBy*: as MSG_GPBoxOffDevice, with all of the
                                //   box more than margin pixels past that edge
  MSG_GPTakeWorldBox = 3140,    // const GEXT3*: extents: the box of points measured with nothing
                                //   placed, taken as those points when the stack places nothing too;
                                //   1 when taken (0, nothing added, from every other processor)
  MSG_GPSetLStyleIB = 3142,     // ILStyleIB* dash source or null
  MSG_GPGetLStyleIB = 3143,     //
  MSG_GPSetLWidth = 3144,       // width in pixels
  MSG_GPGetLWidth = 3145,       //
  MSG_GPSetLStyle = 3146,       // line-style data record or null
  MSG_GPSetStyleDoc = 3147,     // document whose style resources the style renderers use
  MSG_GPToggleRaw = 3148,       // the raw flag's new state
  MSG_GPSetAttrs = 3149,        // const MSGS_GPSetAttrs*: 1 when taken (0 from a processor that takes
                                //   the attributes only one by one)

  // Clearing, rectangles, frames and shadows.
  MSG_GPClear = 3152,         // colour
  MSG_GPClearFStyle = 3153,   // MSGS_GPClearFStyle*
  MSG_GPRect2 = 3154,         // GPRECT2*
  MSG_GPFillRect2 = 3155,     // GPRECT2*
  MSG_GPRRect2 = 3156,        // GPRRECT2*
  MSG_GPFillRRect2 = 3157,    // GPRRECT2*
  MSG_GPFrame3D2 = 3158,      // MSGS_GPFrame3D2*
  MSG_GPRect4Color2 = 3159,   // MSGS_GPRect4Color2*
  MSG_GPShadowBegin = 3162,   // GEXT3* or null; 1 when a pass began
  MSG_GPShadowEnd = 3163,     // 1
  MSG_GPShadowRect2 = 3164,   // GPRECT2*
  MSG_GPShadowRRect2 = 3165,  // GPRRECT2*
  MSG_GPShadowCir2 = 3166,    // GCIR2D*
  MSG_GPShadowElip2 = 3167,   // GELIP2D*
  MSG_GPShadowPgon2 = 3168,   // MSGS_GPShadowPgon2*

  // Primitives.
  MSG_GPPoint2 = 3172,      // GPOINT2D*
  MSG_GPGLine2 = 3173,      // GLINE2D*
  MSG_GPLine2 = 3174,       // GLINE2D* (from; to)
  MSG_GPPoly2 = 3175,       // MSGS_GPPoints2*
  MSG_GPPgon2 = 3176,       // MSGS_GPPoints2*
  MSG_GPFillPgon2 = 3177,   // MSGS_GPPoints2*
  MSG_GPCir2 = 3178,        // GCIR2D*
  MSG_GPFillCir2 = 3179,    // GCIR2D*
  MSG_GPArc2 = 3180,        // GARC2D*
  MSG_GPElip2 = 3181,       // GELIP2D*
  MSG_GPFillElip2 = 3182,   // GELIP2D*
  MSG_GPElA2 = 3183,        // GELA2D*
  MSG_GPText2 = 3184,       // MSGS_GPText2*
  MSG_GPTextBox = 3192,     // MSGS_GPTextBox*; 1 when drawn
  MSG_GPTextLine = 3193,    // MSGS_GPTextLine*; 1 when measured
  MSG_GPTextDflt = 3194,    // MSGS_GPTextDflt*
  MSG_GPTriangles2 = 3202,  // MSGS_GPTriangles2*
  MSG_GPTextCB = 3203,      // MSGS_GPTextCB*
  MSG_GPPoint3 = 3222,      // GPOINT3D*
  MSG_GPGLine3 = 3223,      // GLINE3D*
  MSG_GPLine3 = 3224,       // GLINE3D* (from; to)
  MSG_GPPoly3 = 3225,       // MSGS_GPPoints3*
  MSG_GPPgon3 = 3226,       // MSGS_GPPoints3*
  MSG_GPFillPgon3 = 3227,   // MSGS_GPPoints3*
  MSG_GPCir3 = 3228,        // GCIR3D* (the curve service's record)
  MSG_GPFillCir3 = 3229,    // GCIR3D*
  MSG_GPArc3 = 3230,        // GARC3D*
  MSG_GPElip3 = 3231,       // GELIP3D*
  MSG_GPFillElip3 = 3232,   // GELIP3D*
  MSG_GPElA3 = 3233,        // GELA3D*
  MSG_GPText3 = 3234,       // MSGS_GPText3*

  // Fill groups and the path by which the builder returns an area.
  MSG_GPBeginFill = 3272,   //
  MSG_GPEndFill = 3273,     //
  MSG_GPPathBegin = 3274,   //
  MSG_GPPathVertex = 3275,  // GPOINT3D*, or null to close the contour
  MSG_GPPathEnd = 3276,     //

  MSG_GPBox3 = 3278,          // GPOINT3D* far corner; the box from the origin
  MSG_GPImageRect2 = 3279,    // MSGS_GPImageRect2*
  MSG_GPImageAt2 = 3280,      // MSGS_GPImageAt2*
  MSG_GPImageRot2 = 3281,     // MSGS_GPImageRot2*
  MSG_GPImageScaled2 = 3282,  // renderer: MSGS_GPImageScaled2*
  MSG_GPSegVisible3 = 3283,   // line clipper: MSGS_GLCSeg3*
  MSG_GPPtInBox3 = 3284,      // line clipper: MSGS_GLCPt3*
  MSG_GPSegOutside3 = 3285,   // line clipper: MSGS_GLCSeg3*

  // Handles, cursors and window services (renderer meanings).
  MSG_GPDrawHandles = 3292,   // MSGS_GPDrawHandles*
  MSG_GPHitHandles = 3293,    // MSGS_GPHitHandles*; a handle code or 0
  MSG_GPNearPt = 3294,        // MSGS_GPPtAt*; 0 when near, 1 otherwise
  MSG_GPDrawHandle = 3295,    // GPOINT2D*
  MSG_GPPtInHandle = 3296,    // MSGS_GPPtAt*; 1 when inside
  MSG_GPGetWinSize = 3297,    // MSGS_GPGetWinSize*
  MSG_GPFClipStroke = 3299,   // builder: stroke the closed contours
  MSG_GPFClipFill = 3300,     // builder: send the contours to the parent as a path
  MSG_GPFClipBounds = 3301,   // builder: double[4] out; 1 when any vertex
  MSG_GPSaveUnder = 3302,     // to the owner control (the canvas)
  MSG_GPRestoreUnder = 3303,  // to the owner control
  MSG_GPGetDevInfo = 3304,    // the DEVICE* captured by MSG_GPSetDevice
};

// The same numbers as the fill-area builder's operations. The renderer sends
// these only to its own builder; from an entity they have the renderer's
// meanings above.
enum : MSGID {
  MSG_GFCAddPgon2 = 3292,  // MSGS_GFCPath*: a closed 2-D contour
  MSG_GFCAddPgon3 = 3293,  // MSGS_GFCPath*: a closed 3-D contour
  MSG_GFCAddPath2 = 3294,  // MSGS_GFCPath*: an open 2-D path
  MSG_GFCAddPath3 = 3295,  // MSGS_GFCPath*: an open 3-D path
  MSG_GFCReset = 3296,     // forget everything collected
  MSG_GFCJoin = 3297,      // join the open paths into closed contours
};

// The line clipper's meaning of 3282: clip the segment to the box in place;
// 1 when something is left.
enum : MSGID {
  MSG_GLCClipSeg3 = 3282,  // MSGS_GLCSeg3*
};

// Messages of other blocks that the processors answer.
enum : MSGID {
  MSG_ViewSetObjId = 26639,  // unsigned id of the container shown as an object window
  MSG_ViewGetObjId = 26640,  //
  MSG_ViewSetObj = 26641,    // the container object the view shows
  MSG_ViewGetObj = 26642,    //
};

static_assert((MSG_GPSetDevice & MSGC_MASK) == MSGC_GP && (MSG_GPGetDevInfo & MSGC_MASK) == MSGC_GP);
static_assert((MSG_ViewSetObjId & MSGC_MASK) == MSGC_VIEW && (MSG_ViewGetObj & MSGC_MASK) == MSGC_VIEW);

// Resize handle codes answered by MSG_GPHitHandles.
enum : int32_t {
  GP_HANDLE_NONE = 0,
  GP_HANDLE_TOP = 81,
  GP_HANDLE_BOTTOM = 84,
  GP_HANDLE_RIGHT = 98,
  GP_HANDLE_LEFT = 104,
  GP_HANDLE_TOP_RIGHT = 131,
  GP_HANDLE_BOTTOM_RIGHT = 134,
  GP_HANDLE_TOP_LEFT = 137,
  GP_HANDLE_BOTTOM_LEFT = 140,
  GP_HANDLE_MOVE = 256,
};

// The colour codes with a meaning of their own in the renderer's setters.
enum : uint32_t {
  GP_COLOR_LINE = 252,  // the current line colour
  GP_COLOR_FILL = 253,  // the current fill colour
  GP_COLOR_TEXT = 254,  // the current text colour
  GP_COLOR_KEEP = 255,  // leave the colour unchanged
};

// ---------------------------------------------------------------------------
// Argument records

struct MSGS_GPSetDevice {
  IDraw* device;
  const RECT* rect;  // the device rectangle, edges included
  int32_t dpiX;      // 0: the device context's resolution
  int32_t dpiY;
};
static_assert(sizeof(MSGS_GPSetDevice) == 24 && offsetof(MSGS_GPSetDevice, dpiX) == 16);

struct MSGS_GPPanDev {
  int32_t dx;
  int32_t dy;
};
static_assert(sizeof(MSGS_GPPanDev) == 8);

struct MSGS_GPPan3 {
  double dx;
  double dy;
  double dz;
};
static_assert(sizeof(MSGS_GPPan3) == 24);

struct MSGS_GPZoomAt {
  double factor;
  const POINT* point;  // device point that stays put
};
static_assert(sizeof(MSGS_GPZoomAt) == 16 && offsetof(MSGS_GPZoomAt, point) == 8);

struct MSGS_GPStdView {
  int32_t kind;  // 1 to 13
  int32_t pad;
  const GEXT3* box;
  uint8_t flag;
  uint8_t spare[7];
};
static_assert(sizeof(MSGS_GPStdView) == 24 && offsetof(MSGS_GPStdView, box) == 8 &&
              offsetof(MSGS_GPStdView, flag) == 16);

struct MSGS_GPGetWindow {
  double* left;
  double* bottom;
  double* width;
  double* height;
};
static_assert(sizeof(MSGS_GPGetWindow) == 32);

// Filled by MSG_GPGetViewInfo.
struct GPVIEWINFO {
  double winWidth;
  double winHeight;
  int32_t x0;
  int32_t y0;
  int32_t devWidth;
  int32_t devHeight;
  GPOINT3D xAxis;
  GPOINT3D yAxis;
  GPOINT3D zAxis;
  GPOINT3D centre;
};
static_assert(sizeof(GPVIEWINFO) == 128 && offsetof(GPVIEWINFO, x0) == 16 &&
              offsetof(GPVIEWINFO, xAxis) == 32 && offsetof(GPVIEWINFO, centre) == 104);

struct MSGS_GPDevToWorld2 {
  const POINT* in;
  GPOINT2D* out;
};
struct MSGS_GPWorldToDev2 {
  const GPOINT2D* in;
  POINT* out;
};
struct MSGS_GPDevToWorld3 {
  const POINT* in;
  GPOINT3D* out;
};
struct MSGS_GPWorldToDev3 {
  const GPOINT3D* in;
  POINT* out;
};
static_assert(sizeof(MSGS_GPDevToWorld2) == 16 && sizeof(MSGS_GPWorldToDev2) == 16);
static_assert(sizeof(MSGS_GPDevToWorld3) == 16 && sizeof(MSGS_GPWorldToDev3) == 16);

struct MSGS_GPGetWinSize {
  double* width;
  double* height;
};
static_assert(sizeof(MSGS_GPGetWinSize) == 16);

struct MSGS_GPWinCorners {
  const GPOINT3D* p1;
  const GPOINT3D* p2;
};
static_assert(sizeof(MSGS_GPWinCorners) == 16);

struct MSGS_GPSetFillProps {
  IMObject* source;      // the style source: the document, or null
  const GFILLREC* fill;  // or null
};
static_assert(sizeof(MSGS_GPSetFillProps) == 16 && offsetof(MSGS_GPSetFillProps, fill) == 8);

struct MSGS_GPClearFStyle {
  IMObject* source;
  uint32_t color;
  uint32_t styleId;
};
static_assert(sizeof(MSGS_GPClearFStyle) == 16 && offsetof(MSGS_GPClearFStyle, styleId) == 12);

// A world rectangle: corners (x, y), (x + w, y), (x + w, y - h), (x, y - h).
struct GPRECT2 {
  double x;
  double y;
  double w;
  double h;
};
struct GPRRECT2 {
  double x;
  double y;
  double w;
  double h;
  double radius;
};
static_assert(sizeof(GPRECT2) == 32 && sizeof(GPRRECT2) == 40 && offsetof(GPRRECT2, radius) == 32);

struct MSGS_GPFrame3D2 {
  GPRECT2 rect;
  int32_t style;
  int32_t pad;
};
static_assert(sizeof(MSGS_GPFrame3D2) == 40 && offsetof(MSGS_GPFrame3D2, style) == 32);

struct MSGS_GPRect4Color2 {
  GPRECT2 rect;
  uint32_t colors[4];  // left, top, right, bottom
};
static_assert(sizeof(MSGS_GPRect4Color2) == 48 && offsetof(MSGS_GPRect4Color2, colors) == 32);

struct MSGS_GPShadowPgon2 {
  uint32_t n;
  uint32_t pad;
  const GPOINT2D* points;
  const GEXT3* box;  // or null: no size test
};
static_assert(sizeof(MSGS_GPShadowPgon2) == 24 && offsetof(MSGS_GPShadowPgon2, points) == 8 &&
              offsetof(MSGS_GPShadowPgon2, box) == 16);

// MSG_GPBoxOffDeviceBy: the box and how far past the edge it must lie.
struct MSGS_GPBoxOffDeviceBy {
  const GEXT3* box;
  int32_t margin;  // pixels
  int32_t reserved;
};
static_assert(sizeof(MSGS_GPBoxOffDeviceBy) == 16 && offsetof(MSGS_GPBoxOffDeviceBy, margin) == 8);

// MSG_GPSetAttrs: an object's drawing attributes in one message, taken as
// these one by one in this order: MSG_GPSetDoc (doc), MSG_GPSetLWidth,
// MSG_GPSetLStyleIB, MSG_GPSetLColor, MSG_GPSetTColor, MSG_GPSetFColor and
// MSG_GPSetFillProps (doc, fill).
struct MSGS_GPSetAttrs {
  IMObject* doc;
  void* dash;            // the ILStyleIB* dash source, or null
  const GFILLREC* fill;  // or null
  uint32_t width;
  uint32_t lColor;
  uint32_t tColor;
  uint32_t fColor;
};
static_assert(sizeof(MSGS_GPSetAttrs) == 40 && offsetof(MSGS_GPSetAttrs, width) == 24 &&
              offsetof(MSGS_GPSetAttrs, fColor) == 36);

// A point list; a closed outline repeats its first point at the end.
struct MSGS_GPPoints2 {
  uint32_t n;
  uint32_t pad;
  const GPOINT2D* points;
};
struct MSGS_GPPoints3 {
  uint32_t n;
  uint32_t pad;
  const GPOINT3D* points;
};
static_assert(sizeof(MSGS_GPPoints2) == 16 && offsetof(MSGS_GPPoints2, points) == 8);
static_assert(sizeof(MSGS_GPPoints3) == 16 && offsetof(MSGS_GPPoints3, points) == 8);

// Triangles: three points each.
struct MSGS_GPTriangles2 {
  uint32_t n;  // triangle count
  uint32_t pad;
  const GPOINT2D* points;
};
static_assert(sizeof(MSGS_GPTriangles2) == 16 && offsetof(MSGS_GPTriangles2, points) == 8);

struct MSGS_GPText2 {
  IMObject* font;  // a drawing font object
  GTEXT2D* rec;
  const char16_t* text;
  uint8_t background;
  uint8_t pad[7];
};
static_assert(sizeof(MSGS_GPText2) == 32 && offsetof(MSGS_GPText2, background) == 24);

struct MSGS_GPText3 {
  IMObject* font;
  GTEXT2D* rec;
  const char16_t* text;
};
static_assert(sizeof(MSGS_GPText3) == 24);

struct MSGS_GPTextBox {
  IMObject* font;
  double height;
  IStr* text;
  const GPOINT2D* corners;  // two box corners
  void* unused;             // not read by the renderer
  int32_t* caret;           // null: no caret
  int32_t* anchor;          // selection anchor
  IMObject* cells;          // receiver of the laid-out cells, or null
  int32_t align;            // 0, 1 or 2
  int32_t pad;
};
static_assert(sizeof(MSGS_GPTextBox) == 72 && offsetof(MSGS_GPTextBox, caret) == 40 &&
              offsetof(MSGS_GPTextBox, cells) == 56 && offsetof(MSGS_GPTextBox, align) == 64);

struct MSGS_GPTextLine {
  IMObject* font;
  double height;
  const char16_t* text;
  const GPOINT2D* corners;  // two box corners
  double* result;           // the laid-out height in world units
};
static_assert(sizeof(MSGS_GPTextLine) == 40 && offsetof(MSGS_GPTextLine, result) == 32);

struct MSGS_GPTextDflt {
  double height;
  double x;
  double y;
  const char16_t* text;
};
static_assert(sizeof(MSGS_GPTextDflt) == 32 && offsetof(MSGS_GPTextDflt, text) == 24);

struct MSGS_GPTextCB {
  IMObject* font;
  void* values[3];  // handed on to the font as they are
  const char16_t* text;
};
static_assert(sizeof(MSGS_GPTextCB) == 40 && offsetof(MSGS_GPTextCB, text) == 32);

struct MSGS_GPImageRect2 {
  IImage* image;
  GPOINT2D p1;
  GPOINT2D p2;
};
static_assert(sizeof(MSGS_GPImageRect2) == 40 && offsetof(MSGS_GPImageRect2, p1) == 8 &&
              offsetof(MSGS_GPImageRect2, p2) == 24);

struct MSGS_GPImageAt2 {
  IImage* image;
  const GPOINT2D* pos;
};
static_assert(sizeof(MSGS_GPImageAt2) == 16);

struct MSGS_GPImageRot2 {
  IImage* image;
  GPOINT2D origin;
  double w;
  double h;
  double angle;
};
static_assert(sizeof(MSGS_GPImageRot2) == 48 && offsetof(MSGS_GPImageRot2, w) == 24 &&
              offsetof(MSGS_GPImageRot2, angle) == 40);

struct MSGS_GPImageScaled2 {
  IImage* image;
  GPOINT2D centre;
  int32_t n;  // scale n, or 1 / -n when negative
  int32_t pad;
};
static_assert(sizeof(MSGS_GPImageScaled2) == 32 && offsetof(MSGS_GPImageScaled2, n) == 24);

struct MSGS_GPLineCsr {
  const GPOINT3D* from;
  const GPOINT3D* to;
};
static_assert(sizeof(MSGS_GPLineCsr) == 16);

struct MSGS_GPWinCsr {
  const GPOINT3D* current;
  const GPOINT3D* first;
  IGeoProc* source;  // answers MSG_GPWinCorners
};
static_assert(sizeof(MSGS_GPWinCsr) == 24);

struct MSGS_GPDrawHandles {
  const double* rect;  // double[4]: x0, y0, x1, y1 with x0 < x1, y0 < y1
  uint8_t keepColors;
  uint8_t pad[7];
};
static_assert(sizeof(MSGS_GPDrawHandles) == 16 && offsetof(MSGS_GPDrawHandles, keepColors) == 8);

struct MSGS_GPHitHandles {
  const GPOINT2D* corners;  // two, the low corner first
  int32_t x;                // device point
  int32_t y;
};
static_assert(sizeof(MSGS_GPHitHandles) == 16 && offsetof(MSGS_GPHitHandles, x) == 8);

// MSG_GPNearPt and MSG_GPPtInHandle.
struct MSGS_GPPtAt {
  const GPOINT2D* point;
  int32_t x;  // device point
  int32_t y;
};
static_assert(sizeof(MSGS_GPPtAt) == 16 && offsetof(MSGS_GPPtAt, y) == 12);

// The fill-area builder's adds: the points come first, then the count.
struct MSGS_GFCPath {
  const void* points;  // GPOINT2D or GPOINT3D
  uint32_t n;
  uint32_t pad;
};
static_assert(sizeof(MSGS_GFCPath) == 16 && offsetof(MSGS_GFCPath, n) == 8);

// The line clipper's records.
struct MSGS_GLCSeg3 {
  const GEXT3* box;
  GLINE3D* segment;
};
struct MSGS_GLCPt3 {
  const GEXT3* box;
  const GPOINT3D* point;
};
static_assert(sizeof(MSGS_GLCSeg3) == 16 && sizeof(MSGS_GLCPt3) == 16);

// ---------------------------------------------------------------------------
// Processors

class IGeoProc : public IMObject {
 public:
  ITMStack* GPGetTMStack() { return static_cast<ITMStack*>(Msg(MSG_GPGetTMStack, 0)); }
  bool GPIsDraw() { return AsBool(Msg(MSG_GPIsDraw, 0)); }
  bool GPIsExtents() { return AsBool(Msg(MSG_GPIsExtents, 0)); }
  bool GPIsPick() { return AsBool(Msg(MSG_GPIsPick, 0)); }
  void GPSetObj(IDbObject* p) { Msg(MSG_GPSetObj, MpPtr(p)); }
  IDbObject* GPGetObj() { return static_cast<IDbObject*>(Msg(MSG_GPGetObj, 0)); }
  bool GPIsOutside(const GEXT3* box) { return AsBool(Msg(MSG_GPIsOutside, MpPtr(box))); }
};

// The renderer's other name in command code.
using IGDraw = IGeoProc;

// The base of the processors: the transformation stack, the object whose
// geometry follows and the shown container, which every processor keeps the
// same way. A derived Msg dispatches its own ids and forwards the rest here
// with MSGFWDBASE; the base answers 0 for every id it does not know.
class TARNE_API CGeoProc : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override;

 protected:
  // withStack: make a transformation stack of the processor's own; a
  // processor that lends its parent's answers MSG_GPGetTMStack itself.
  explicit CGeoProc(bool withStack = true);
  ~CGeoProc() override;

  ITMStack* m_pTMS = nullptr;       // null without a stack of its own
  IDbObject* m_pObj = nullptr;      // MSG_GPSetObj; not counted
  IDbObject* m_pViewObj = nullptr;  // MSG_ViewSetObj; not counted
  uint32_t m_idViewObj = 0;         // MSG_ViewSetObjId
};

// The fill-area builder's interface (made by the renderer for itself).
class IGFClip3 : public IGeoProc {};

// Factories; each answers a new processor with reference count 1, or null
// when memory runs out.
// The renderer for the owner control (null: a renderer without owner).
TARNE_API IGeoProc* MakeGDraw(IControl* owner);
// The fill-area builder of one renderer, which gets the finished areas back.
TARNE_API IGFClip3* MakeGFClip3(IGeoProc* parent);
// The extents processor, with an empty box.
TARNE_API IGeoProc* MakeGExtents();
// A point pick processor over the parent's view, and a window pick processor.
TARNE_API IGeoProc* MakeGPick(IGeoProc* parent, const GPOINT3D* point);
TARNE_API IGeoProc* MakeGPick(IGeoProc* parent, const GPOINT3D* corner1, const GPOINT3D* corner2);
// The 3-D line clipper.
TARNE_API IGeoProc* MakeGLClip3();
