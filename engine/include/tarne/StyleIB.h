// The two sides of line and fill styles that processors talk to: the dash
// source (ILStyleIB, block MSGC_LS) and the fill painter (IFStyleIB, block
// MSGC_FS). The style entries of a drawing's tables answer them, and so do
// the direct style renderers that a renderer makes from a raw style record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"
#include "tarne/Export.h"

class IGeoProc;

enum : MSGID {
  MSG_LSAdd = 13824,
  MSG_LSDelete = 13825,
  MSG_LSEnum = 13826,
  MSG_LSGetCur = 13828,
  MSG_LSGetCurId = 13829,
  MSG_LSSetCurId = 13830,
  MSG_LSGetData = 13831,    // the style's data record
  MSG_LSGetScale = 13835,   // double* out
  MSG_LSGetState = 13836,   //
  MSG_LSNumToId = 13837,    //
  MSG_LSGetNumber = 13838,  //
  MSG_LSFindByName = 13839,
  MSG_LSGetSolidId = 13841,
  MSG_LSGetNoLineId = 13842,
  MSG_LSFindOrAdd = 13843,
  MSG_LSNewStyle = 13844,  // MSGS_NewStyle*: opens the new-style popup
  MSG_LSCreated = 13845,   // to the requester: the new style, or null
  MSG_LSSelectDlg = 13846,
  MSG_LSNextDash = 13848,  // MSGS_LSNextDash*: 1 when the stretch just passed is drawn
  MSG_LSIsDashed = 13849,  // 0 when the style draws solid lines
  MSG_LSSetEditFlag = 13850,
  // A line-style data record handed to a direct style renderer: load it.
  // The table's own ids above leave this one free.
  MSG_LSSetData = 13851,
};
static_assert((MSG_LSAdd & MSGC_MASK) == MSGC_LS && (MSG_LSSetEditFlag & MSGC_MASK) == MSGC_LS);

enum : MSGID {
  MSG_FSAdd = 14080,
  MSG_FSDelete = 14081,
  MSG_FSEnum = 14082,
  MSG_FSGetCur = 14084,
  MSG_FSGetCurId = 14085,
  MSG_FSSetCurId = 14086,
  MSG_FSGetData = 14087,  // the style's data record
  MSG_FSScanUsed = 14088,
  MSG_FSSetUsed = 14089,
  MSG_FSGetKind = 14090,  // the painter's kind; 1 fills plainly
  MSG_FSNumToId = 14091,
  MSG_FSGetNumber = 14092,
  MSG_FSFindByName = 14093,
  MSG_FSGetSolidId = 14095,   // object id of the "Solid" style
  MSG_FSGetNoFillId = 14096,  // object id of the "No Fill" style
  MSG_FSSetFillColor = 14097,
  MSG_FSFindOrAdd = 14098,
  MSG_FSPaintArea = 14099,   // MSGS_FSPaintArea*
  MSG_FSPaintRect = 14100,   // MSGS_FSPaintRect*
  MSG_FSIsEditable = 14101,  // 1 when the style paints (kinds 1 to 7)
  MSG_FSGetFillAttr = 14102,
  MSG_FSSetFillAttr = 14103,
  MSG_FSNewStyle = 14104,  // MSGS_NewStyle*: opens the new-style popup
  MSG_FSCreated = 14105,   // to the requester: the new style, or null
  MSG_FSSelectDlg = 14106,
};
static_assert((MSG_FSAdd & MSGC_MASK) == MSGC_FS && (MSG_FSSelectDlg & MSGC_MASK) == MSGC_FS);

// Who asks for a new style (it hears the created message) and the mouse
// event the popup opens at.
struct MOUSEPKT;
struct MSGS_NewStyle {
  IMObject* requester;
  const MOUSEPKT* event;
};
static_assert(sizeof(MSGS_NewStyle) == 16 && offsetof(MSGS_NewStyle, event) == 8);

// t is the position along the line as a fraction of its length (0 restarts
// the pattern); the source moves it to the end of the next dash or gap, at
// most to 1. length is the line's world length.
struct MSGS_LSNextDash {
  IGeoProc* gp;
  double* t;
  double* length;
};
static_assert(sizeof(MSGS_LSNextDash) == 24 && offsetof(MSGS_LSNextDash, length) == 16);

// The device is already restricted to the area; the painter need not clip.
struct MSGS_FSPaintArea {
  IGeoProc* gp;
  const double* bounds;  // double[4]: left, top, right, bottom in world units
};
struct MSGS_FSPaintRect {
  IGeoProc* gp;
  const RECT* rect;  // device rectangle
};
static_assert(sizeof(MSGS_FSPaintArea) == 16 && sizeof(MSGS_FSPaintRect) == 16);

// What the direct fill-style renderer asks of its style document for image
// and symbol fills. The image answered carries a reference for the asker;
// the symbol stays the document's.
enum : MSGID {
  MSG_FSGetImage = 14112,    // MSGS_FSGetImage*: IImage*
  MSG_FSGetSymbol = 14113,   // MSGS_FSGetSymbol*: the symbol object
  MSG_FSDrawSymbol = 14114,  // MSGS_FSDrawSymbol*: draws it through the processor
  // A fill-style data record handed to a direct style renderer: load it.
  MSG_FSSetData = 14115,
};
static_assert((MSG_FSGetImage & MSGC_MASK) == MSGC_FS && (MSG_FSDrawSymbol & MSGC_MASK) == MSGC_FS);

struct MSGS_FSGetImage {
  const char16_t* name;
  uint32_t param;  // the style record's parameter
  uint32_t pad;
};
struct MSGS_FSGetSymbol {
  const char* name;  // 8-bit
  uint32_t param;
  uint32_t pad;
};
struct MSGS_FSDrawSymbol {
  IGeoProc* gp;
  IMObject* symbol;
};
static_assert(sizeof(MSGS_FSGetImage) == 16 && offsetof(MSGS_FSGetImage, param) == 8);
static_assert(sizeof(MSGS_FSGetSymbol) == 16 && offsetof(MSGS_FSGetSymbol, param) == 8);
static_assert(sizeof(MSGS_FSDrawSymbol) == 16 && offsetof(MSGS_FSDrawSymbol, symbol) == 8);

class ILStyleIB : public IMObject {
 public:
  int32_t LSNextDash(IGeoProc* gp, double* t, double* length) {
    MSGS_LSNextDash r{gp, t, length};
    return AsInt(Msg(MSG_LSNextDash, MpPtr(&r)));
  }
};

class IFStyleIB : public IMObject {
 public:
  int32_t FSGetKind() { return AsInt(Msg(MSG_FSGetKind, 0)); }
};

// The direct style renderers: a dash source and a fill painter made from a
// raw style record (MSG_LSSetData, MSG_FSSetData) rather than a style table.
TARNE_API ILStyleIB* MakeCGDirectLStyle();
TARNE_API IFStyleIB* MakeCGDirectFStyle();
