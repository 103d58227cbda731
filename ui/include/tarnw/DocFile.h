// The document-file protocol (block MSGC_DOCFILE) beyond what the document
// manager sends (tarnw/DocMgr.h), the view block (MSGC_VIEW) the document's
// views answer, the notices documents and entities broadcast through
// hSubscribe, and their argument records. The owner plug-in's document and
// views answer these; the engine, its dialogs and the other plug-ins send them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarnw/DocMgr.h"

class IStr;
class IArray;

enum : MSGID {
  // Identity, path and lists.
  MSG_DocFileGetDb = 26370,
  MSG_DocFileGetWorkPath = 26373,
  MSG_DocFileGetDefTemplate = MSG_DocFileGetTemplate,
  MSG_DocFileHasObjectMenus = 26376,
  MSG_DocFileGetEntList = 26388,     // the entity list its enumerator walks
  MSG_DocFileGetInsertList = 26389,  // where new objects go
  MSG_DocFileGetSymDefList = 26390,
  MSG_DocFileGetIBlockList = 26391,
  MSG_DocFileGetViewList = MSG_DocFileGetViews,
  MSG_DocFileGetNoSaveList = 26394,
  MSG_DocFileGetKind = 26419,  // the document's kind
  MSG_DocFileIsKind = 26420,   // kind; non-zero when this document accepts it
  MSG_DocFileGetEnum = 26448,  // null: a new enumerator of its entities, or null
  // Files.
  MSG_DocFileOpenPath = 26381,
  MSG_DocFileNewWithView = 26382,
  MSG_DocFileCreateFrom = MSG_DocFileOpenAs,
  MSG_DocFileInitNew = 26384,
  MSG_DocFileLoad = 26385,
  MSG_DocFileCloseViews = 26429,
  MSG_DocFileViewClosed = 26430,
  MSG_DocFileIsClosing = 26431,
  MSG_DocFileSetReadOnly = MSG_DocFileSetUIDoc,
  MSG_DocFileIsReadOnly = 26505,
  MSG_DocFileWriteFile = 26618,
  MSG_DocFileWriteFailed = 26619,
  MSG_DocFileIsLoading = 26620,
  // Objects.
  MSG_DocFileCanMake = 26398,     // class code; non-zero when the document makes that class
  MSG_DocFileMakeEntity = 26399,  // MSGS_DocFileMakeEntity*; the new object, or null
  MSG_DocFileAssignId = 26400,    // the object: gives it the next id, answers the id
  MSG_DocFileRaiseIdCounter = 26401,
  MSG_DocFileReadXPData = 26410,
  MSG_DocFileLoaded = 26413,
  MSG_DocFileImportEntity = 26418,  // MSGS_DocFileImportEntity*; the copy
  MSG_DocFileMakeFromText = 26443,  // MSGS_DocFileMakeFromText*
  MSG_DocFileDeselectAll = 26455,
  MSG_DocFileEditEntity = 26468,  // MSGS_DocFileEditEntity*
  MSG_DocFileDelSymDef = 26481,
  MSG_DocFileSymDefDeleted = 26482,
  MSG_DocFileFindSymDef = 26483,
  MSG_DocFileMarkUsed = 26484,
  MSG_DocFileFindTagged = 26488,  // MSGS_DocFileFindTagged*
  MSG_DocFileFindTaggedItem = 26489,
  MSG_DocFileFindToolbar = 26490,  // const char16_t* tool name; the object
  MSG_DocFileExpandCurSheet = 26492,
  // Views and display.
  MSG_DocFileDesktopShortcut = 26441,
  MSG_DocFileNewViewWnd = 26442,
  MSG_DocFileRedraw = 26450,
  MSG_DocFileRedrawEnt = 26451,  // MSGS_DocFileRedrawEnt*
  MSG_DocFileDrawArrow = 26452,  // the owner's arrow-head record
  MSG_DocFileEnumViews = 26456,
  MSG_DocFileEnumViewItem = 26457,  // MSGS_DocFileEnumViewItem*
  MSG_DocFileMenuKind = 26459,
  MSG_DocFileGetRCMenu = 26460,
  MSG_DocFileGetPopupMenu = 26461,
  MSG_DocFilePropsDlg = 26469,       // page name or null
  MSG_DocFileNewViewWindow = 26529,  // MSGS_DocFileNewViewWindow*
  MSG_DocFileSendViews = 26531,
  MSG_DocFileDrawCsr = 26533,  // MSGS_DocFileDrawCsr*
  // Printing.
  MSG_DocFileIsPrinting = 26440,
  MSG_DocFileGetLWFactor = 26500,  // the line-weight factor (int)
  // Sheets.
  MSG_DocFileEnumSheets = 26539,
  MSG_DocFileEnumSheetItem = 26540,
  MSG_DocFileGetCurSheet = 26541,
  MSG_DocFileSetCurSheet = 26542,  // sheet or null
  MSG_DocFileNewSheet = 26543,     // MSGS_DocFileNewSheet*: the new sheet
  MSG_DocFileFindSheet = 26544,    // const char16_t*; the sheet entity, or null
  MSG_DocFileSetDefSheet = 26545,
  MSG_DocFileSheetChosen = 26546,
  // Answered by the drawing header.
  MSG_DocFileSetBkColor = 26471,
  MSG_DocFileGetBkColor = 26472,
  MSG_DocFileGetArrowDefs = 26473,
  MSG_DocFilePaletteDrawMode = 26474,
  MSG_DocFileGetLineColor = 26475,
  MSG_DocFileGetFillColor = 26476,
  MSG_DocFileGetToolMode = 26501,
  MSG_DocFileSetToolMode = 26502,
  MSG_DocFileGetShadow = 26503,    // GSHADOW*
  MSG_DocFileIsGridShown = 26508,  // to 26514, one bit each
  MSG_DocFileIsSnapOn = 26509,
  MSG_DocFileGetHdrBit2 = 26510,
  MSG_DocFileIsOrthoOn = 26511,
  MSG_DocFileIsAttachOn = 26512,
  MSG_DocFileIsDepthOn = 26513,
  MSG_DocFileIsSheetSolo = 26514,   // bit 7: the sheets are pages
  MSG_DocFileSetGridShown = 26518,  // to 26524, a bool each
  MSG_DocFileSetSnapOn = 26519,
  MSG_DocFileSetOrthoOn = 26521,
  MSG_DocFileSetAttachOn = 26522,
  MSG_DocFileSetDepthOn = 26523,
  MSG_DocFileSetSheetSolo = 26524,

