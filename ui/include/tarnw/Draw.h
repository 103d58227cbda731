// The drawing interface: the software rasteriser that draws on back buffers
// (IDraw, made by MakeDraw), its clip stack and stencils, the anti-aliasing
// buffer and pens. Everything shown on screen or printed is drawn through it.
//
// Coordinates are pixels, x to the right and y downwards from the top row.
// Colours are 32-bit values, alpha on top and red in the lowest byte; a value
// whose top byte is 0 is a palette reference, resolved when it is set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/GTypes.h"
#include "tarnc/Image.h"
#include "tarnw/BkImage.h"
#include "tarnw/Export.h"

class IArray;

// Two 32-bit extents. MSGS_DrawTextExtent passes a pointer to one, so the caller supplies the
// storage.
struct SIZE {
  int32_t cx;
  int32_t cy;
};
static_assert(sizeof(SIZE) == 8);

// Every number is written out, so a message can be added or removed without shifting the ones
// after it. The gaps, such as 2057 and 2059, must not be closed up: a sender and a receiver built
// with different numbers would still compile.
enum : MSGID {
  MSG_DrawSetPenColor = 2048,
  MSG_DrawSetFillColor = 2049,
  MSG_DrawSetTextColor = 2050,
  MSG_DrawGetPenColor = 2051,
  MSG_DrawGetFillColor = 2052,
  MSG_DrawGetTextColor = 2053,
  MSG_DrawSetLineWeight = 2054,
  MSG_DrawGetLineWeight = 2055,
  MSG_DrawSetPixel = 2056,
  MSG_DrawLine = 2058,
  MSG_DrawFillRect = 2060,
  MSG_DrawRect = 2062,
  MSG_DrawFrame3D = 2064,
  MSG_DrawText = 2066,
  MSG_DrawTextExtent = 2067,
  MSG_DrawGetTextHeight = 2068,
  MSG_DrawSetFont = 2069,
  MSG_DrawTextBox = 2070,
  MSG_DrawGetPixel = 2071,
  MSG_DrawRectOutside = 2072,
  MSG_DrawGradientRect = 2073,
  MSG_DrawCleanPolygons = 2074,
  MSG_DrawClear = 2075,
  MSG_DrawUseSaveUnder = 2076,
  MSG_DrawCrossHair = 2077,
  MSG_DrawRect4Color = 2078,
  MSG_DrawTextAligned = 2079,
  MSG_DrawGetFont = 2080,
  MSG_DrawAntialiasOff = 2081,
  MSG_DrawAntialiasOn = 2082,
  MSG_DrawPolyline = 2088,
  MSG_DrawFillPolygon = 2089,
  MSG_DrawCircle = 2090,
  MSG_DrawCircleAA = 2091,
  MSG_DrawFillCircle = 2092,
  MSG_DrawFillCircleAA = 2093,
  MSG_DrawArc = 2094,
  MSG_DrawArcAA = 2095,
  MSG_DrawPie = 2096,
  MSG_DrawRoundRect = 2097,
  MSG_DrawRoundRectAA = 2098,
  MSG_DrawFillRoundRect = 2099,
  MSG_DrawFillRoundRectEx = 2100,
  MSG_DrawEllipse = 2101,
  MSG_DrawNothing = 2102,
  MSG_DrawPolyPolyline = 2104,
  MSG_DrawFillPolyPolygon = 2105,
  MSG_DrawFillTriangles = 2106,
  MSG_DrawAlphaMask = 2107,
  MSG_DrawStockGlyph = 2108,
  MSG_DrawPolylinePen = 2109,
  MSG_DrawNestedRects = 2110,
  MSG_DrawStockGlyphBlend = 2111,
  MSG_DrawSetMode = 2118,
  MSG_DrawGetMode = 2119,
  MSG_DrawUseMaskColors = 2120,
  MSG_DrawGetMode2 = 2121,  // the same answer as MSG_DrawGetMode
  MSG_DrawSetDotted = 2122,
  MSG_DrawIsDotted = 2123,
  MSG_DrawSetLayered = 2124,
  MSG_DrawIsLayered = 2125,
  MSG_DrawGetDevice = 2126,
  MSG_DrawPaint = 2127,
  MSG_DrawClipReset = 2128,
  MSG_DrawClipTest = 2129,
  MSG_DrawClipPush = 2130,
  MSG_DrawClipPop = 2131,
  MSG_DrawClipRect = 2132,
  MSG_DrawClipExcludeRect = 2133,
  MSG_DrawClipPolygon = 2134,
  MSG_DrawClipPolygon2 = 2135,  // the clip stack: as 2134; a stencil: clears
  MSG_DrawClipPolyPolygon = 2136,
  MSG_DrawClipExcludePolyPolygon = 2137,
  MSG_DrawClipBounds = 2138,
  MSG_StencilFillAll = 2139,
  MSG_StencilAnd = 2140,
  MSG_StencilAndNot = 2141,
  MSG_DrawPatternRect = 2148,
  MSG_DrawTextRun = 2158,
  MSG_DrawTextRunExtent = 2159,
  MSG_DrawGetPixelPtr = 2168,
  MSG_DrawSetMaskColors = 2169,
  MSG_DrawImage = 2170,
  MSG_DrawImageCentered = 2171,
  MSG_DrawImageFit = 2172,
  MSG_DrawImageRect = 2173,
  MSG_DrawImageRotated = 2174,
  MSG_DrawMask = 2175,
  MSG_DrawMask2 = 2176,
  MSG_DrawImageTiled = 2177,
  MSG_DrawStockGlyphMask = 2178,
  MSG_DrawReplaceColor = 2179,
  MSG_DrawTintAll = 2180,
  MSG_DrawClone = 2181,
  MSG_DrawPaintRect = 2183,
  MSG_DrawLockPaint = 2185,
  MSG_DrawUnlockPaint = 2186,
  MSG_DrawGetImage = 2187,
  MSG_DrawGetBits = 2188,
  MSG_DrawSaveAll = 2189,
  MSG_DrawRestoreAll = 2190,
  MSG_DrawSaveRect = 2191,
  MSG_DrawRestoreRect = 2192,
  MSG_DrawSaveRectMargin = 2193,
  MSG_DrawRestoreRectMargin = 2194,
  MSG_DrawSetBlend = 2195,
  // Pens and the anti-aliasing buffer.
  MSG_PenGetSize = 2248,
  MSG_PenGetRadius = 2249,
  MSG_PenGetMask = 2250,
  MSG_ABfrSetup = 2251,
  MSG_ABfrSelectPen = 2252,
  MSG_ABfrPolyline = 2253,
  MSG_ABfrFlush = 2254,
};
// Tests just the lowest and highest numbers of the block. The entries rise in value from 2048 to
// 2254, so a new one placed outside that span needs this assertion moved to it.
static_assert((MSG_DrawSetPenColor & MSGC_MASK) == MSGC_DRAW && (MSG_ABfrFlush & MSGC_MASK) == MSGC_DRAW);

