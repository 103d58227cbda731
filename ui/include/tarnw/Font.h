// The font service: the message block MSGC_FONT shared by the interface font
// stack (the registry in slot hIntFontMgr, its FreeType holder, faces and
// sized fonts) and the layout stack (the layout font manager in slot
// hFontMgr2, its type manager, faces and layout fonts, with one glyph cache
// and one bidirectional reorderer).
//
// Several ids mean different things to different receivers. A sender always
// knows what it holds, so each receiver's ids live in a namespace of their
// own: send FTFontMsg::MSG_FontGetDescent to an interface font and
// Font2Msg::MSG_FontGetDescent to a layout font, never one for the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/Draw.h"
#include "tarnw/Export.h"

// ---------------------------------------------------------------------------
// Ids by receiver

// Font registry CIntFontMgr (slot hIntFontMgr).
namespace IntFontMgrMsg {
enum : MSGID {
  MSG_FontOpen = 28161,          // char16_t* face file name -> new CFTFont
  MSG_FontGetFaceNames = 28194,  // -> IStrList* of the default face names
  MSG_FontBiDiReorder = 28360,   // char16_t* face file name -> face, reference added
  MSG_FontBiDiRuns = 28361,      // MSGS_FontLocate* -> 1 when the bytes were found
  MSG_FontFindOpenFace = 28362,  // char16_t* face file name -> open face, reference added, or null
};
}  // namespace IntFontMgrMsg

// The registry's FreeType holder CFTFontMgr.
namespace FTFontMgrMsg {
enum : MSGID {
  MSG_FontFindOpenFace = 28362,  // CFTFace* -> new CFTFont on it
  MSG_FontLoadFace = 28363,      // char16_t* face file name -> new CFTFace or null
};
}  // namespace FTFontMgrMsg

// Interface face CFTFace.
namespace FTFaceMsg {
enum : MSGID {
  MSG_FontLayout = 28181,     // -> IStr* file name, owned by the face
  MSG_FontFTGetFace = 28370,  // -> FT_Face
  MSG_FontFTSetSize = 28372,  // pixel height by value
  MSG_FontFTGlyph = 28373,    // character by value -> FT_Glyph copy (caller releases) or null
  MSG_FontFTAdvance = 28374,  // MSGS_FontFTAdvance* -> 1 when the glyph loaded
};
}  // namespace FTFaceMsg

// Interface font CFTFont.
namespace FTFontMsg {
enum : MSGID {
  MSG_FontSetSize = 28182,  // MSGS_FontSetSize*
  MSG_FontSetPos = 28183,   // POINT* (baseline)
  MSG_FontGetAscent = 28185,
  MSG_FontGetDescent = 28186,
  MSG_FontMeasure = 28187,         // MSGS_FontMeasure*
  MSG_FontDraw = 28188,            // MSGS_FontDraw*
  MSG_FontCharPositions = 28189,   // MSGS_FontCharPositions*
  MSG_FontDrawWrapped = 28191,     // MSGS_FontDrawWrapped*
  MSG_FontMeasureWrapped = 28192,  // MSGS_FontMeasureWrapped*
  MSG_FontCharAdvance = 28195,     // character by value
  MSG_FontDrawCharAt = 28196,      // MSGS_FontDrawCharAt*
  MSG_FontFit = 28201,             // MSGS_FontFitChars*
  MSG_FontDrawSel = 28202,         // MSGS_FontEditLine*
};
}  // namespace FTFontMsg

// Layout font manager CFontMgr2 (slot hFontMgr2).
namespace FontMgr2Msg {
enum : MSGID {
  MSG_FontOpen = 28161,          // MSGS_FontSelect* -> 1 when that face is in use, 0 for a substitute
  MSG_FontMakeByName = 28162,    // MSGS_FontSelect* -> new CFont2
  MSG_FontListDefaults = 28164,  // receiver object
  MSG_FontAddName = 28165,       // sent to that receiver with a char16_t* name
  MSG_FontAddType = 28260,       // MSGS_FontAddType*
  MSG_FontAddFace = 28261,       // face object -> its id
  MSG_FontFindFace = 28262,      // char16_t* name -> open face or null
  MSG_FontFindFile = 28264,      // MSGS_FontFindFile* -> 1 when found
};
}  // namespace FontMgr2Msg