  // Views (answered by the views).
  MSG_ViewRegen = 26625,
  MSG_ViewGetGDraw = 26626,
  MSG_ViewGetState = 26627,  // GVIEW*
  MSG_ViewClose = 26629,
  MSG_ViewGetExtents = 26630,  // GEXT3* filled in; answers whether it is valid
  MSG_ViewSetDispOpt1 = 26632,
  MSG_ViewSetRenderer = 26633,
  MSG_ViewSetZoomKind = 26634,
  MSG_ViewSetDispOpt2 = 26635,
  MSG_ViewSetGrid = 26636,
  MSG_ViewGetGrid = 26637,
  // 26639 to 26642 (object id and object shown) are the processors' too.
  MSG_ViewDrawTo = 26643,    // IGeoProc*: the whole shown drawing into it
  MSG_ViewSetState = 26644,  // GVIEW*

  // Broadcast through hSubscribe.
  MSG_EvtDocClosing = 6401,   // the document, while it is destroyed
  MSG_EvtObjReplaced = 6402,  // MSGS_EvtObjReplaced*
  MSG_EvtObjErased = 6403,    // the erased entity
  MSG_EvtCmdEnded = 6404,
  MSG_EvtViewCmdEnded = 6405,
};
static_assert((MSG_DocFileGetEntList & MSGC_MASK) == MSGC_DOCFILE &&
              (MSG_ViewRegen & MSGC_MASK) == MSGC_VIEW);