// Pixel modes: what a blended pixel's alpha becomes, and the two special modes.
enum : int32_t {
  // The modes from here to DRAW_MODE_KEEP differ in the alpha left behind. With a source alpha of
  // 128 on a pixel of alpha 64, this mode leaves 255, DRAW_MODE_SOURCE 128 and DRAW_MODE_KEEP 64,
  // while DRAW_MODE_OVER gives about 160 (128 plus 64 scaled by 127/255).
  DRAW_MODE_OPAQUE = 0,  // alpha 255
  DRAW_MODE_OVER = 1,    // alpha composed over the pixel's
  DRAW_MODE_SOURCE = 2,  // the source's alpha
  DRAW_MODE_KEEP = 3,    // the pixel's alpha
  DRAW_MODE_MASK = 4,    // the pixel scaled by the source's alpha
  DRAW_MODE_REVEAL = 5,  // the save-under buffer shows through
};

// Argument records. {int x1, y1, x2, y2} records are RECTs.
struct MSGS_DrawXY {
  int32_t x;
  int32_t y;
};
struct MSGS_DrawPoints {
  const POINT* points;
  int32_t n;
};
// The polygons lie one after another in a single point array, and counts holds the length of each.
// For a triangle followed by a quadrilateral, counts is {3, 4}, n is 2 and points holds 7 entries.
struct MSGS_DrawPolyPoly {
  const POINT* points;
  const int32_t* counts;
  int32_t n;
};
// Laid out like MSGS_DrawPolyPoly, but the counts are unsigned, so the two records are separate
// types and a counts array does not convert from one to the other without a cast.
struct MSGS_DrawClipPolyPoly {
  const POINT* points;
  const uint32_t* counts;
  int32_t n;
};
// Unlike the other polygon records, this one has an array object for its points and counts that
// are not const, so the receiver is able to change both in place. Pass working copies if the
// originals must stay as they are.
struct MSGS_DrawCleanPolygons {
  IArray* points;
  int32_t* counts;
  int32_t n;
};
struct MSGS_DrawNestedRects {
  const RECT* rect;
  int32_t n;
};
// The colours follow the same edge order as a RECT: left, top, right, bottom.
struct MSGS_DrawRect4Color {
  const RECT* rect;
  uint32_t left;
  uint32_t top;
  uint32_t right;
  uint32_t bottom;
};
struct MSGS_DrawFrame3D {
  int32_t style;
  const RECT* rect;
};
struct MSGS_DrawPatternRect {
  const RECT* rect;
  const uint8_t* pattern;  // 8 rows
};
// The three 32-bit fields end at offset 12, and 4 bytes of padding bring the pointer to 16.
struct MSGS_DrawGradientRect {
  int32_t kind;
  uint32_t c1;
  uint32_t c2;
  const RECT* rect;
};
struct MSGS_DrawCircle {
  int32_t cx;
  int32_t cy;
  int32_t r;
};
struct MSGS_DrawEllipse {
  int32_t cx;
  int32_t cy;
  int32_t rx;
  int32_t ry;
};
struct MSGS_DrawArc {  // also the pie
  int32_t cx;
  int32_t cy;
  int32_t r;
  int32_t start;  // tenths of a degree
  int32_t sweep;
};
struct MSGS_DrawRoundRect {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
  int32_t radius;
};
// The count comes before the pointer, the reverse of MSGS_DrawPoints, so a positional initialiser
// must follow this order.
struct MSGS_DrawTriangles {
  int32_t n;
  const POINT* corners;
};
struct MSGS_DrawCircleAA {
  int32_t cx;
  int32_t cy;
  int32_t r;
  int32_t width;
};
// The double members force 8-byte alignment: 4 bytes of padding after the radius put start at 16,
// and 4 more after width round the record up to 40.
struct MSGS_DrawArcAA {
  int32_t cx;
  int32_t cy;
  uint32_t r;
  double start;  // radians
  double end;
  int32_t width;
};
struct MSGS_DrawRoundRectAA {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
  int32_t radius;
  int32_t width;
};
// The single byte at offset 20 is followed by 3 bytes of padding, which keeps width at 24. The
// record therefore matches MSGS_DrawRoundRectAA in its first five fields only.
struct MSGS_DrawFillRoundRectEx {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;
  int32_t radius;
  uint8_t outlined;
  int32_t width;
};
// Both this record and MSGS_DrawPoints are 16 bytes, because radius fills what is tail padding
// there. Sending the shorter record with this message would have the padding read as a radius, and
// no size check would notice.
struct MSGS_DrawPolylinePen {
  const POINT* points;
  int32_t n;
  int32_t radius;
};
// The height, rows, comes before the width, cols. The separate pitch lets the stored rows be
// longer than the part that is drawn.
struct MSGS_DrawAlphaMask {
  int32_t x;
  int32_t y;
  int32_t rows;
  int32_t cols;
  int32_t pitch;
  const uint8_t* coverage;
};
struct MSGS_DrawMaskColors {
  uint32_t a;
  uint32_t b;
};
struct MSGS_DrawSetFont {
  const char16_t* face;  // null: the session's default
  int32_t height;
  int32_t angle;  // tenths of a degree
  uint32_t bold;
  uint32_t italic;
};
struct MSGS_DrawText {
  int32_t x;
  int32_t y;
  const char16_t* text;
};
struct MSGS_DrawTextExtent {
  const char16_t* text;
  SIZE* out;
};
// The length is given explicitly in n, and the caller provides the result array.
struct MSGS_DrawTextBox {
  const char16_t* text;
  int32_t n;
  int32_t x0;
  // For n = 3 the array needs room for 4 values; one sized to the text alone would be overrun.
  int32_t* out;  // n + 1 positions
};
struct MSGS_DrawTextAligned {
  int32_t x;
  int32_t y;
  int32_t align;  // 0 to 21
  const char16_t* text;
};
struct MSGS_DrawTextRun {
  const RECT* rect;
  const char16_t* text;
};
struct MSGS_DrawTextRunExtent {
  int32_t width;
  const char16_t* text;
};
struct MSGS_DrawImage {
  IImage* image;
  int32_t x;
  int32_t y;
};
struct MSGS_DrawImageIn {  // centred, fitted, tiled, mask
  IImage* image;
  const RECT* rect;
};
struct MSGS_DrawImageRect {
  IImage* image;
  const RECT* dst;  // null: the whole target
  const RECT* src;  // null: the whole image
};
// The angle is a double in radians, unlike the integer tenths of a degree in MSGS_DrawSetFont.
struct MSGS_DrawImageRotated {
  IImage* image;
  int32_t x;
  int32_t y;
  int32_t w;
  int32_t h;
  const RECT* src;
  double angle;  // radians
};
struct MSGS_DrawMask2 {
  IImage* image;
  const RECT* rect;
  uint32_t a;
  uint32_t b;
};
struct MSGS_DrawStockGlyph {
  const RECT* rect;
  uint32_t a;
  uint32_t b;
  int32_t kind;
  int32_t size;
};
// Without the two colours of MSGS_DrawStockGlyph, kind sits at offset 8 instead of 16, so the two
// records cannot stand in for each other.
struct MSGS_DrawStockGlyphMask {
  const RECT* rect;
  int32_t kind;
  int32_t size;
};
// The middle field holds to at offset 8. A positional initialiser needs three values: with two,
// the second lands in unused and to becomes 0.
struct MSGS_DrawReplaceColor {
  uint32_t from;
  uint32_t unused;
  uint32_t to;
};
// The same size as a RECT but with a different meaning: the last two fields are extents, not a
// corner. An area 100 wide starting at x = 10 has 100 in the third field, not 110.
struct MSGS_ABfrSetup {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
// Declared ahead of its definition below because the next record holds a pointer to it.
class IDraw;
struct MSGS_ABfrPolyline {
  IDraw* target;
  const POINT* points;
  int32_t n;
  int32_t radius;
};
// The records travel through Msg as bare pointers, so the compiler cannot match a record to its
// message. These checks pin the layouts that both sides rely on, and they assume 8-byte pointers:
// MSGS_DrawPoints would not be 16 bytes with 4-byte ones.
static_assert(sizeof(MSGS_DrawXY) == 8 && sizeof(MSGS_DrawPoints) == 16 && sizeof(MSGS_DrawPolyPoly) == 24);
static_assert(sizeof(MSGS_DrawClipPolyPoly) == 24 && offsetof(MSGS_DrawClipPolyPoly, n) == 16);
static_assert(sizeof(MSGS_DrawCleanPolygons) == 24 && sizeof(MSGS_DrawNestedRects) == 16);
static_assert(sizeof(MSGS_DrawRect4Color) == 24 && offsetof(MSGS_DrawRect4Color, bottom) == 20);
static_assert(sizeof(MSGS_DrawFrame3D) == 16 && offsetof(MSGS_DrawFrame3D, rect) == 8);
static_assert(sizeof(MSGS_DrawGradientRect) == 24 && offsetof(MSGS_DrawGradientRect, rect) == 16);
static_assert(sizeof(MSGS_DrawArc) == 20 && sizeof(MSGS_DrawRoundRect) == 20);
static_assert(sizeof(MSGS_DrawTriangles) == 16 && offsetof(MSGS_DrawTriangles, corners) == 8);
static_assert(sizeof(MSGS_DrawArcAA) == 40 && offsetof(MSGS_DrawArcAA, start) == 16 &&
              offsetof(MSGS_DrawArcAA, end) == 24 && offsetof(MSGS_DrawArcAA, width) == 32);
static_assert(sizeof(MSGS_DrawFillRoundRectEx) == 28 && offsetof(MSGS_DrawFillRoundRectEx, outlined) == 20 &&
              offsetof(MSGS_DrawFillRoundRectEx, width) == 24);
static_assert(sizeof(MSGS_DrawPolylinePen) == 16 && offsetof(MSGS_DrawPolylinePen, radius) == 12);
static_assert(sizeof(MSGS_DrawAlphaMask) == 32 && offsetof(MSGS_DrawAlphaMask, coverage) == 24);
static_assert(sizeof(MSGS_DrawSetFont) == 24 && offsetof(MSGS_DrawSetFont, italic) == 20);
static_assert(sizeof(MSGS_DrawText) == 16 && sizeof(MSGS_DrawTextBox) == 24 &&
              offsetof(MSGS_DrawTextBox, out) == 16);
static_assert(sizeof(MSGS_DrawTextAligned) == 24 && offsetof(MSGS_DrawTextAligned, text) == 16);
static_assert(sizeof(MSGS_DrawTextRunExtent) == 16 && offsetof(MSGS_DrawTextRunExtent, text) == 8);
static_assert(sizeof(MSGS_DrawImage) == 16 && sizeof(MSGS_DrawImageRect) == 24);
static_assert(sizeof(MSGS_DrawImageRotated) == 40 && offsetof(MSGS_DrawImageRotated, src) == 24 &&
              offsetof(MSGS_DrawImageRotated, angle) == 32);
static_assert(sizeof(MSGS_DrawMask2) == 24 && sizeof(MSGS_DrawStockGlyph) == 24 &&
              offsetof(MSGS_DrawStockGlyph, kind) == 16);
static_assert(sizeof(MSGS_DrawStockGlyphMask) == 16 && sizeof(MSGS_DrawReplaceColor) == 12);
static_assert(sizeof(MSGS_ABfrPolyline) == 24 && offsetof(MSGS_ABfrPolyline, radius) == 20);

// A typed front for some of the messages above; the others are sent through Msg with their
// records. Each method here packs its arguments, sends one message and converts the answer if it
// has one. The records are locals of the method, so a receiver must not keep the pointer after Msg
// returns.
class IDraw : public IMObject {
 public:
  // Opaque red is 0xFF0000FF. A plain 0x000000FF is not transparent red but a palette reference,
  // since its top byte is 0; the same holds for the other two colour setters.
  uint32_t SetPenColor(uint32_t c) { return AsU32(Msg(MSG_DrawSetPenColor, c)); }
  uint32_t SetFillColor(uint32_t c) { return AsU32(Msg(MSG_DrawSetFillColor, c)); }
  uint32_t SetTextColor(uint32_t c) { return AsU32(Msg(MSG_DrawSetTextColor, c)); }
  // Takes a DRAW_MODE_ value. The mode stays in the context rather than travelling with each call,
  // so code that changes it for a while should read GetMode first and put that value back.
  void SetMode(int32_t mode) { Msg(MSG_DrawSetMode, static_cast<uint32_t>(mode)); }
  int32_t GetMode() { return AsInt(Msg(MSG_DrawGetMode, 0)); }
  // The record carries a position and no colour, so the result depends on what was set in the
  // context beforehand.
  void SetPixel(int32_t x, int32_t y) {
    MSGS_DrawXY r{x, y};
    Msg(MSG_DrawSetPixel, MpPtr(&r));
  }
  uint32_t GetPixel(int32_t x, int32_t y) {
    MSGS_DrawXY r{x, y};
    return AsU32(Msg(MSG_DrawGetPixel, MpPtr(&r)));
  }
  // The RECT serves only as a carrier for the two end points; it does not describe an area here,
  // as it does in FillRect.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RECT r{x1, y1, x2, y2};
    Msg(MSG_DrawLine, MpPtr(&r));
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RECT r{x1, y1, x2, y2};
    Msg(MSG_DrawFillRect, MpPtr(&r));
  }
  void Clear() { Msg(MSG_DrawClear, 0); }
  // The cast is not checked at run time, and this wrapper takes no reference of its own on the
  // image it returns.
  IImage* GetImage() { return static_cast<IImage*>(Msg(MSG_DrawGetImage, 0)); }
};

// A new context with reference count 1 over the image (which must outlive
// it), or null when memory runs out.
TARNW_API IDraw* MakeDraw(IImage* image);

// A clip stack, and stencils over the bounds with the polygon(s) set.
TARNW_API IMObject* MakeClipRgn();
// Here n is the number of points; in MakeStencilPolyPoly it is the number of polygons, with the
// points of each given by counts.
TARNW_API IMObject* MakeStencilPoly(const RECT* bounds, const POINT* points, uint32_t n);
TARNW_API IMObject* MakeStencilPolyPoly(const RECT* bounds, const POINT* points, const uint32_t* counts,
                                        uint32_t n);