// Font type manager CFTFontTypeMgr2.
namespace FontTypeMgr2Msg {
enum : MSGID {
  MSG_FontTypeOpen = 28311,  // IStr* file name (taken over) -> new CFTFontFace2 or null
};
}  // namespace FontTypeMgr2Msg

// Layout face CFTFontFace2.
namespace FontFace2Msg {
enum : MSGID {
  MSG_FontFaceName = 28330,  // -> char16_t*
  MSG_FontFaceId = 28331,
  MSG_FontFaceMakeFont = 28332,       // -> new CFont2
  MSG_FontFaceGlyphMetrics = 28333,   // uint64_t* key -> FONTMETRICS* in the cache, or null
  MSG_FontFaceRenderGlyph = 28334,    // FONTMETRICS* -> FONTBITMAP* or null
  MSG_FontFaceReleaseBitmap = 28335,  // FONTBITMAP*
  MSG_FontFaceDrawBitmap = 28336,     // MSGS_FontDrawBitmap*
  MSG_FontFaceAscent = 28337,         // MSGS_FontFaceAscent* -> descent
  MSG_FontFaceSubstName = 28338,      // -> char16_t* or null
  MSG_FontFaceSetSubstName = 28339,   // char16_t*
};
}  // namespace FontFace2Msg

// Layout font CFont2.
namespace Font2Msg {
enum : MSGID {
  MSG_FontSetHeightAngle = 28170,  // MSGS_FontHeightAngle* -> descent
  MSG_FontSetBox = 28171,          // RECT* as {x1, y1, x2, y2}
  MSG_FontSetOrigin = 28173,       // POINT*
  MSG_FontSetSelection = 28175,    // MSGS_FontSelection*
  MSG_FontSetColors = 28176,       // MSGS_FontColors*
  MSG_FontSetAlign = 28177,        // by value
  MSG_FontSetDirection = 28178,    // by value
  MSG_FontDrawLayout = 28179,      // MSGS_FontText*
  MSG_FontMeasureLayout = 28180,   // MSGS_FontText*
  MSG_FontLayout = 28181,          // MSGS_FontLayout*
  MSG_FontSetSize = 28182,         // draws the laid-out lines
  MSG_FontSetPos = 28183,          // -> lines x height
  MSG_FontGetPos = 28184,          // ITxIndex*
  MSG_FontGetDescent = 28186,      // -> the face name (with the substitution note)
  MSG_FontFit = 28201,             // MSGS_FontFitLayout*
  MSG_FontDrawSel = 28202,         // MSGS_FontText*
};
}  // namespace Font2Msg

// Glyph cache CGlyphCache.
namespace GlyphCacheMsg {
enum : MSGID {
  MSG_FontCacheAdd = 28290,        // MSGS_FontCacheAdd*
  MSG_FontCacheAddBitmap = 28291,  // MSGS_FontCacheAddBitmap*
  MSG_FontCacheFind = 28292,       // MSGS_FontCacheFind*
};
}  // namespace GlyphCacheMsg

// Bidirectional reorderer CBiDi.
namespace BiDiMsg {
enum : MSGID {
  MSG_FontBiDiReorder = 28360,  // MSGS_FontBiDiReorder* -> 1 when the paragraph is right to left
  MSG_FontBiDiRuns = 28361,     // MSGS_FontBiDiRuns*
};
}  // namespace BiDiMsg

// Glyph-cell index ITxIndex: what a layout font sends it.
namespace TxIndexMsg {
enum : MSGID {
  MSG_FontTxReset = 28250,    // cell count to reserve, by value
  MSG_FontTxAddCell = 28251,  // MSGS_FontTxAddCell*
  MSG_FontTxMouse = 28252,
  MSG_FontTxKey = 28253,
  MSG_FontTxCells = 28254,
};
}  // namespace TxIndexMsg