// MSG_DMgrOwnerOpen is the open request {path, placement, keep name}.
using MSGS_DocFileOpenPath = MSGS_DMgrOwnerOpen;
// MSG_DMgrOwnerCreate and MSG_DocFileNewWithView: {path, placement}.
using MSGS_DocFileNewWithView = MSGS_DMgrOwnerCreate;
// MSG_DocFileCreateFrom: {source, target, placement}.
using MSGS_DocFileCreateFrom = MSGS_DocFileOpenAs;
// MSG_DocFileOpenView: {placement, kind, object}.
using MSGS_DocFileOpenView = MSGS_DMgrAddView;

struct MSGS_DocFileNewViewWindow {
  WINPLACE* placement;  // or null
  int32_t flags;        // bit 0: a menu bar; bit 1: set the zoom kind
  IMObject* document;
  int32_t kind;
  IMObject* object;  // or null: the whole drawing
};
static_assert(sizeof(MSGS_DocFileNewViewWindow) == 40 && offsetof(MSGS_DocFileNewViewWindow, flags) == 8 &&
              offsetof(MSGS_DocFileNewViewWindow, document) == 16 &&
              offsetof(MSGS_DocFileNewViewWindow, kind) == 24 &&
              offsetof(MSGS_DocFileNewViewWindow, object) == 32);

struct MSGS_DocFileWriteFile {
  IStr* path;
  IArray* bytes;
  int32_t version;
};
static_assert(sizeof(MSGS_DocFileWriteFile) == 24 && offsetof(MSGS_DocFileWriteFile, version) == 16);

struct MSGS_DocFileMakeEntity {
  int32_t classCode;
  IMObject* parent;  // null: the document's insertion list
};
static_assert(sizeof(MSGS_DocFileMakeEntity) == 16 && offsetof(MSGS_DocFileMakeEntity, parent) == 8);

struct MSGS_DocFileNewSheet {
  const char16_t* name;
  int32_t flags;
};
static_assert(sizeof(MSGS_DocFileNewSheet) == 16 && offsetof(MSGS_DocFileNewSheet, flags) == 8);

struct MSGS_DocFileImportEntity {
  IMObject* object;  // an object of another document
  IMObject* parent;  // null: the document's insertion list
};
static_assert(sizeof(MSGS_DocFileImportEntity) == 16 && offsetof(MSGS_DocFileImportEntity, parent) == 8);

struct MSGS_DocFileFindTagged {
  const char16_t* tag;
  const char16_t* value;
  IMObject* receiver;  // or null: the first one found is the answer
};
static_assert(sizeof(MSGS_DocFileFindTagged) == 24 && offsetof(MSGS_DocFileFindTagged, receiver) == 16);

struct MSGS_DocFileEnumViewItem {
  IMObject* view;
  IMObject* gdraw;
};
static_assert(sizeof(MSGS_DocFileEnumViewItem) == 16);

// MSG_DocFileMakeFromText: the content (an IStr, or an IImage for kind 1)
// is handed over.
struct MSGS_DocFileMakeFromText {
  const GPOINT3D* pos;
  IMObject* content;
  int32_t kind;  // 0 paragraph text, 1 image object, 2 external link
  int32_t pad;
};
static_assert(sizeof(MSGS_DocFileMakeFromText) == 24 && offsetof(MSGS_DocFileMakeFromText, kind) == 16);

struct MSGS_DocFileRedrawEnt {
  IMObject* entity;
  uint8_t refresh;  // a boolean byte
};
static_assert(sizeof(MSGS_DocFileRedrawEnt) == 16 && offsetof(MSGS_DocFileRedrawEnt, refresh) == 8);

struct MSGS_DocFileDrawCsr {
  IMObject* command;
  GPOINT3D* extra;
};
static_assert(sizeof(MSGS_DocFileDrawCsr) == 16 && offsetof(MSGS_DocFileDrawCsr, extra) == 8);

struct MSGS_DocFileEditEntity {
  void* reserved;
  IMObject* entity;
};
static_assert(sizeof(MSGS_DocFileEditEntity) == 16 && offsetof(MSGS_DocFileEditEntity, entity) == 8);

struct MSGS_EvtObjReplaced {
  IMObject* list;  // the document's list the object is kept in
  uint32_t id;
};
static_assert(sizeof(MSGS_EvtObjReplaced) == 16 && offsetof(MSGS_EvtObjReplaced, id) == 8);
