// The message ids, block kinds and class labels of the drawing's tables:
// the grid (0x34), layer (0x35), line-style (0x36), fill-style (0x37), font
// (0x38) and colour (0x39) blocks, written once here for the tables, the
// document that routes the blocks to them and the pages that send them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ObjectModel.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/DbEntity.h"
#include "tarnw/Popups.h"

namespace veldb {

// Table blocks answer MSG_DbOType with this code; entries too.
inline constexpr uint32_t kTableOType = 0x60000;

// Block kinds of table records and of their entries.
enum TableKind : uint32_t {
  kKindHeader = 0,
  kKindGridTbl = 2,
  kKindLayerTbl = 4,
  kKindFStyleTbl = 5,
  kKindLStyleTbl = 7,
  kKindFontTbl = 8,
  kKindColorTbl = 20,
  kKindLayer = 129,
  kKindFont = 130,
  kKindLStyle0 = 131,
  kKindLStyle1 = 132,
  kKindGrid0 = 145,
  kKindGrid1 = 146,
  kKindGrid2 = 147,
  kKindGrid3 = 148,
};

// Class labels, by kind.
struct TableLabel {
  uint32_t kind;
  const char16_t* label;
};
inline constexpr TableLabel kTableLabels[] = {
    {kKindGridTbl, u"Grid Table"},
    {kKindLayerTbl, u"Layer Table"},
    {kKindFStyleTbl, u"Fill Style Table"},
    {kKindLStyleTbl, u"Line Style Table"},
    {kKindFontTbl, u"Font Table"},
    {kKindColorTbl, u"Color Table"},
    {kKindGrid0, u"Rectangular Grid"},
    {kKindGrid1, u"Circular Grid"},
    {kKindGrid2, u"Angular Grid"},
    {kKindGrid3, u"Hexagonal Grid"},
    {kKindLayer, u"Layer"},
    {kKindFont, u"Font"},
    {kKindLStyle0, u"Bit Pattern Line Style"},
    {kKindLStyle1, u"Segment Length Line Style"},
    // The fill styles' kinds 0 to 7.
    {138, u"Hollow (No Fill)"},
    {139, u"Solid Fill"},
    {140, u"Brush Fill"},
    {141, u"Hatch Fill"},
    {142, u"Bitmap Fill"},
    {143, u"Symbol Fill"},
    {144, u"ACAD Hatch Fill"},
    {149, u"Gradient Fill"},
};
inline constexpr const char16_t* TableClassLabel(uint32_t kind) {
  for (const auto& l : kTableLabels)
    if (l.kind == kind) return l.label;
  return u"";
}

// Messages every table and entry answers (with the entity protocol's
// MSG_EntIsIBlock, MSG_EntRecType and MSG_EntBlockKind).
enum : MSGID {
  MSG_EntTblRegNumber = 2926,
  MSG_EntTblNextNumber = 2927,
  MSG_HdrSetBlock = 4884,
  MSG_HdrGetBlock = 4885,
};

// Grid block (MSGC_GRID).
enum : MSGID {
  MSG_GridAdd = 13312,
  MSG_GridDelete = 13313,
  MSG_GridEnum = 13314,
  MSG_GridEnumItem = 13315,
  MSG_GridGetCur = 13316,
  MSG_GridGetCurId = 13317,
  MSG_GridSetCurId = 13318,
  MSG_GridGetKind = 13319,
  MSG_GridGetName = 13321,
  MSG_GridTblFormat = 13322,
  MSG_GridSetName = 13323,
  MSG_GridDraw = 13352,
  MSG_GridSnap = 13353,
  MSG_GridSnapPt3 = 13354,
  MSG_GridSnapSize = 13357,
};

// Layer block (MSGC_LAYER).
enum : MSGID {
  MSG_LayerAdd = 13568,
  MSG_LayerDelete = 13569,
  MSG_LayerIsLocked = 13571,
  MSG_LayerEnum = 13574,
  MSG_LayerVisit = 13575,
  MSG_LayerGetCur = 13576,
  MSG_LayerGetCurId = 13577,
  MSG_LayerSetCurId = 13578,
  MSG_LayerGetData = 13579,
  MSG_LayerScanUsed = 13580,
  MSG_LayerSetUsed = 13581,
  MSG_LayerCheckId = 13582,
  MSG_LayerGetNumber = 13583,
  MSG_LayerFindByName = 13584,
  MSG_LayerGetName = 13585,
  MSG_LayerGetStdId = 13586,
  MSG_LayerGetMergeId = 13587,
  MSG_LayerChanged = 13588,
  MSG_LayerFindOrAdd = 13589,
  MSG_LayerSelectDlg = 13590,
  MSG_LayerPicked = 13591,
};

// Font block (MSGC_FONTTBL).
enum : MSGID {
  MSG_FontTblAdd = 14336,
  MSG_FontTblEnum = 14338,
  MSG_FontTblEnumItem = 14339,
  MSG_FontTblGetCurId = 14341,
  MSG_FontTblSetCurId = 14342,
  MSG_FontTblGetData = 14343,
  MSG_FontTblCheckId = 14346,
  MSG_FontTblGetNumber = 14347,
  MSG_FontTblFindByName = 14348,
  MSG_FontTblGetName = 14349,
  MSG_FontTblFindOrAdd = 14350,
  MSG_FontTblSelectDlg = 14351,
  MSG_FontTblPicked = 14352,
  MSG_FontEntGetGFont = 14356,
};

// Line-style block (MSGC_LS) beyond the dash-source ids of tarne/StyleIB.h.
enum : MSGID {
  MSG_LSEnumItem = 13827,
  MSG_LSScanUsed = 13832,
  MSG_LSSetUsed = 13833,
  MSG_LSGetName = 13840,
  MSG_LSPicked = 13847,
};

// Fill-style block (MSGC_FS) beyond the painter's ids of tarne/StyleIB.h.
enum : MSGID {
  MSG_FSGetName = 14094,
  MSG_FSPicked = 14107,
};

// The answer of a selection popup, as the style tables' new-style popup
// gives it (MSGS_CtlPopupSelDone: the item, the requester, the item list).
enum : MSGID { MSG_CtlItemSelected = MSG_CtlPopupSelDone };

// Add records of the style tables.
struct MSGS_FSAdd {
  int32_t kind;  // 0 to 7
  int32_t pad;
  const char16_t* name;
  int16_t flags;
  uint8_t pad2[6];
};
static_assert(sizeof(MSGS_FSAdd) == 24 && offsetof(MSGS_FSAdd, name) == 8 &&
              offsetof(MSGS_FSAdd, flags) == 16);

struct MSGS_LSAdd {
  int32_t kind;  // 0 bit pattern, 1 segment lengths
  int32_t pad;
  const char16_t* name;
  int32_t flags;
  int32_t pad2;
};
static_assert(sizeof(MSGS_LSAdd) == 24 && offsetof(MSGS_LSAdd, name) == 8 &&
              offsetof(MSGS_LSAdd, flags) == 16);

// The colour block (MSG_ColorTblExists, MSG_ColorTblGet, MSG_ColorTblSet and
// its record) is the palette manager's, in tarnc/PaletteMgr.h.

static_assert((MSG_GridAdd & MSGC_MASK) == MSGC_GRID && (MSG_LayerAdd & MSGC_MASK) == MSGC_LAYER);
static_assert((MSG_FontTblAdd & MSGC_MASK) == MSGC_FONTTBL && MSG_ColorTblGet == 14593);

// Add records.
struct MSGS_GridAdd {
  int32_t kind;  // 0 rectangular, 1 circular, 2 angular, 3 hexagonal
  int32_t pad;
  const char16_t* name;
  int32_t unused;
  int32_t position;
};
static_assert(sizeof(MSGS_GridAdd) == 24 && offsetof(MSGS_GridAdd, position) == 20);

struct MSGS_LayerAdd {
  const char16_t* name;
  int32_t unused;
  int32_t position;
};
static_assert(sizeof(MSGS_LayerAdd) == 16 && offsetof(MSGS_LayerAdd, position) == 12);

struct MSGS_FontTblAdd {
  const char16_t* name;
  uint8_t fProtected;
  uint8_t pad[3];
  int32_t position;
};
static_assert(sizeof(MSGS_FontTblAdd) == 16 && offsetof(MSGS_FontTblAdd, position) == 12);

// A picker request: the picker answers the caller with the table's picked
// message and the cookie.
struct MSGS_TblSelectDlg {
  IControl* owner;
  int32_t x, y;
  uint32_t preselected;  // object id
  uint32_t pad;
  IMObject* caller;
  void* cookie;
};
static_assert(sizeof(MSGS_TblSelectDlg) == 40 && offsetof(MSGS_TblSelectDlg, preselected) == 16 &&
              offsetof(MSGS_TblSelectDlg, caller) == 24 && offsetof(MSGS_TblSelectDlg, cookie) == 32);

struct MSGS_EntTblRegNumber {
  int32_t number;
  int32_t pad;
  void* entry;
};
static_assert(sizeof(MSGS_EntTblRegNumber) == 16 && offsetof(MSGS_EntTblRegNumber, entry) == 8);

struct MSGS_GridDraw {
  IMObject* processor;  // IGeoProc*
  uint8_t flag;         // false from every caller
  uint8_t pad[7];
};
static_assert(sizeof(MSGS_GridDraw) == 16);

}  // namespace veldb