// Object types answered to MSG_DbOType.
constexpr uint32_t FONT_OTYPE_FACE = 0x90000;  // a font adds its holder's number

// ---------------------------------------------------------------------------
// Records

// The glyph key: angle, face id, pixel height, character, from the least
// significant 16 bits up.
constexpr uint64_t FontGlyphKey(uint16_t angle, uint16_t faceId, uint16_t height, char16_t ch) {
  return uint64_t{angle} | uint64_t{faceId} << 16 | uint64_t{height} << 32 | uint64_t{ch} << 48;
}
constexpr char16_t FontKeyChar(uint64_t key) { return static_cast<char16_t>(key >> 48); }
constexpr uint16_t FontKeyHeight(uint64_t key) { return static_cast<uint16_t>(key >> 32); }
constexpr uint16_t FontKeyFace(uint64_t key) { return static_cast<uint16_t>(key >> 16); }
constexpr int16_t FontKeyAngle(uint64_t key) { return static_cast<int16_t>(key & 0xFFFF); }

// The registry's locate record.
struct MSGS_FontLocate {
  IStr* name;
  uint8_t* bytes;  // out: the file's bytes
  uint32_t size;   // out
  uint8_t inPack;  // out: 1 when the bytes lie in a pack (not owned)
};
static_assert(sizeof(MSGS_FontLocate) == 24 && offsetof(MSGS_FontLocate, size) == 16 &&
              offsetof(MSGS_FontLocate, inPack) == 20);

struct MSGS_FontFTAdvance {
  uint16_t ch;
  int32_t* out;  // advance x and y, 16.16
};
static_assert(sizeof(MSGS_FontFTAdvance) == 16 && offsetof(MSGS_FontFTAdvance, out) == 8);

struct MSGS_FontSetSize {
  int32_t ascent;
  int32_t descent;
  int32_t angle;  // tenths of a degree, counter-clockwise
  int32_t style;  // 2 bold, 1 italic
};
static_assert(sizeof(MSGS_FontSetSize) == 16 && offsetof(MSGS_FontSetSize, style) == 12);

struct MSGS_FontMeasure {
  const char16_t* text;
  SIZE* out;
};
struct MSGS_FontDraw {
  IMObject* draw;
  const char16_t* text;
};
struct MSGS_FontCharPositions {
  const char16_t* text;
  int32_t n;
  int32_t x0;
  int32_t* out;  // n + 1 positions
};
struct MSGS_FontDrawWrapped {
  IMObject* draw;
  const RECT* box;
  const char16_t* text;
};
struct MSGS_FontMeasureWrapped {
  IMObject* draw;
  int32_t width;
  const char16_t* text;
};
struct MSGS_FontDrawCharAt {
  IMObject* draw;
  uint16_t ch;
  int32_t x;
  int32_t y;
};
struct MSGS_FontFitChars {
  const char16_t* text;
  int32_t n;
  int32_t maxWidth;
  int32_t* count;
};
// The edit line of the edit controls.
struct MSGS_FontEditLine {
  IMObject* draw;
  const char16_t* first;
  int32_t count;
  int32_t* pos;  // (x, y) in and out
  const char16_t* selStart;
  const char16_t* selEnd;
  IArray* cells;  // RECT per character, or null
};
static_assert(sizeof(MSGS_FontMeasure) == 16 && sizeof(MSGS_FontDraw) == 16);
static_assert(sizeof(MSGS_FontCharPositions) == 24 && offsetof(MSGS_FontCharPositions, x0) == 12 &&
              offsetof(MSGS_FontCharPositions, out) == 16);
static_assert(sizeof(MSGS_FontDrawWrapped) == 24 && offsetof(MSGS_FontDrawWrapped, text) == 16);
static_assert(sizeof(MSGS_FontMeasureWrapped) == 24 && offsetof(MSGS_FontMeasureWrapped, text) == 16);
static_assert(sizeof(MSGS_FontDrawCharAt) == 24 && offsetof(MSGS_FontDrawCharAt, x) == 12 &&
              offsetof(MSGS_FontDrawCharAt, y) == 16);
