// The drawing's tables: the grid (0x34), layer (0x35), line-style (0x36),
// fill-style (0x37) and font (0x38) blocks as the document routes them to
// its tables, the messages every table and entry answers, and their
// records. The colour block is the palette manager's (tarnc/PaletteMgr.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ObjectModel.h"
#include "tarnc/PaletteMgr.h"
#include "tarne/DbEntity.h"
#include "tarne/StyleIB.h"

class IControl;

// Messages every table and entry answers (with the entity protocol's
// MSG_EntIsIBlock, MSG_EntRecType, MSG_EntBlockKind, MSG_EntTblRegNumber and
// MSG_EntTblNextNumber); the drawing header's blocks.
enum : MSGID {
  MSG_HdrSetBlock = 4884,
  MSG_HdrGetBlock = 4885,
  MSG_HdrGetCurAttrs = 4888,  // ENTPROPS* to fill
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
  MSG_FSEnumItem = 14083,
  MSG_FSGetName = 14094,
  MSG_FSPicked = 14107,
};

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

// MSG_GridSnapSize: the value is snapped in place.
struct MSGS_GridSnapSize {
  double* value;
  int32_t mode;  // 1 a radius, 2 a text height
};
static_assert(sizeof(MSGS_GridSnapSize) == 16 && offsetof(MSGS_GridSnapSize, mode) == 8);

struct MSGS_HdrSetBlock {
  int32_t kind;
  IMObject* block;
};
static_assert(sizeof(MSGS_HdrSetBlock) == 16 && offsetof(MSGS_HdrSetBlock, block) == 8);