static_assert(sizeof(MSGS_FontFitChars) == 24 && offsetof(MSGS_FontFitChars, count) == 16);
static_assert(sizeof(MSGS_FontEditLine) == 56 && offsetof(MSGS_FontEditLine, count) == 16 &&
              offsetof(MSGS_FontEditLine, pos) == 24 && offsetof(MSGS_FontEditLine, cells) == 48);

// Layout manager records.
struct MSGS_FontSelect {
  const char16_t* name;
  int32_t* faceId;  // or null
};
struct MSGS_FontAddType {
  IMObject* manager;
  const char16_t* ext;  // ".ttf"
};
// Where a font file's bytes were found.
struct FONTFILE {
  uint8_t* bytes;
  uint32_t size;
  uint8_t inPack;  // 1: the bytes lie in a pack and are not owned
};
struct MSGS_FontFindFile {
  IStr* name;
  IStr* folder;
  FONTFILE* file;
};
static_assert(sizeof(MSGS_FontSelect) == 16 && sizeof(MSGS_FontAddType) == 16);
static_assert(sizeof(FONTFILE) == 16 && offsetof(FONTFILE, size) == 8 && offsetof(FONTFILE, inPack) == 12);
static_assert(sizeof(MSGS_FontFindFile) == 24 && offsetof(MSGS_FontFindFile, file) == 16);

// A glyph's metrics as the glyph cache stores them.
struct FONTMETRICS {
  uint32_t size;  // 40
  uint32_t zero0;
  uint64_t key;
  int32_t advX;  // 26.6, after rotation
  int32_t advY;
  uint32_t zero1;
  int32_t bitmap;  // number in the cache, -1 none
  uint32_t glyphIndex;
  uint32_t zero2;
};
static_assert(sizeof(FONTMETRICS) == 40 && offsetof(FONTMETRICS, key) == 8 &&
              offsetof(FONTMETRICS, advX) == 16 && offsetof(FONTMETRICS, bitmap) == 28 &&
              offsetof(FONTMETRICS, glyphIndex) == 32);

// A rendered glyph: header, then rows x pitch coverage bytes.
struct FONTBITMAP {
  int32_t size;   // rows x pitch + 32
  int32_t loose;  // -1 when not held by the cache
  int32_t left;
  int32_t top;  // pixel height - bitmap top
  int32_t rows;
  int32_t width;
  int32_t pitch;
  uint8_t bits[4];  // the coverage bytes start here
};
static_assert(sizeof(FONTBITMAP) == 32 && offsetof(FONTBITMAP, pitch) == 24 &&
              offsetof(FONTBITMAP, bits) == 28);

struct MSGS_FontDrawBitmap {
  IMObject* draw;
  FONTBITMAP* bitmap;
  int32_t x;
  int32_t y;
};
struct MSGS_FontFaceAscent {
  int32_t height;
  int32_t* out;  // six ints or null: x and y pixels per em, ascender, descender, height, max advance
};
static_assert(sizeof(MSGS_FontDrawBitmap) == 24 && offsetof(MSGS_FontDrawBitmap, x) == 16);
static_assert(sizeof(MSGS_FontFaceAscent) == 16 && offsetof(MSGS_FontFaceAscent, out) == 8);

// Layout font records.
struct MSGS_FontHeightAngle {
  int32_t height;
  int32_t gap;
  int32_t angle;
  int32_t kept;
};
struct MSGS_FontSelection {
  int32_t caret;
  int32_t start;
  int32_t end;
};
struct MSGS_FontColors {
  uint32_t text;
  uint32_t background;  // 0: none
  uint32_t selText;
  uint32_t selFill;
  uint32_t caret;
};
struct MSGS_FontText {
  IMObject* draw;
  const char16_t* text;
};
struct MSGS_FontLayout {
  IMObject* draw;
  const char16_t* text;
  uint8_t wrap;
};
struct MSGS_FontFitLayout {
  IMObject* draw;
  const char16_t* text;
  SIZE* size;
  SIZE* line;
};
static_assert(sizeof(MSGS_FontHeightAngle) == 16 && sizeof(MSGS_FontSelection) == 12 &&
              sizeof(MSGS_FontColors) == 20);
static_assert(sizeof(MSGS_FontText) == 16 && sizeof(MSGS_FontLayout) == 24 &&
              offsetof(MSGS_FontLayout, wrap) == 16);
static_assert(sizeof(MSGS_FontFitLayout) == 32 && offsetof(MSGS_FontFitLayout, line) == 24);

// A layout font's glyph record.
struct FONTGLYPH {
  uint64_t key;
  uint8_t level;
  uint8_t cls;
  uint16_t zero;
  uint32_t flags;  // 1 invisible format character, 2 whitespace, 4 paragraph separator
  uint32_t index;  // character index
  uint32_t unused;
};
static_assert(sizeof(FONTGLYPH) == 24 && offsetof(FONTGLYPH, level) == 8 && offsetof(FONTGLYPH, cls) == 9 &&
              offsetof(FONTGLYPH, flags) == 12 && offsetof(FONTGLYPH, index) == 16);

// A laid-out line.
struct FONTLINE {
  uint32_t first;  // position in the visual order
  uint32_t count;
  int32_t align;  // 1 left, 2 right, 3 centre
};
static_assert(sizeof(FONTLINE) == 12);

struct MSGS_FontCacheAdd {
  const uint64_t* key;
  const FONTMETRICS* entry;
  const FONTBITMAP* bitmap;  // or null
};
struct MSGS_FontCacheAddBitmap {
  const uint64_t* key;
  const FONTBITMAP* bitmap;
};
struct MSGS_FontCacheFind {
  const uint64_t* key;
  FONTMETRICS** entry;  // or null
  FONTBITMAP** bitmap;  // or null
};
static_assert(sizeof(MSGS_FontCacheAdd) == 24 && sizeof(MSGS_FontCacheAddBitmap) == 16 &&
              sizeof(MSGS_FontCacheFind) == 24);

struct MSGS_FontBiDiReorder {
  IArray* glyphs;  // FONTGLYPH
  IArray* order;   // uint32_t glyph numbers
  uint32_t first;
  uint32_t count;
  int32_t direction;  // 0 from the text, 1 left to right, 2 right to left
  int32_t* removed;   // out: minus the explicit codes taken out
  uint8_t* rtl;       // out: 1 when R or AL characters are present
};
struct MSGS_FontBiDiRuns {
  IArray* glyphs;
  IArray* order;
  uint32_t first;
  uint32_t count;
};
static_assert(sizeof(MSGS_FontBiDiReorder) == 48 && offsetof(MSGS_FontBiDiReorder, direction) == 24 &&
              offsetof(MSGS_FontBiDiReorder, removed) == 32 && offsetof(MSGS_FontBiDiReorder, rtl) == 40);
static_assert(sizeof(MSGS_FontBiDiRuns) == 24 && offsetof(MSGS_FontBiDiRuns, count) == 20);

struct MSGS_FontTxAddCell {
  const RECT* box;
  uint32_t index;
  uint16_t flags;  // 1 right to left, 2 paragraph separator
  uint16_t value;  // the character
};
static_assert(sizeof(MSGS_FontTxAddCell) == 16 && offsetof(MSGS_FontTxAddCell, flags) == 12);

// ---------------------------------------------------------------------------
// Factories

// The registry: registers itself in slot hIntFontMgr and opens the default
// faces. Null when out of memory.
TARNW_API IMObject* MakeIntFontMgr();
// The layout font manager: registers itself in slot hFontMgr2 with its glyph
// cache, reorderer and FreeType type manager. Null when out of memory.
TARNW_API IMObject* MakeFontMgr2();
